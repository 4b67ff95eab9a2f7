// A command that takes a while: the wait cursor while it runs and not after, the window painted
// meanwhile, no second command beside it, and the user's input of that time dropped.
#include <gtest/gtest.h>

#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qt/Main.h"
#include "tests/qt/Recorders.h"

namespace morvane {
namespace {

std::optional<Qt::CursorShape> OverrideShape() {
  if (const QCursor* cursor = QApplication::overrideCursor()) return cursor->shape();
  return std::nullopt;
}

// Boxes that note the cursor the user sees while a box waits for them.
class CursorNotingDialogs final : public Dialogs {
 public:
  void ShowMessage(const QString& text) override { Note(text); }
  void ShowError(const QString& text) override { Note(text); }
  std::vector<std::pair<QString, std::optional<Qt::CursorShape>>> boxes;

 private:
  void Note(const QString& text) { boxes.emplace_back(text, OverrideShape()); }
};

// Counts the paint events a widget gets.
class PaintCounter final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

class BusyTest : public ::testing::Test {
 protected:
  CursorNotingDialogs dialogs;
  testing::RecordingOpener opener;
  TForm1 form{dialogs, opener};
};

// Decoding a hexadecimal number of a million digits takes far longer than a moment: digits
// all through it, since in a one followed by zeros the zero blocks are skipped.
TEST_F(BusyTest, LongCommandShowsTheWaitCursorAndKeepsTheWindowPainted) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  std::string digits;
  while (digits.size() < 1000000) digits += "9E3779B97F4A7C15";
  form.WriteArea(Area::Decode, digits);
  QApplication::processEvents();

  PaintCounter counter;
  form.grbEncode->installEventFilter(&counter);
  std::vector<std::optional<Qt::CursorShape>> seen;
  bool pressed = false;
  QTimer ticks;
  ticks.setInterval(5);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    if (!pressed) return;
    seen.push_back(OverrideShape());
    form.grbEncode->update();
    // A second button pressed meanwhile does not run beside the first.
    form.ButtonWidget("btnEnBase8")->click();
  });
  ticks.start();
  pressed = true;
  form.ButtonWidget("btnDeHexa")->click();
  pressed = false;
  ticks.stop();

  ASSERT_FALSE(seen.empty());
  for (const auto& shape : seen) EXPECT_EQ(shape, Qt::WaitCursor);
  EXPECT_GT(counter.paints, 0);
  EXPECT_EQ(OverrideShape(), std::nullopt);
  EXPECT_TRUE(dialogs.boxes.empty());
  const std::string result = form.ReadArea(Area::Encode);
  EXPECT_GT(result.size(), 1000000u);
  EXPECT_EQ(result.find_first_not_of("0123456789"), std::string::npos);
}

// Input that comes from the window system while a command runs, as a user's clicks and keys do:
// queued like theirs and handed on by the event loop, never straight to a widget.
void ClickThroughWindowSystem(QWidget* widget) {
  QWindow* window = widget->window()->windowHandle();
  const QPointF local = widget->mapTo(widget->window(), QPointF(widget->rect().center()));
  const QPointF global = widget->mapToGlobal(QPointF(widget->rect().center()));
  using Input = QWindowSystemInterface;
  Input::handleMouseEvent<Input::AsynchronousDelivery>(window, local, global, Qt::LeftButton,
                                                       Qt::LeftButton, QEvent::MouseButtonPress);
  Input::handleMouseEvent<Input::AsynchronousDelivery>(window, local, global, Qt::NoButton,
                                                       Qt::LeftButton, QEvent::MouseButtonRelease);
}

void TypeThroughWindowSystem(QWidget* widget, Qt::Key key, const QString& text) {
  QWindow* window = widget->window()->windowHandle();
  using Input = QWindowSystemInterface;
  Input::handleKeyEvent<Input::AsynchronousDelivery>(window, QEvent::KeyPress, key, Qt::NoModifier,
                                                     text);
  Input::handleKeyEvent<Input::AsynchronousDelivery>(window, QEvent::KeyRelease, key,
                                                     Qt::NoModifier, text);
}

// The decoding of four million hexadecimal digits runs for a good while. A click on the upper
// "MD5" and a key typed into the upper area meanwhile are dropped: once the decoding has ended,
// nothing runs MD5 over its result and nothing is typed into it. A request to close the window
// that came meanwhile is carried out once the press has ended.
TEST_F(BusyTest, InputDuringALongCommandIsDroppedAndACloseWaitsForItsEnd) {
  for (const bool closeToo : {false, true}) {
    SCOPED_TRACE(closeToo ? "with a close" : "without a close");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    form.mmEncode->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const std::string digits(4000000, 'F');
    form.WriteArea(Area::Decode, digits);
    form.WriteArea(Area::Encode, "abc");
    QApplication::processEvents();

    bool sent = false, sentWhileBusy = false;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      if (sent || OverrideShape() != Qt::WaitCursor) return;
      sent = true;
      ClickThroughWindowSystem(form.ButtonWidget("btnEnMD5"));
      TypeThroughWindowSystem(form.mmEncode, Qt::Key_X, QStringLiteral("x"));
      if (closeToo) QWindowSystemInterface::handleCloseEvent(form.windowHandle());
      // Still busy a while after the input was handed over: the command outlasts it. (No events
      // are handled here; the busy window's own loop is to meet the input.)
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      sentWhileBusy = OverrideShape() == Qt::WaitCursor;
    });
    ticks.start();
    form.ButtonWidget("btnDeHexa")->click();
    ticks.stop();
    // Whatever was held back would be handled now.
    QTest::qWait(300);

    EXPECT_TRUE(sent);
    EXPECT_TRUE(sentWhileBusy);
    EXPECT_TRUE(dialogs.boxes.empty());
    const std::string lower = form.ReadArea(Area::Decode);
    EXPECT_TRUE(lower == digits) << "the lower area holds " << lower.size() << " bytes";
    const std::string result = form.ReadArea(Area::Encode);
    EXPECT_GT(result.size(), 4000000u);
    EXPECT_EQ(result.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(form.isVisible(), !closeToo);
    // Afterwards the window takes input again.
    if (!closeToo) {
      ClickThroughWindowSystem(form.ButtonWidget("btnEnMD5"));
      QTest::qWait(100);
      QApplication::processEvents();
      EXPECT_EQ(form.ReadArea(Area::Decode).size(), 32u);
    }
  }
}

// However a command ends, the cursor is back before a box waits for the user, and after.
TEST_F(BusyTest, TheCursorIsRestoredOnEveryOutcome) {
  struct Case {
    const char* button;
    std::string lower, upper;
    const char* box;  // UTF-8, or nullptr for none
  };
  const std::vector<Case> cases = {
      {"btnEnMIMEB64", "", "Man", nullptr},
      {"btnEnMIMEB64", "", "", "유효한 입력값을 입력해주세요"},
      {"btnDeHexa", "ff", "", "16진수 코드가 아닙니니다."},
      {"btnEnUUEncode", "", std::string(46, 'a'), "UUEncode: String too long."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    dialogs.boxes.clear();
    form.WriteArea(Area::Encode, c.upper);
    form.WriteArea(Area::Decode, c.lower);
    form.ButtonWidget(c.button)->click();
    EXPECT_EQ(OverrideShape(), std::nullopt);
    if (c.box) {
      ASSERT_EQ(dialogs.boxes.size(), 1u);
      EXPECT_EQ(dialogs.boxes[0].first, QString::fromUtf8(c.box));
      EXPECT_EQ(dialogs.boxes[0].second, std::nullopt);
    } else {
      EXPECT_TRUE(dialogs.boxes.empty());
    }
  }
}

}  // namespace
}  // namespace morvane

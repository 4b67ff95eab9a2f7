// A command that takes a while: the wait cursor while it runs and not after, the window painted
// meanwhile, and no second command beside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <optional>
#include <string>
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

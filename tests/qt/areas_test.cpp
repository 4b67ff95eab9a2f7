// The text areas: what is written is what is read back, byte for byte, up to the first zero.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "codepage/CodePage.h"
#include "convbase/ConvBaseX.h"
#include "qt/Main.h"
#include "tests/qt/Recorders.h"

namespace morvane {
namespace {

class AreasTest : public ::testing::Test {
 protected:
  std::string RoundTrip(const std::string& ansi, Area area = Area::Encode) {
    form.WriteArea(area, ansi);
    return form.ReadArea(area);
  }

  testing::RecordingDialogs dialogs;
  testing::RecordingOpener opener;
  TForm1 form{dialogs, opener};
};

TEST_F(AreasTest, KoreanTextAndLineBreaks) {
  const std::string text = Utf8ToAnsi("첫째 줄: 한글 텍스트\r\n둘째 줄 \t tab\r\n\r\n");
  for (Area area : {Area::Encode, Area::Decode}) {
    EXPECT_EQ(RoundTrip(text, area), text);
    EXPECT_EQ(form.AreaWidget(area)->toPlainText(),
              QString::fromUtf8("첫째 줄: 한글 텍스트\n둘째 줄 \t tab\n\n"));
  }
}

TEST_F(AreasTest, LoneBreaksReadBackAsCrLf) {
  EXPECT_EQ(RoundTrip("a\rb\nc\r\n"), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(RoundTrip("\n\r"), "\r\n\r\n");
  EXPECT_EQ(form.mmEncode->blockCount(), 3);
}

TEST_F(AreasTest, ShownUpToTheFirstZeroByte) {
  EXPECT_EQ(RoundTrip(std::string("Man\0rest", 8)), "Man");
  EXPECT_EQ(RoundTrip(std::string("\0", 1)), "");
}

// Every byte value but zero and the line breaks survives, alone and after every lead byte:
// bytes that begin no character of the code page show as placeholders and read back as bytes.
TEST_F(AreasTest, EveryByteValueSurvives) {
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != '\n' && b != '\r') all += static_cast<char>(b);
  EXPECT_EQ(RoundTrip(all), all);

  std::string pairs;
  for (int lead = 0x80; lead < 256; ++lead) {
    for (int trail = 1; trail < 256; ++trail) {
      if (trail == '\n' || trail == '\r') continue;
      pairs += static_cast<char>(lead);
      pairs += static_cast<char>(trail);
      pairs += ' ';
    }
  }
  EXPECT_EQ(RoundTrip(pairs), pairs);
  // A lone lead byte shows as its placeholder.
  form.WriteArea(Area::Encode, "\x81");
  EXPECT_EQ(form.mmEncode->toPlainText(), QString(QChar(AreaPlaceholderBase + 0x81)));
}

// MIMEDecode of any Base64 text and then MIMEEncode gives back the same Base64 text.
TEST_F(AreasTest, DecodedBytesEncodeBackToTheSameBase64) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> byte(1, 255);
  for (int round = 0; round < 20; ++round) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
      const int b = byte(random);
      if (b != '\n' && b != '\r') bytes += static_cast<char>(b);
    }
    const std::string base64 = MimeEncode(bytes);
    form.WriteArea(Area::Decode, base64);
    form.ButtonWidget("btnDeMIMEDecode")->click();
    form.WriteArea(Area::Decode, "");
    form.ButtonWidget("btnEnMIMEB64")->click();
    EXPECT_EQ(form.ReadArea(Area::Decode), base64) << "round " << round;
  }
  EXPECT_TRUE(dialogs.boxes.empty());
}

// A written result is one step of its area's undo, taken back and brought again by the keys and
// by the area's context menu, whether the text it replaced was typed, written or empty.
TEST_F(AreasTest, AWrittenResultIsOneUndoableStep) {
  struct Case {
    const char* name;
    std::function<void()> undo, redo;
  };
  TextArea* lower = form.mmDecode;
  const auto menuAction = [lower](const char* name) {
    std::unique_ptr<QMenu> menu(lower->createStandardContextMenu());
    for (QAction* action : menu->actions())
      if (action->objectName() == QLatin1String(name)) {
        EXPECT_TRUE(action->isEnabled()) << name;
        action->trigger();
        return;
      }
    ADD_FAILURE() << "no " << name << " in the context menu";
  };
  const std::vector<Case> cases = {
      {"Ctrl+Z, Ctrl+Y", [lower] { QTest::keyClick(lower, Qt::Key_Z, Qt::ControlModifier); },
       [lower] { QTest::keyClick(lower, Qt::Key_Y, Qt::ControlModifier); }},
      {"Ctrl+Z, Ctrl+Shift+Z", [lower] { QTest::keyClick(lower, Qt::Key_Z, Qt::ControlModifier); },
       [lower] { QTest::keyClick(lower, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }},
      {"context menu", [&] { menuAction("edit-undo"); }, [&] { menuAction("edit-redo"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Typed text, replaced by the MD5 of the upper area.
    form.WriteArea(Area::Decode, "");
    lower->setFocus();
    QTest::keyClicks(lower, QStringLiteral("typed"));
    form.WriteArea(Area::Encode, "abc");
    form.ButtonWidget("btnEnMD5")->click();
    const std::string digest = "900150983cd24fb0d6963f7d28e17f72";
    ASSERT_EQ(form.ReadArea(Area::Decode), digest);
    c.undo();
    EXPECT_EQ(form.ReadArea(Area::Decode), "typed");
    c.redo();
    EXPECT_EQ(form.ReadArea(Area::Decode), digest);
    // A result written over a result: the undo brings back the first one, a byte box and all.
    form.WriteArea(Area::Decode, "\x01old");
    form.WriteArea(Area::Decode, "new");
    c.undo();
    EXPECT_EQ(form.ReadArea(Area::Decode), "\x01old");
    c.redo();
    EXPECT_EQ(form.ReadArea(Area::Decode), "new");
  }
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(AreasTest, TypedTextReadsAsCodePageBytes) {
  form.mmEncode->setPlainText(QString::fromUtf8("가\n\u00e9"));
  // A character the code page lacks reads as "?"; the rest as the code page has it.
  EXPECT_EQ(form.ReadArea(Area::Encode), Utf8ToAnsi("가") + "\r\n" + Utf8ToAnsi("\u00e9"));
}

}  // namespace
}  // namespace morvane

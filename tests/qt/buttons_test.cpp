// Pressing the forty buttons: what each one reads, what it writes where, and which box it raises.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "commands/CodePage.h"
#include "commands/MorvaneConfig.h"
#include "convbase/ConvBaseX.h"
#include "qt/About.h"
#include "qt/Main.h"
#include "tests/qt/Recorders.h"

namespace morvane {
namespace {

using testing::Box;

const std::string UpperBefore = "upper text";
const std::string LowerBefore = "lower text";

// What an area shows of a written text and gives back when read.
std::string Shown(std::string_view ansi) {
  return AreaToAnsi(AnsiToArea(ansi));
}

std::string Ansi(const char* utf8) {
  return Utf8ToAnsi(utf8);
}

class ButtonsTest : public ::testing::Test {
 protected:
  void Fill(const std::string& upper, const std::string& lower) {
    form.WriteArea(Area::Encode, upper);
    form.WriteArea(Area::Decode, lower);
  }
  void Press(const char* name) {
    QPushButton* button = form.ButtonWidget(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }
  std::string Upper() const { return form.ReadArea(Area::Encode); }
  std::string Lower() const { return form.ReadArea(Area::Decode); }

  testing::RecordingDialogs dialogs;
  testing::RecordingOpener opener;
  TForm1 form{dialogs, opener};
};

// Every command button, on a range of texts, does exactly what the command layer says for the
// text of the area it reads: the window adds nothing and loses nothing on the way.
TEST_F(ButtonsTest, EveryCommandFollowsTheCommandLayer) {
  const std::vector<std::string> inputs = {"",
                                           "Man",
                                           "255",
                                           "FF",
                                           "TWFu",
                                           "4D616E",
                                           "1 000",
                                           "zz",
                                           "a b+c%41",
                                           "   ",
                                           "0101",
                                           "TWFu\r\nTWFu",
                                           "%ED%95%9C",
                                           std::string(46, 'a'),
                                           Ansi("한글 텍스트\r\n둘째 줄")};
  CommandLayer oracle;
  int commands = 0;
  for (const Button& button : Buttons()) {
    if (button.action != Action::Command) continue;
    ++commands;
    for (const std::string& input : inputs) {
      SCOPED_TRACE(std::string(button.name) + " on \"" + input + "\"");
      Fill(UpperBefore, LowerBefore);
      if (button.reads != Area::None) form.WriteArea(button.reads, input);
      const std::string upper = Upper();
      const std::string lower = Lower();
      const std::string read = button.reads == Area::Encode   ? upper
                               : button.reads == Area::Decode ? lower
                                                              : std::string();
      const Outcome expected = oracle.Run(button, read);
      dialogs.boxes.clear();
      Press(std::string(button.name).c_str());

      switch (expected.kind) {
        case Outcome::Kind::Write:
          EXPECT_TRUE(dialogs.boxes.empty());
          EXPECT_EQ(Upper(), expected.target == Area::Encode ? Shown(expected.text) : upper);
          EXPECT_EQ(Lower(), expected.target == Area::Decode ? Shown(expected.text) : lower);
          break;
        case Outcome::Kind::Message:
        case Outcome::Kind::Error: {
          const Box box{expected.kind == Outcome::Kind::Message ? Box::Message : Box::Error,
                        QString::fromStdString(expected.text)};
          EXPECT_EQ(dialogs.boxes, std::vector<Box>{box});
          EXPECT_EQ(Upper(), upper);
          EXPECT_EQ(Lower(), lower);
          break;
        }
        case Outcome::Kind::Nothing:
          ADD_FAILURE() << "a command button that does nothing";
          break;
      }
    }
  }
  EXPECT_EQ(commands, 36);
}

struct Case {
  const char* button;
  std::string upper, lower;  // the areas before the press
  std::string upperAfter, lowerAfter;
  std::vector<Box> boxes;
};

const QString InputMissing = QStringLiteral("유효한 입력값을 입력해주세요");
const QString NotReady = QStringLiteral("준비중입니다.");

// The documented examples, pressed in the window.
TEST_F(ButtonsTest, DocumentedResults) {
  const std::string kor = Ansi("한");
  const std::vector<Case> cases = {
      {"btnEnBase64", "", "keep", "", "keep", {{Box::Message, InputMissing}}},
      {"btnEnCRC32", "", "keep", "", "keep", {{Box::Message, InputMissing}}},
      {"btnEnMD5", "", "keep", "", "keep", {{Box::Message, InputMissing}}},
      {"btnDeMIMEDecode", "keep", "", "keep", "", {{Box::Message, InputMissing}}},
      {"btnDeBase64",
       "keep",
       "=",
       "keep",
       "=",
       {{Box::Message, QStringLiteral("Base64 코드가 아닙니니다.")}}},
      {"btnDeBase64", "keep", "   ", "", "   ", {}},
      {"btnEnHexa", "255", "", "255", "FF", {}},
      {"btnDeHexa", "", "FF", "255", "FF", {}},
      {"btnDeHexa",
       "",
       "ff",
       "",
       "ff",
       {{Box::Message, QStringLiteral("16진수 코드가 아닙니니다.")}}},
      {"btnEnBinary", "256", "", "256", "0000000100000000", {}},
      {"btnEnHexa", "1 000", "", "1 000", "03E8", {}},
      {"btnEnBinary",
       "12a",
       "keep",
       "12a",
       "keep",
       {{Box::Message, QStringLiteral("10진수 코드가 아닙니니다.")}}},
      {"btnEnOctal",
       "-5",
       "keep",
       "-5",
       "keep",
       {{Box::Message, QStringLiteral("10진수 코드가 아닙니니다.")}}},
      {"btnEnHexa",
       "5\r\n",
       "keep",
       "5\r\n",
       "keep",
       {{Box::Message, QStringLiteral("10진수 코드가 아닙니니다.")}}},
      {"btnDeBinary",
       "keep",
       "12",
       "keep",
       "12",
       {{Box::Message, QStringLiteral("2진수 코드가 아닙니니다.")}}},
      {"btnDeOctal",
       "keep",
       "8",
       "keep",
       "8",
       {{Box::Message, QStringLiteral("8진수 코드가 아닙니니다.")}}},
      {"btnEnMIMEB64", "Man", "", "Man", "TWFu", {}},
      {"btnDeMIMEDecode", "", "TWFu", "Man", "TWFu", {}},
      // The decoded zero byte ends what the upper area shows.
      {"btnDeMIMEDecode", "", "TWFu\r\n", "Man", "TWFu\r\n", {}},
      {"btnEnUUEncode",
       std::string(46, 'x'),
       "keep",
       std::string(46, 'x'),
       "keep",
       {{Box::Error, QStringLiteral("UUEncode: String too long.")}}},
      {"btnEnCRC32", "123456789", "", "123456789", "CRC32 : 00000000CBF43926", {}},
      {"btnEnMD5", "abc", "", "abc", "900150983cd24fb0d6963f7d28e17f72", {}},
      {"btnEnNotHex", "A", "", "A", "BE", {}},
      {"btnEnXORKeyHex", "", "keep", "", "", {}},
      {"btnEnXX", "", "keep", "", "", {}},
      {"btnDe", "keep", "", "", "", {}},
      {"btnDeNotHex", "keep", "", "", "", {}},
      {"btnEnURL", "a b", "", "a b", "a+b", {}},
      {"btnEnURL", kor, "", kor, "%C7%D1", {}},
      {"btnEnUTF8", kor, "", kor, "%ED%95%9C", {}},
      {"btnDeUTF8", "", "%ED%95%9C", kor, "%ED%95%9C", {}},
      {"btnDeRC4", "keep", "abc\r\n", "", "abc\r\n", {}},
      {"btnDeReserved", "keep", "keep too", "keep", "keep too", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " on \"" + c.upper + "\" / \"" + c.lower + "\"");
    Fill(c.upper, c.lower);
    dialogs.boxes.clear();
    Press(c.button);
    EXPECT_EQ(Upper(), c.upperAfter);
    EXPECT_EQ(Lower(), c.lowerAfter);
    EXPECT_EQ(dialogs.boxes, c.boxes);
  }
}

TEST_F(ButtonsTest, PlaceholderButtonsAnswerNotReadyWhateverTheAreasHold) {
  for (const char* name : {"btnEnBase8", "btnEnBase16", "btnEnBase32", "btnEnSeed128", "btnDeBase8",
                           "btnDeBase16", "btnDeBase32", "btnDeSeed128"}) {
    for (const std::string& text : {std::string(), std::string("12")}) {
      SCOPED_TRACE(name);
      Fill(text, text);
      dialogs.boxes.clear();
      Press(name);
      EXPECT_EQ(dialogs.boxes, (std::vector<Box>{{Box::Message, NotReady}}));
      EXPECT_EQ(Upper(), text);
      EXPECT_EQ(Lower(), text);
    }
  }
}

TEST_F(ButtonsTest, BlanksAndLineBreaksCountAsInput) {
  Fill(" \r\n", "keep");
  Press("btnEnBase64");
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_NE(Lower(), "keep");
  // And the codes decode to the same text.
  Press("btnDeBase64");
  EXPECT_EQ(Upper(), " \r\n");
}

// Encoding in the upper group and decoding the result in the lower one gives the text back.
TEST_F(ButtonsTest, EncodeThenDecodeRestoresTheUpperText) {
  const std::string text = Ansi("한글과 English,\r\n둘째 줄 \t끝");
  for (const auto& [en, de] :
       std::vector<std::pair<const char*, const char*>>{{"btnEnBase64", "btnDeBase64"},
                                                        {"btnEnMIMEB64", "btnDeMIMEDecode"},
                                                        {"btnEnURL", "btnDeURL"},
                                                        {"btnEnUTF8", "btnDeUTF8"},
                                                        {"btnEnRC4", "btnDeRC4"},
                                                        {"btnEnXORKeyHex", "btnDeXORKeyHex"},
                                                        {"btnEnXX", "btnDe"},
                                                        {"btnEnNotHex", "btnDeNotHex"}}) {
    SCOPED_TRACE(en);
    Fill(text, "");
    Press(en);
    const std::string encoded = Lower();
    EXPECT_FALSE(encoded.empty());
    form.WriteArea(Area::Encode, "");
    Press(de);
    EXPECT_EQ(Upper(), text);
    EXPECT_TRUE(dialogs.boxes.empty());
  }
}

TEST_F(ButtonsTest, Rc4EncodeGivesTheSameTextAtEveryPress) {
  Fill("Attack at dawn", "");
  Press("btnEnRC4");
  const std::string first = Lower();
  Press("btnEnRC4");
  EXPECT_EQ(Lower(), first);
}

TEST_F(ButtonsTest, MacAddressWritesTheUpperArea) {
  Fill(UpperBefore, LowerBefore);
  Press("BitBtn18");
  EXPECT_EQ(Lower(), LowerBefore);
  EXPECT_NE(Upper(), UpperBefore);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ButtonsTest, CloseButtonEndsWithoutAsking) {
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  Press("BitBtn16");
  EXPECT_FALSE(form.isVisible());
  // With no window left open the event loop ends.
  EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
  const QWindowList windows = QApplication::topLevelWindows();
  EXPECT_TRUE(std::none_of(windows.begin(), windows.end(),
                           [](const QWindow* w) { return w->isVisible(); }));
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ButtonsTest, HomePageOpensTheConfiguredAddressAndSaysNothing) {
  Press("BitBtn17");
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0], QUrl(QString::fromUtf8(config::HomeUrl)));
  EXPECT_TRUE(opener.opened[0].isValid());
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ButtonsTest, AboutShowsTheBoxModallyOverTheWindow) {
  TfrmAbout about(dialogs, opener, &form);
  form.SetAboutBox(&about);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  bool wasModal = false;
  QPoint centre;
  QTimer::singleShot(0, [&] {
    wasModal = QApplication::activeModalWidget() == &about;
    centre = about.frameGeometry().center();
    QTest::mouseClick(about.Image1, Qt::LeftButton);
  });
  Press("BitBtn15");
  EXPECT_TRUE(wasModal);
  EXPECT_LE((centre - form.frameGeometry().center()).manhattanLength(), 2);
  EXPECT_FALSE(about.isVisible());
  EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
}  // namespace morvane

// Pressing the forty buttons: what each one reads, what it writes where, and which box it raises.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "codepage/CodePage.h"
#include "commands/MorvaneConfig.h"
#include "convbase/ConvBaseX.h"
#include "qt/About.h"
#include "qt/Main.h"
#include "tests/qt/Recorders.h"
#include "tests/support/ButtonCases.h"

namespace morvane {
namespace {

using testing::Box;

// Two different texts, so that a comparison tells which area was written and which kept its text.
const std::string UpperBefore = "upper text";
const std::string LowerBefore = "lower text";

// What an area shows of a written text and gives back when read.
std::string Shown(std::string_view ansi) {
  return AreaToAnsi(AnsiToArea(ansi));
}

// The form is built with the recorders, so they are declared before it: they are constructed first
// and destroyed last. One form serves all the presses of a test, and the recorded boxes pile up
// until a test clears them.
class ButtonsTest : public ::testing::Test {
 protected:
  void Fill(const std::string& upper, const std::string& lower) {
    form.WriteArea(Area::Encode, upper);
    form.WriteArea(Area::Decode, lower);
  }
  // The assertion leaves only this helper, not the test that called it, but it keeps a missing
  // button from being dereferenced. The callers check the areas and boxes right after the click
  // returns.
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
  const std::vector<std::string> inputs = cases::CommandInputs();
  // Separate from the window under test, so that its outcome is an independent expectation.
  CommandLayer oracle;
  int commands = 0;
  for (const Button& button : Buttons()) {
    if (button.action != Action::Command) continue;
    ++commands;
    for (const std::string& input : inputs) {
      SCOPED_TRACE(std::string(button.name) + " on \"" + input + "\"");
      Fill(UpperBefore, LowerBefore);
      // Only the area that the button reads gets the input. The other one keeps its text from
      // Fill, so a stray write to it shows.
      if (button.reads != Area::None) form.WriteArea(button.reads, input);
      // Both areas are read back before the press, which may overwrite them. The command layer
      // must get what the window will read, not the raw input: "a\rb", for one, reads back as
      // "a\r\nb", and a text is cut at its first zero byte.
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
          // Only the target may change. The raw result can differ from what its area gives back,
          // by a zero byte or a lone line break, so the expected text takes the same way through
          // Shown.
          EXPECT_EQ(Upper(), expected.target == Area::Encode ? Shown(expected.text) : upper);
          EXPECT_EQ(Lower(), expected.target == Area::Decode ? Shown(expected.text) : lower);
          break;
        case Outcome::Kind::Message:
        case Outcome::Kind::Error: {
          const Box box{expected.kind == Outcome::Kind::Message ? Box::Message : Box::Error,
                        QString::fromStdString(expected.text)};
          // Comparing the whole list demands exactly one box, of the right kind and text; both
          // areas must stay as they were.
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
  // Without this count the test would also pass if the table marked too few buttons as commands,
  // or none.
  EXPECT_EQ(commands, cases::CommandButtonCount());
}

// The shared table's boxes as the recorder writes them.
std::vector<Box> Boxes(const std::vector<cases::ExpectedBox>& expected) {
  std::vector<Box> boxes;
  for (const cases::ExpectedBox& box : expected)
    boxes.push_back({box.kind == cases::ExpectedBox::Message ? Box::Message : Box::Error,
                     QString::fromStdString(box.text)});
  return boxes;
}

const QString NotReady = QString::fromStdString(cases::NotReady);

// The documented examples, pressed in the window.
TEST_F(ButtonsTest, DocumentedResults) {
  for (const cases::ButtonCase& c : cases::DocumentedCases()) {
    SCOPED_TRACE(std::string(c.button) + " on \"" + c.upper + "\" / \"" + c.lower + "\"");
    Fill(c.upper, c.lower);
    dialogs.boxes.clear();
    Press(c.button);
    EXPECT_EQ(Upper(), c.upperAfter);
    EXPECT_EQ(Lower(), c.lowerAfter);
    EXPECT_EQ(dialogs.boxes, Boxes(c.boxes));
  }
}

TEST_F(ButtonsTest, PlaceholderButtonsAnswerNotReadyWhateverTheAreasHold) {
  for (const char* name : cases::NotReadyButtons()) {
    // An empty area must not bring up another message first, so both an empty and a filled one are
    // tried.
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
  const std::string text = cases::RoundTripText();
  for (const auto& [en, de] : cases::RoundTrips()) {
    SCOPED_TRACE(en);
    Fill(text, "");
    Press(en);
    const std::string encoded = Lower();
    EXPECT_FALSE(encoded.empty());
    // Emptied so that the text found after decoding can only come from the decoding.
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
  // The upper area is unchanged, so the second press encodes the same text. It would come out
  // differently if the cipher's state carried over from the first press.
  Press("btnEnRC4");
  EXPECT_EQ(Lower(), first);
}

TEST_F(ButtonsTest, MacAddressWritesTheUpperArea) {
  Fill(UpperBefore, LowerBefore);
  Press("BitBtn18");
  EXPECT_EQ(Lower(), LowerBefore);
  // Checks only that the text was replaced, not what was written.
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
  // The size is asserted first, because the next lines index the list.
  ASSERT_EQ(opener.opened.size(), 1u);
  EXPECT_EQ(opener.opened[0], QUrl(QString::fromUtf8(config::HomeUrl)));
  EXPECT_TRUE(opener.opened[0].isValid());
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(ButtonsTest, AboutShowsTheBoxModallyOverTheWindow) {
  // A local of the test, it is destroyed before the form that is its parent, so Qt detaches it and
  // the form does not delete it again.
  TfrmAbout about(dialogs, opener, &form);
  form.SetAboutBox(&about);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  bool wasModal = false;
  QPoint centre;
  // Queued before the press, because the press does not return while the modal box is open. The
  // timer fires in the box's own event loop, notes its state and clicks the image, which closes
  // the box and lets the press return.
  QTimer::singleShot(0, [&] {
    wasModal = QApplication::activeModalWidget() == &about;
    centre = about.frameGeometry().center();
    QTest::mouseClick(about.Image1, Qt::LeftButton);
  });
  Press("BitBtn15");
  EXPECT_TRUE(wasModal);
  // Allows for whole-pixel rounding of the centres: (401, 300) against (400, 299) is a distance of
  // 2 and still passes.
  EXPECT_LE((centre - form.frameGeometry().center()).manhattanLength(), 2);
  EXPECT_FALSE(about.isVisible());
  EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
}  // namespace morvane

// Pressing the forty buttons of the running program: what each one reads, what it writes
// where, and which box it raises.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "codepage/CodePage.h"
#include "commands/MorvaneConfig.h"
#include "tests/support/ButtonCases.h"
#include "tests/win32/Driver.h"

namespace morvane::wintest {
namespace {

const std::string UpperBefore = "upper text";
const std::string LowerBefore = "lower text";

// What an area shows of a written text and gives back when read.
std::string Shown(std::string_view ansi) {
  return AreaToAnsi(AnsiToArea(ansi));
}

std::vector<cases::ExpectedBox> Kinds(const std::vector<SeenBox>& boxes) {
  std::vector<cases::ExpectedBox> kinds;
  for (const SeenBox& box : boxes)
    kinds.push_back({box.icon ? cases::ExpectedBox::Error : cases::ExpectedBox::Message, box.text});
  return kinds;
}

class ButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app.Started()); }
  std::string Upper() const { return app.Read(Area::Encode); }
  std::string Lower() const { return app.Read(Area::Decode); }

  Morvane app;
};

// Every command button, on a range of texts, does exactly what the command layer says for the
// text of the area it reads: the window adds nothing and loses nothing on the way.
TEST_F(ButtonsTest, EveryCommandFollowsTheCommandLayer) {
  const std::vector<std::string> inputs = cases::CommandInputs();
  CommandLayer oracle;
  int commands = 0;
  for (const Button& button : Buttons()) {
    if (button.action != Action::Command) continue;
    ++commands;
    for (const std::string& input : inputs) {
      SCOPED_TRACE(std::string(button.name) + " on \"" + input + "\"");
      app.Fill(button.reads == Area::Encode ? input : UpperBefore,
               button.reads == Area::Decode ? input : LowerBefore);
      const std::string upper = Upper();
      const std::string lower = Lower();
      const std::string read = button.reads == Area::Encode   ? upper
                               : button.reads == Area::Decode ? lower
                                                              : std::string();
      const Outcome expected = oracle.Run(button, read);
      const std::vector<SeenBox> boxes = app.Click(button.name);

      switch (expected.kind) {
        case Outcome::Kind::Write:
          EXPECT_TRUE(boxes.empty());
          EXPECT_EQ(Upper(), expected.target == Area::Encode ? Shown(expected.text) : upper);
          EXPECT_EQ(Lower(), expected.target == Area::Decode ? Shown(expected.text) : lower);
          break;
        case Outcome::Kind::Message:
        case Outcome::Kind::Error: {
          const cases::ExpectedBox box{expected.kind == Outcome::Kind::Message
                                           ? cases::ExpectedBox::Message
                                           : cases::ExpectedBox::Error,
                                       expected.text};
          EXPECT_EQ(Kinds(boxes), std::vector<cases::ExpectedBox>{box});
          // A failed check or an error leaves both areas as they were.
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
  EXPECT_EQ(commands, cases::CommandButtonCount());
}

// The documented examples, pressed in the window.
TEST_F(ButtonsTest, DocumentedResults) {
  for (const cases::ButtonCase& c : cases::DocumentedCases()) {
    SCOPED_TRACE(std::string(c.button) + " on \"" + c.upper + "\" / \"" + c.lower + "\"");
    app.Fill(c.upper, c.lower);
    const std::vector<SeenBox> boxes = app.Click(c.button);
    EXPECT_EQ(Upper(), c.upperAfter);
    EXPECT_EQ(Lower(), c.lowerAfter);
    EXPECT_EQ(Kinds(boxes), c.boxes);
  }
}

// The message box: the application's title, no icon, one OK button, centred on the screen, and
// the window takes no input while it is up. The error box differs by its stop icon.
TEST_F(ButtonsTest, TheBoxesAreTheSystemsMessageAndErrorBoxes) {
  app.Fill("", "");
  const std::vector<SeenBox> message = app.Click("btnEnBase64");
  app.Fill(std::string(46, 'x'), "");
  const std::vector<SeenBox> error = app.Click("btnEnUUEncode");
  ASSERT_EQ(message.size(), 1u);
  ASSERT_EQ(error.size(), 1u);
  const int screenX = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int screenY = GetSystemMetrics(SM_CYSCREEN) / 2;
  for (const SeenBox& box : {message[0], error[0]}) {
    SCOPED_TRACE(box.text);
    EXPECT_EQ(box.caption, "morvane");
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(box.ownerDisabled);
    EXPECT_LE(std::abs((box.rect.left + box.rect.right) / 2 - screenX), 2);
    EXPECT_LE(std::abs((box.rect.top + box.rect.bottom) / 2 - screenY), 2);
  }
  EXPECT_EQ(message[0].text, cases::InputMissing);
  EXPECT_FALSE(message[0].icon);
  EXPECT_EQ(error[0].text, "UUEncode: String too long.");
  EXPECT_TRUE(error[0].icon);
  EXPECT_TRUE(IsWindowEnabled(app.Main()));
}

TEST_F(ButtonsTest, PlaceholderButtonsAnswerNotReadyWhateverTheAreasHold) {
  for (const char* name : cases::NotReadyButtons()) {
    for (const std::string& text : {std::string(), std::string("12")}) {
      SCOPED_TRACE(name);
      app.Fill(text, text);
      EXPECT_EQ(Kinds(app.Click(name)),
                (std::vector<cases::ExpectedBox>{{cases::ExpectedBox::Message, cases::NotReady}}));
      EXPECT_EQ(Upper(), text);
      EXPECT_EQ(Lower(), text);
    }
  }
}

TEST_F(ButtonsTest, BlanksAndLineBreaksCountAsInput) {
  app.Fill(" \r\n", "keep");
  EXPECT_TRUE(app.Click("btnEnBase64").empty());
  EXPECT_NE(Lower(), "keep");
  EXPECT_TRUE(app.Click("btnDeBase64").empty());
  EXPECT_EQ(Upper(), " \r\n");
}

// Encoding in the upper group and decoding the result in the lower one gives the text back.
TEST_F(ButtonsTest, EncodeThenDecodeRestoresTheUpperText) {
  const std::string text = cases::RoundTripText();
  for (const auto& [en, de] : cases::RoundTrips()) {
    SCOPED_TRACE(en);
    app.Fill(text, "");
    EXPECT_TRUE(app.Click(en).empty());
    EXPECT_FALSE(Lower().empty());
    app.Write(Area::Encode, "");
    EXPECT_TRUE(app.Click(de).empty());
    EXPECT_EQ(Upper(), text);
  }
}

// Bytes the code page cannot show come back from the area as they went in.
TEST_F(ButtonsTest, PlaceholdersKeepUndecodableBytes) {
  // "gP8=" is the bytes 0x80 0xFF; "sQ==" the lone lead byte 0xB1.
  for (const auto& [mime, bytes] :
       std::vector<std::pair<std::string, std::string>>{{"gP8=", "\x80\xFF"},
                                                        {"sQ==", "\xB1"},
                                                        {"QbFC",
                                                         "A\xB1"
                                                         "B"}}) {
    SCOPED_TRACE(mime);
    app.Fill("", mime);
    EXPECT_TRUE(app.Click("btnDeMIMEDecode").empty());
    EXPECT_EQ(Upper(), bytes);
    EXPECT_TRUE(app.Click("btnEnMIMEB64").empty());
    EXPECT_EQ(Lower(), mime);
  }
}

TEST_F(ButtonsTest, Rc4EncodeGivesTheSameTextAtEveryPress) {
  app.Fill("Attack at dawn", "");
  app.Click("btnEnRC4");
  const std::string first = Lower();
  app.Click("btnEnRC4");
  EXPECT_EQ(Lower(), first);
}

// A result of 1 MiB is written whole: the areas have no length limit.
TEST_F(ButtonsTest, AMebibyteResultIsWrittenWhole) {
  std::string text(512 * 1024, 'A');
  for (std::size_t i = 0; i < text.size(); i += 61) text[i] = static_cast<char>('a' + i % 26);
  app.Fill(text, "");
  EXPECT_EQ(Upper().size(), text.size());
  EXPECT_TRUE(app.Click("btnEnNotHex").empty());
  const std::string hex = Lower();
  ASSERT_EQ(hex.size(), 1024u * 1024u);
  app.Write(Area::Encode, "");
  EXPECT_TRUE(app.Click("btnDeNotHex").empty());
  EXPECT_EQ(Upper(), text);
  EXPECT_GT(SendMessageW(app.AreaControl(Area::Encode), EM_GETLIMITTEXT, 0, 0), 1024 * 1024);
}

// A click on another button while a long press is under way is dropped, not run once the press
// is over: the upper NOT-hex of half a mebibyte writes a line of a mebibyte into the lower
// area, and the upper MD5 clicked meanwhile would replace it with 32 digits. A press that ends
// before the click has arrived proves nothing, so it is tried again.
TEST_F(ButtonsTest, AClickWhileALongPressRunsIsDropped) {
  std::string text(512 * 1024, 'A');
  for (std::size_t i = 0; i < text.size(); i += 61) text[i] = static_cast<char>('a' + i % 26);
  bool clickedWhileBusy = false;
  for (int attempt = 0; attempt < 3 && !clickedWhileBusy; ++attempt) {
    app.Fill(text, "");
    ASSERT_EQ(Upper().size(), text.size());
    PendingClick press(app.Button("btnEnNotHex"));
    Sleep(100);
    ClickOn(app.Button("btnEnMD5"));
    Sleep(150);
    clickedWhileBusy = !press.Done();
    ASSERT_TRUE(press.Wait(std::chrono::seconds(120)));
  }
  ASSERT_TRUE(clickedWhileBusy) << "every press ended before the click arrived";
  // Whatever the window still has queued is handled now.
  Sleep(500);
  SendMessageW(app.Main(), WM_NULL, 0, 0);
  EXPECT_EQ(Lower().size(), 2 * text.size());
  EXPECT_EQ(Upper(), text);
  // The same button pressed now runs.
  EXPECT_TRUE(app.Click("btnEnMD5").empty());
  EXPECT_EQ(Lower().size(), 32u);
}

TEST_F(ButtonsTest, MacAddressWritesTheUpperArea) {
  app.Fill(UpperBefore, LowerBefore);
  EXPECT_TRUE(app.Click("BitBtn18").empty());
  EXPECT_EQ(Lower(), LowerBefore);
  EXPECT_NE(Upper(), UpperBefore);
}

TEST_F(ButtonsTest, ReservedDoesNothing) {
  app.Fill(UpperBefore, LowerBefore);
  EXPECT_TRUE(app.Click("btnDeReserved").empty());
  EXPECT_EQ(Upper(), UpperBefore);
  EXPECT_EQ(Lower(), LowerBefore);
}

TEST_F(ButtonsTest, HomePageOpensTheConfiguredAddressAndSaysNothing) {
  const std::size_t before = OpenedAddresses().size();
  EXPECT_TRUE(app.Click("BitBtn17").empty());
  ASSERT_TRUE(WaitUntil([&] { return OpenedAddresses().size() > before; }));
  EXPECT_EQ(OpenedAddresses().back(), config::HomeUrl);
  // No box follows, and the window goes on.
  EXPECT_FALSE(app.AnswerBox(std::chrono::milliseconds(300)));
  EXPECT_TRUE(IsWindowEnabled(app.Main()));
}

TEST_F(ButtonsTest, CloseButtonEndsWithoutAsking) {
  PendingClick click(app.Button("BitBtn16"));
  EXPECT_TRUE(app.WaitForExit(std::chrono::seconds(20)));
  EXPECT_TRUE(click.Wait());
  DWORD status = 1;
  GetExitCodeProcess(app.Process(), &status);
  EXPECT_EQ(status, 0u);
}

TEST_F(ButtonsTest, TheCloseBoxEndsWithoutAsking) {
  PostMessageW(app.Main(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(app.WaitForExit(std::chrono::seconds(20)));
}

}  // namespace
}  // namespace morvane::wintest

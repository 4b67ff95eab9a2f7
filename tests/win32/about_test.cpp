// The About box of the running program: its layout, the picture, the link and the hidden key
// sequence, typed through the system's keyboard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "commands/MorvaneConfig.h"
#include "tests/win32/Driver.h"
#include "win32/ControlIds.h"

namespace morvane::wintest {
namespace {

constexpr unsigned CtrlAlt = Ctrl | Alt;
const std::string Developer = "개발자 : 나무별";

POINT Centre(const RECT& r) {
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class AboutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app.Started()); }
  void TearDown() override {
    if (about && IsWindowVisible(about)) ClickOn(GetDlgItem(about, controls::Image1));
    if (click) click->Wait();
  }

  // Presses "About" and waits for the box to be up and active.
  void Open() {
    click = std::make_unique<PendingClick>(app.Button("BitBtn15"));
    ASSERT_TRUE(
        WaitUntil([&] { return (about = app.FindWindowOfClass(L"TfrmAbout")) != nullptr; }));
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == about; }));
  }
  // Closes the box through its picture and waits until "About" has returned.
  void CloseThroughPicture() {
    ClickOn(GetDlgItem(about, controls::Image1));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(about); }));
    ASSERT_TRUE(click->Wait());
    click.reset();
  }

  // Waits until the box is the active window of the program's thread, holds the focus, and the
  // thread has handled everything sent to it so far. Under load the system's own focus events
  // (which set the modifier keys' state afresh) can arrive late after a box closes; a key typed
  // before they are handled could lose its modifiers to them.
  void Settle() {
    EXPECT_TRUE(WaitUntil([&] {
      GUITHREADINFO info = {};
      info.cbSize = sizeof info;
      return GetForegroundWindow() == about && GetGUIThreadInfo(app.Thread(), &info) &&
             info.hwndActive == about &&
             (info.hwndFocus == about || IsChild(about, info.hwndFocus));
    }));
    for (int round = 0; round < 3; ++round) {
      WaitForInputIdle(app.Process(), 5000);
      DWORD_PTR ignored = 0;
      SendMessageTimeoutW(about, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
      Sleep(20);
    }
  }

  // Types each letter as a chord with the modifiers, as a user who presses them anew for every
  // letter does; returns the texts of the boxes that came up. Each key is typed once the box
  // has handled the one before it; only the last letter of the sequence can complete it, and
  // the test waits longer for a box after it.
  std::vector<std::string> Type(const char* letters, unsigned modifiers) {
    std::vector<std::string> texts;
    for (const char* c = letters; *c; ++c) {
      Settle();
      PressKey(static_cast<WORD>(*c), modifiers);
      WaitForInputIdle(app.Process(), 5000);
      const auto wait = *c == 'W' && modifiers == CtrlAlt ? std::chrono::milliseconds(5000)
                                                          : std::chrono::milliseconds(60);
      if (auto box = app.AnswerBox(wait)) {
        texts.push_back(box->text);
        // The box gives the activation back to the About box; the next key is typed there.
        Settle();
      }
    }
    return texts;
  }

  Morvane app;
  HWND about = nullptr;
  std::unique_ptr<PendingClick> click;
};

TEST_F(AboutTest, Layout) {
  Open();
  EXPECT_EQ(TextOf(about), "About");
  RECT client = {};
  GetClientRect(about, &client);
  EXPECT_EQ(client.right - client.left, 225);
  EXPECT_EQ(client.bottom - client.top, 196);
  const LONG style = GetWindowLongW(about, GWL_STYLE);
  EXPECT_TRUE(style & WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(GetWindowLongW(about, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
  EXPECT_EQ(GetWindow(about, GW_OWNER), app.Main());
  EXPECT_FALSE(IsWindowEnabled(app.Main()));

  struct Part {
    int id;
    RECT rect;
    std::string text;
  };
  for (const Part& part :
       {Part{controls::Label2, {16, 8, 16 + 193, 8 + 17}, "Fernwick Brennix"},
        Part{controls::Image1, {24, 32, 24 + 180, 32 + 130}, ""},
        Part{controls::Label1, {24, 168, 24 + 177, 168 + 16}, config::HomeUrl}}) {
    SCOPED_TRACE(part.id);
    HWND control = GetDlgItem(about, part.id);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(EqualRect(&part.rect, &(const RECT&)RectInParent(control)));
    EXPECT_EQ(TextOf(control), part.text);
  }
  EXPECT_EQ(GetWindowLongW(GetDlgItem(about, controls::Label2), GWL_STYLE) & SS_TYPEMASK,
            SS_CENTER);
  // The picture is drawn: its place on the screen holds many colours, not a flat fill.
  RECT picture = {};
  GetWindowRect(GetDlgItem(about, controls::Image1), &picture);
  std::vector<COLORREF> colours;
  EXPECT_TRUE(WaitUntil(
      [&] {
        colours.clear();
        HDC screen = GetDC(nullptr);
        for (int y = picture.top + 5; y < picture.bottom; y += 10)
          for (int x = picture.left + 5; x < picture.right; x += 10)
            colours.push_back(GetPixel(screen, x, y));
        ReleaseDC(nullptr, screen);
        std::sort(colours.begin(), colours.end());
        return std::unique(colours.begin(), colours.end()) - colours.begin() > 40;
      },
      std::chrono::seconds(5)));
  EXPECT_EQ(GetWindowLongW(GetDlgItem(about, controls::Label1), GWL_STYLE) & SS_TYPEMASK,
            SS_CENTER);
}

TEST_F(AboutTest, ShownCentredOverTheMainWindowEveryTime) {
  for (const POINT place : {POINT{100, 80}, POINT{300, 200}}) {
    SetWindowPos(app.Main(), nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Open();
    RECT box = {}, main = {};
    GetWindowRect(about, &box);
    GetWindowRect(app.Main(), &main);
    EXPECT_LE(std::abs(Centre(box).x - Centre(main).x), 2);
    EXPECT_LE(std::abs(Centre(box).y - Centre(main).y), 2);
    CloseThroughPicture();
  }
}

TEST_F(AboutTest, PictureClickClosesTheBox) {
  Open();
  CloseThroughPicture();
  EXPECT_TRUE(IsWindow(about));
  EXPECT_TRUE(IsWindowEnabled(app.Main()));
  EXPECT_FALSE(app.AnswerBox(std::chrono::milliseconds(100)));
}

// Escape closes the box, and the key sequence goes on across it: Escape is none of its keys.
// Held with Ctrl and Alt, Escape is a wrong key of the sequence and leaves the box open.
TEST_F(AboutTest, EscapeClosesTheBox) {
  Open();
  EXPECT_TRUE(Type("FE", CtrlAlt).empty());
  Settle();
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(about); }));
  ASSERT_TRUE(click->Wait());
  click.reset();
  EXPECT_TRUE(IsWindowEnabled(app.Main()));
  EXPECT_FALSE(app.WaitForExit(std::chrono::milliseconds(100)));
  Open();
  EXPECT_EQ(Type("RNW", CtrlAlt), std::vector<std::string>{Developer});
  Settle();
  PressKey(VK_ESCAPE, CtrlAlt);
  WaitForInputIdle(app.Process(), 5000);
  Sleep(200);
  EXPECT_TRUE(IsWindowVisible(about));
}

TEST_F(AboutTest, TheCloseBoxClosesTheBoxAndTheProgramGoesOn) {
  Open();
  PostMessageW(about, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(click->Wait());
  EXPECT_FALSE(IsWindowVisible(about));
  EXPECT_TRUE(IsWindowEnabled(app.Main()));
  EXPECT_FALSE(app.WaitForExit(std::chrono::milliseconds(100)));
}

TEST_F(AboutTest, LinkOpensTheHomePageAndLeavesTheBoxOpen) {
  Open();
  const std::size_t before = OpenedAddresses().size();
  ClickOn(GetDlgItem(about, controls::Label1));
  ASSERT_TRUE(WaitUntil([&] { return OpenedAddresses().size() > before; }));
  EXPECT_EQ(OpenedAddresses().back(), config::HomeUrl);
  EXPECT_TRUE(IsWindowVisible(about));
  EXPECT_FALSE(app.AnswerBox(std::chrono::milliseconds(200)));
  // A click on the brand line does nothing.
  ClickOn(GetDlgItem(about, controls::Label2));
  EXPECT_FALSE(app.AnswerBox(std::chrono::milliseconds(200)));
  EXPECT_EQ(OpenedAddresses().size(), before + 1);
  EXPECT_TRUE(IsWindowVisible(about));
}

struct KeyCase {
  const char* name;
  std::vector<std::pair<const char*, unsigned>> typed;
  std::size_t messages;
  int keyIndexAfter;
};

// After each case the rest of the sequence from the expected position must show the message
// once, which also starts the next case from the first letter.
TEST_F(AboutTest, KeySequence) {
  const std::vector<KeyCase> cases = {
      {"without modifiers", {{"FERNW", None}}, 0, 1},
      {"with Shift too", {{"FERNW", CtrlAlt | Shift}}, 0, 1},
      {"with Ctrl alone", {{"FERNW", Ctrl}}, 0, 1},
      {"with Alt alone", {{"FERNW", Alt}}, 0, 1},
      {"four letters", {{"FERN", CtrlAlt}}, 0, 5},
      {"five letters", {{"FERNW", CtrlAlt}}, 1, 1},
      {"twice in a row", {{"FERNWFERNW", CtrlAlt}}, 2, 1},
      {"wrong key after three letters", {{"FERX", CtrlAlt}, {"FERNW", CtrlAlt}}, 1, 1},
      // The wrong key is not taken as the start of a new attempt.
      {"first letter as the wrong key", {{"FERF", CtrlAlt}}, 0, 1},
      {"unmodified key in the middle",
       {{"FE", CtrlAlt}, {"X", None}, {"R", Shift}, {"RNW", CtrlAlt}},
       1,
       1},
  };
  Open();
  const std::string sequence = "FERNW";
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> texts;
    for (const auto& [letters, modifiers] : c.typed) {
      const std::vector<std::string> more = Type(letters, modifiers);
      texts.insert(texts.end(), more.begin(), more.end());
    }
    EXPECT_EQ(texts, std::vector<std::string>(c.messages, Developer));
    EXPECT_EQ(Type(sequence.substr(static_cast<std::size_t>(c.keyIndexAfter - 1)).c_str(), CtrlAlt),
              std::vector<std::string>{Developer});
    // The chords opened no menu, and the box is still the active window.
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetGUIThreadInfo(app.Thread(), &info));
    EXPECT_FALSE(info.flags & (GUI_INMENUMODE | GUI_SYSTEMMENUMODE | GUI_POPUPMENUMODE));
    EXPECT_EQ(info.hwndMenuOwner, nullptr);
    EXPECT_EQ(info.hwndActive, about);
  }
}

TEST_F(AboutTest, SequenceGoesOnAcrossShowings) {
  Open();
  EXPECT_TRUE(Type("FE", CtrlAlt).empty());
  CloseThroughPicture();
  Open();
  EXPECT_EQ(Type("RNW", CtrlAlt), std::vector<std::string>{Developer});
}

}  // namespace
}  // namespace morvane::wintest

// The running program's text areas: a written result is one step of its area's undo, taken back
// and brought again through the keyboard and the area's context menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/win32/Driver.h"

namespace morvane::wintest {
namespace {

class AreasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.Started());
    SetForegroundWindow(app.Main());
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == app.Main(); }));
  }

  // Keys to the lower area, once the program has handled everything before them.
  void Keys(WORD vk, unsigned modifiers) {
    WaitForInputIdle(app.Process(), 5000);
    PressKey(vk, modifiers);
    WaitForInputIdle(app.Process(), 5000);
  }
  // Clicks on a control and waits until the program has given it the focus.
  void FocusByClick(HWND control) {
    ClickOn(control);
    EXPECT_TRUE(WaitUntil([&] {
      GUITHREADINFO info = {};
      info.cbSize = sizeof info;
      return GetGUIThreadInfo(app.Thread(), &info) && info.hwndFocus == control;
    }));
  }
  // The lower area's text once it is expected, or what it holds after a while.
  std::string LowerBecomes(const std::string& expected) {
    std::string text;
    WaitUntil([&] { return (text = app.Read(Area::Decode)) == expected; }, std::chrono::seconds(5));
    return text;
  }

  Morvane app;
};

TEST_F(AreasTest, AWrittenResultIsOneUndoableStep) {
  HWND lower = app.AreaControl(Area::Decode);
  // The context menu, opened from the keyboard, and its "Undo" chosen by its letter.
  const auto menuUndo = [&] {
    Keys(VK_F10, Shift);
    EXPECT_TRUE(WaitUntil([&] { return app.FindWindowOfClass(L"#32768") != nullptr; }));
    Keys('U', None);
  };
  struct Case {
    const char* name;
    std::function<void()> undo, redo;
  };
  const std::vector<Case> cases = {
      {"Ctrl+Z, Ctrl+Y", [&] { Keys('Z', Ctrl); }, [&] { Keys('Y', Ctrl); }},
      {"Ctrl+Z, Ctrl+Shift+Z", [&] { Keys('Z', Ctrl); }, [&] { Keys('Z', Ctrl | Shift); }},
      {"context menu twice", menuUndo, menuUndo},
  };
  const std::string digest = "900150983cd24fb0d6963f7d28e17f72";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.Fill("abc", "");
    FocusByClick(lower);
    for (const char* key = "TYPED"; *key; ++key) Keys(static_cast<WORD>(*key), None);
    ASSERT_EQ(LowerBecomes("typed"), "typed");
    ClickOn(app.Button("btnEnMD5"));
    ASSERT_EQ(LowerBecomes(digest), digest);
    // The press left the focus on its button; the user clicks into the area again.
    FocusByClick(lower);
    c.undo();
    EXPECT_EQ(LowerBecomes("typed"), "typed");
    c.redo();
    EXPECT_EQ(LowerBecomes(digest), digest);
    // With nothing undone, Ctrl+Y changes nothing.
    Keys('Y', Ctrl);
    Sleep(100);
    EXPECT_EQ(app.Read(Area::Decode), digest);
  }
}

}  // namespace
}  // namespace morvane::wintest

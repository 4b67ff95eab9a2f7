// The running main window: its place, frame, controls, captions and tab order.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "commands/Commands.h"
#include "tests/win32/Driver.h"
#include "win32/ControlIds.h"

namespace morvane::wintest {
namespace {

RECT Rect(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app.Started()); }

  // The controls in the order of the tab chain.
  std::vector<HWND> TabChain() const {
    std::vector<const Button*> buttons;
    for (const Button& button : Buttons()) buttons.push_back(&button);
    std::stable_sort(buttons.begin(), buttons.end(), [](const Button* a, const Button* b) {
      return a->group != b->group ? a->group < b->group : a->tabOrder < b->tabOrder;
    });
    std::vector<HWND> chain = {app.Control(controls::AreaEncode)};
    for (const Button* button : buttons) {
      if (button->group == Group::Decode && chain.size() == 19)
        chain.push_back(app.Control(controls::AreaDecode));
      chain.push_back(app.Button(button->name));
    }
    return chain;
  }
  HWND Focus() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(app.Thread(), &info);
    return info.hwndFocus;
  }

  Morvane app;
};

TEST_F(LayoutTest, Window) {
  EXPECT_EQ(TextOf(app.Main()), "Morvane v1.0 - Fernwick");
  RECT outer = {};
  GetWindowRect(app.Main(), &outer);
  EXPECT_TRUE(Same(outer, Rect(537, 134, 740, 561))) << Show(outer);
  const LONG style = GetWindowLongW(app.Main(), GWL_STYLE);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_MAXIMIZEBOX);
  // The client area shows the light 3-D shade where no control is.
  POINT corner = {4, 4};
  ClientToScreen(app.Main(), &corner);
  HDC screen = GetDC(nullptr);
  EXPECT_TRUE(
      WaitUntil([&] { return GetPixel(screen, corner.x, corner.y) == GetSysColor(COLOR_3DLIGHT); },
                std::chrono::seconds(5)));
  ReleaseDC(nullptr, screen);
}

TEST_F(LayoutTest, GroupBoxesAndAreas) {
  struct Part {
    int id;
    RECT rect;
    const char* text;
  };
  for (const Part& part :
       {Part{controls::GroupEncode, Rect(16, 16, 689, 225), "plan text to be encoded"},
        Part{controls::GroupDecode, Rect(16, 256, 689, 225), "plain text to be decoded"},
        Part{controls::AreaEncode, Rect(16 + 272, 16 + 24, 401, 185), ""},
        Part{controls::AreaDecode, Rect(16 + 272, 256 + 24, 401, 185), ""}}) {
    SCOPED_TRACE(part.id);
    HWND control = app.Control(part.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetParent(control), app.Main());
    EXPECT_TRUE(Same(RectInParent(control), part.rect)) << Show(RectInParent(control));
    EXPECT_EQ(TextOf(control), part.text);
  }
  for (const int id : {controls::GroupEncode, controls::GroupDecode})
    EXPECT_EQ(GetWindowLongW(app.Control(id), GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
  for (const int id : {controls::AreaEncode, controls::AreaDecode}) {
    const LONG style = GetWindowLongW(app.Control(id), GWL_STYLE);
    EXPECT_EQ(ClassOf(app.Control(id)), L"Edit");
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & WS_HSCROLL);
    EXPECT_TRUE(style & WS_VSCROLL);
    // Lines are not wrapped: the horizontal scroll bar has something to scroll.
    EXPECT_TRUE(style & ES_AUTOHSCROLL);
    EXPECT_GT(SendMessageW(app.Control(id), EM_GETLIMITTEXT, 0, 0), 0x7FFF);
  }
}

// Every button of the table, at its place with its caption; the group boxes' buttons are the
// boxes' siblings, placed within them.
TEST_F(LayoutTest, ButtonsFromTheTable) {
  int count = 0;
  for (const Button& button : Buttons()) {
    SCOPED_TRACE(std::string(button.name));
    HWND control = app.Button(button.name);
    ASSERT_NE(control, nullptr);
    ++count;
    RECT place = Rect(button.left, button.top, button.width, button.height);
    if (button.group != Group::Window) {
      const RECT group = RectInParent(app.Control(
          button.group == Group::Encode ? controls::GroupEncode : controls::GroupDecode));
      OffsetRect(&place, group.left, group.top);
    }
    EXPECT_EQ(GetParent(control), app.Main());
    EXPECT_TRUE(Same(RectInParent(control), place)) << Show(RectInParent(control));
    EXPECT_EQ(TextOf(control), std::string(button.caption));
    EXPECT_EQ(ClassOf(control), L"Button");
    EXPECT_EQ(GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  }
  EXPECT_EQ(count, 40);
}

// The tab chain as the system's keyboard navigation walks it, and as Tab and Shift+Tab move the
// focus in the running window.
TEST_F(LayoutTest, TabOrder) {
  const std::vector<HWND> chain = TabChain();
  ASSERT_EQ(chain.size(), 42u);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(TextOf(chain[i]));
    EXPECT_EQ(GetNextDlgTabItem(app.Main(), chain[i], FALSE), chain[(i + 1) % chain.size()]);
  }
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == app.Main(); }));
  ASSERT_TRUE(WaitUntil([&] { return Focus() == chain[0]; }));
  for (std::size_t i = 1; i <= chain.size(); ++i) {
    PressKey(VK_TAB);
    EXPECT_TRUE(
        WaitUntil([&] { return Focus() == chain[i % chain.size()]; }, std::chrono::seconds(5)))
        << "after " << i << " tabs";
  }
  for (std::size_t i = chain.size(); i-- > chain.size() - 3;) {
    PressKey(VK_TAB, Shift);
    EXPECT_TRUE(WaitUntil([&] { return Focus() == chain[i]; }, std::chrono::seconds(5)));
  }
  // Tab left the areas and wrote no tab into them.
  EXPECT_EQ(app.Read(Area::Encode), "");
  EXPECT_EQ(app.Read(Area::Decode), "");
}

// In an area, Enter breaks the line, Tab moves on, and Escape is no command: nothing closes.
TEST_F(LayoutTest, KeysInTheAreas) {
  const HWND area = app.Control(controls::AreaEncode);
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == app.Main(); }));
  ASSERT_TRUE(WaitUntil([&] { return Focus() == area; }));
  PressKey('A');
  PressKey(VK_RETURN);
  PressKey('B');
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(WaitUntil([&] { return app.Read(Area::Encode) == "a\r\nb"; }));
  EXPECT_FALSE(app.WaitForExit(std::chrono::milliseconds(300)));
  EXPECT_TRUE(IsWindowVisible(app.Main()));
  PressKey(VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return Focus() == app.Button("btnEnBase8"); }));
  EXPECT_EQ(app.Read(Area::Encode), "a\r\nb");
}

// The screen's work area now, as the program sees it.
RECT WorkArea() {
  const POINT origin = {0, 0};
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &monitor);
  return monitor.rcWork;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// On a screen of 1024 x 768 the window keeps its size and moves the least way into the work area.
TEST(PlacementTest, OnASmallScreenTheWindowOpensWhollyInside) {
  DEVMODEW mode = {};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = 1024;
  mode.dmPelsHeight = 768;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  ASSERT_EQ(ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
  struct Restore {
    ~Restore() { ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr); }
  } restore;
  ASSERT_TRUE(WaitUntil([] { return GetSystemMetrics(SM_CXSCREEN) == 1024; }));
  const RECT work = WorkArea();
  Morvane app;
  ASSERT_TRUE(app.Started());
  RECT outer = {};
  GetWindowRect(app.Main(), &outer);
  EXPECT_EQ(outer.right - outer.left, 740) << Show(outer);
  EXPECT_EQ(outer.bottom - outer.top, 561) << Show(outer);
  EXPECT_TRUE(Inside(outer, work)) << Show(outer) << " in " << Show(work);
  // Moved only as far as needed: its right edge on the work area's.
  EXPECT_EQ(outer.right, work.right) << Show(outer);
  EXPECT_EQ(outer.top, std::min<LONG>(134, work.bottom - 561)) << Show(outer);
}

// At 144 DPI the window is laid out half as large again, 1110 x 842 pixels, and on the screen of
// 1280 x 1024 it no longer fits at the designed place: it moves inside.
TEST(PlacementTest, At144DpiTheWindowOpensWhollyInside) {
  HKEY desktop = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, &desktop),
            ERROR_SUCCESS);
  DWORD before = 0, size = sizeof before, type = 0;
  const bool had = RegQueryValueExW(desktop, L"LogPixels", nullptr, &type,
                                    reinterpret_cast<BYTE*>(&before), &size) == ERROR_SUCCESS;
  const DWORD dpi = 144;
  ASSERT_EQ(RegSetValueExW(desktop, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                           sizeof dpi),
            ERROR_SUCCESS);
  struct Restore {
    HKEY key;
    bool had;
    DWORD value;
    ~Restore() {
      if (had)
        RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                       sizeof value);
      else
        RegDeleteValueW(key, L"LogPixels");
      RegCloseKey(key);
    }
  } restore{desktop, had, before};
  const RECT work = WorkArea();
  Morvane app;
  ASSERT_TRUE(app.Started());
  RECT outer = {};
  GetWindowRect(app.Main(), &outer);
  EXPECT_EQ(outer.right - outer.left, 1110) << Show(outer);
  EXPECT_EQ(outer.bottom - outer.top, 842) << Show(outer);
  EXPECT_TRUE(Inside(outer, work)) << Show(outer) << " in " << Show(work);
  EXPECT_EQ(outer.right, work.right) << Show(outer);
}

}  // namespace
}  // namespace morvane::wintest

// The running program as a screen reader, a keyboard user and a high-contrast scheme meet it:
// the accessible objects read through oleacc as a reader reads them, Enter and the arrows typed
// through the system's keyboard input, the words said for a written area caught as the
// system's accessibility events, and the colours on the screen under a scheme set in the
// prefix's registry.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/Accessibility.h"
#include "commands/MorvaneConfig.h"
#include "tests/win32/Driver.h"
#include "win32/ControlIds.h"

namespace morvane::wintest {
namespace {

struct Read {
  std::string name, description, value, defaultAction;
  long role = -1;
};

// The text a getter gives, as UTF-8; empty when it gives none.
template <typename Getter>
std::string Take(Getter getter) {
  BSTR text = nullptr;
  const HRESULT result = getter(&text);
  std::string narrow = SUCCEEDED(result) && text ? Narrow(std::wstring(text)) : std::string();
  SysFreeString(text);
  return narrow;
}

// What a screen reader reads of a control's accessible object.
Read ReadAccessible(HWND control) {
  Read read;
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&accessible))) ||
      !accessible)
    return read;
  VARIANT self = {};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  read.name = Take([&](BSTR* text) { return accessible->get_accName(self, text); });
  read.description = Take([&](BSTR* text) { return accessible->get_accDescription(self, text); });
  read.value = Take([&](BSTR* text) { return accessible->get_accValue(self, text); });
  read.defaultAction =
      Take([&](BSTR* text) { return accessible->get_accDefaultAction(self, text); });
  VARIANT role = {};
  if (SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4) read.role = role.lVal;
  accessible->Release();
  return read;
}

bool DoDefaultAction(HWND control) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible),
                                        reinterpret_cast<void**>(&accessible))) ||
      !accessible)
    return false;
  VARIANT self = {};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  const bool done = SUCCEEDED(accessible->accDoDefaultAction(self));
  accessible->Release();
  return done;
}

HWND FocusOf(DWORD thread) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(thread, &info);
  return info.hwndFocus;
}

// Pumps this thread's messages (the accessibility events arrive through them) until condition
// holds, up to timeout.
template <typename Condition>
bool PumpUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// The alerts the program raised, with the name of the object each came from.
std::vector<std::string> alerts;

void CALLBACK OnAlert(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
  IAccessible* accessible = nullptr;
  VARIANT which = {};
  if (FAILED(AccessibleObjectFromEvent(window, object, child, &accessible, &which)) || !accessible)
    return;
  alerts.push_back(Take([&](BSTR* name) { return accessible->get_accName(which, name); }));
  VARIANT role = {};
  if (FAILED(accessible->get_accRole(which, &role)) || role.vt != VT_I4 ||
      role.lVal != ROLE_SYSTEM_ALERT)
    alerts.back() += " (not an alert)";
  accessible->Release();
}

// The colours of a rectangle of the screen, read at once.
std::vector<COLORREF> Capture(const RECT& r) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  std::vector<COLORREF> pixels;
  if (width <= 0 || height <= 0) return pixels;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  const auto* quads = static_cast<const RGBQUAD*>(bits);
  for (int i = 0; i < width * height; ++i)
    pixels.push_back(RGB(quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue));
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

double Contrast(COLORREF a, COLORREF b) {
  return ContrastRatio({GetRValue(a), GetGValue(a), GetBValue(a)},
                       {GetRValue(b), GetGValue(b), GetBValue(b)});
}

// The greatest contrast of any pixel of the screen's rectangle with the background: the ink of
// a text drawn there.
double InkContrast(const RECT& r, COLORREF background) {
  double most = 1.0;
  for (const COLORREF pixel : Capture(r)) most = std::max(most, Contrast(pixel, background));
  return most;
}

RECT ScreenRect(HWND control) {
  RECT r = {};
  GetWindowRect(control, &r);
  return r;
}

class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == app.Main(); }));
    ASSERT_TRUE(WaitUntil([&] { return Focus() == app.Control(controls::AreaEncode); }));
  }
  HWND Focus() const { return FocusOf(app.Thread()); }
  std::string FocusName() const {
    const Button* button = controls::ButtonOfId(GetDlgCtrlID(Focus()));
    return button ? std::string(button->name) : "(no button)";
  }

  Morvane app;
};

TEST_F(AccessTest, AreasAreNamed) {
  for (const auto& [area, name] : {std::pair{Area::Encode, "Upper area: text to encode"},
                                   std::pair{Area::Decode, "Lower area: text to decode"}}) {
    SCOPED_TRACE(name);
    const Read read = ReadAccessible(app.AreaControl(area));
    EXPECT_EQ(read.name, name);
    EXPECT_EQ(read.role, ROLE_SYSTEM_TEXT);
  }
}

TEST_F(AccessTest, ButtonsSayTheirDirection) {
  for (const Button& button : Buttons()) {
    SCOPED_TRACE(std::string(button.name));
    const Read read = ReadAccessible(app.Button(button.name));
    EXPECT_EQ(read.role, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(read.name, std::string(button.caption));
    EXPECT_EQ(read.description, std::string(GroupButtonDescription(button.group)));
  }
}

// Enter and the arrows through the system's keyboard input: the arrows walk the grid and stop at
// its edges, Enter presses the focused button, Tab still follows the tab order.
TEST_F(AccessTest, EnterAndTheArrows) {
  PressKey(VK_TAB);
  ASSERT_TRUE(WaitUntil([&] { return FocusName() == "btnEnBase8"; }));
  struct Step {
    WORD key;
    const char* focus;
  };
  const std::vector<Step> steps = {
      {VK_RIGHT, "btnEnBinary"}, {VK_RIGHT, "btnEnURL"},    {VK_RIGHT, "btnEnURL"},
      {VK_DOWN, "btnEnUTF8"},    {VK_LEFT, "btnEnOctal"},   {VK_UP, "btnEnBinary"},
      {VK_UP, "btnEnBinary"},    {VK_LEFT, "btnEnBase8"},   {VK_LEFT, "btnEnBase8"},
      {VK_DOWN, "btnEnBase16"},  {VK_DOWN, "btnEnBase32"},  {VK_DOWN, "btnEnBase64"},
      {VK_DOWN, "btnEnSeed128"}, {VK_DOWN, "btnEnMIMEB64"}, {VK_DOWN, "btnEnMIMEB64"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.focus);
    PressKey(step.key);
    WaitForInputIdle(app.Process(), 5000);
    EXPECT_TRUE(WaitUntil([&] { return FocusName() == step.focus; }, std::chrono::seconds(5)))
        << FocusName();
  }
  app.Fill("Man", "");
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitUntil([&] { return app.Read(Area::Decode) == "TWFu"; }));
  EXPECT_EQ(FocusName(), "btnEnMIMEB64");
  PressKey(VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return FocusName() == "btnEnXORKeyHex"; }));
  // The window's own buttons stand in a row of their own, Mac Address, 홈페이지, About, 종 료;
  // Shift+Tab back past the upper area reaches one of them.
  for (int i = 0; i < 25 && FocusName().rfind("BitBtn", 0) != 0; ++i) {
    const HWND before = Focus();
    PressKey(VK_TAB, Shift);
    WaitUntil([&] { return Focus() != before; }, std::chrono::seconds(5));
  }
  ASSERT_EQ(FocusName().rfind("BitBtn", 0), 0u) << FocusName();
  for (int i = 0; i < 3; ++i) PressKey(VK_LEFT);
  EXPECT_TRUE(WaitUntil([&] { return FocusName() == "BitBtn18"; }));
  for (const Step& step :
       {Step{VK_RIGHT, "BitBtn17"}, Step{VK_UP, "BitBtn17"}, Step{VK_RIGHT, "BitBtn15"},
        Step{VK_RIGHT, "BitBtn16"}, Step{VK_RIGHT, "BitBtn16"}, Step{VK_DOWN, "BitBtn16"}}) {
    SCOPED_TRACE(step.focus);
    PressKey(step.key);
    EXPECT_TRUE(WaitUntil([&] { return FocusName() == step.focus; }, std::chrono::seconds(5)));
  }
  EXPECT_FALSE(app.AnswerBox(std::chrono::milliseconds(100)));
}

// A written area is said through an alert, with the area and its new text.
TEST_F(AccessTest, WrittenResultsAreSaid) {
  alerts.clear();
  DWORD process = GetProcessId(app.Process());
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr, &OnAlert,
                                       process, 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  app.Fill("Man", "");
  EXPECT_TRUE(app.Click("btnEnMIMEB64").empty());
  EXPECT_TRUE(PumpUntil([] { return !alerts.empty(); }));
  app.Fill("", "TWFu");
  EXPECT_TRUE(app.Click("btnDeMIMEDecode").empty());
  EXPECT_TRUE(PumpUntil([] { return alerts.size() >= 2; }));
  // A press that only answers with a box writes nothing and says nothing more.
  app.Fill("", "");
  EXPECT_EQ(app.Click("btnEnMD5").size(), 1u);
  PumpUntil([] { return alerts.size() > 2; }, std::chrono::milliseconds(500));
  UnhookWinEvent(hook);
  EXPECT_EQ(alerts, (std::vector<std::string>{"Lower area: TWFu", "Upper area: Man"}));
}

TEST_F(AccessTest, TheAreaWithTheFocusIsFramed) {
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  auto framed = [&](Area area) {
    RECT edge = ScreenRect(app.AreaControl(area));
    edge.left += 8;
    edge.right -= 8;
    edge.bottom = edge.top + 2;
    const std::vector<COLORREF> pixels = Capture(edge);
    return !pixels.empty() &&
           std::all_of(pixels.begin(), pixels.end(), [&](COLORREF c) { return c == highlight; });
  };
  EXPECT_TRUE(WaitUntil([&] { return framed(Area::Encode); }, std::chrono::seconds(5)));
  EXPECT_FALSE(framed(Area::Decode));
  PressKey(VK_TAB);
  EXPECT_TRUE(WaitUntil([&] { return !framed(Area::Encode); }, std::chrono::seconds(5)));
  EXPECT_FALSE(framed(Area::Decode));
}

// The About box's address is a link: named by its address, reached with Tab, opened with Enter,
// Space and its default action; its picture has a name.
TEST_F(AccessTest, TheAboutLink) {
  PendingClick click(app.Button("BitBtn15"));
  HWND about = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (about = app.FindWindowOfClass(L"TfrmAbout")) != nullptr; }));
  HWND link = GetDlgItem(about, controls::Label1);
  const Read read = ReadAccessible(link);
  EXPECT_EQ(read.role, ROLE_SYSTEM_LINK);
  EXPECT_EQ(read.name, config::HomeUrl);
  EXPECT_EQ(read.value, config::HomeUrl);
  EXPECT_FALSE(read.defaultAction.empty());
  const Read picture = ReadAccessible(GetDlgItem(about, controls::Image1));
  EXPECT_EQ(picture.role, ROLE_SYSTEM_GRAPHIC);
  EXPECT_EQ(picture.name, "Morvane emblem");

  ASSERT_TRUE(WaitUntil([&] { return Focus() == link; }));
  PressKey(VK_TAB);
  WaitForInputIdle(app.Process(), 5000);
  EXPECT_EQ(Focus(), link);
  const std::size_t before = OpenedAddresses().size();
  PressKey(VK_RETURN);
  EXPECT_TRUE(WaitUntil([&] { return OpenedAddresses().size() == before + 1; }));
  PressKey(VK_SPACE);
  EXPECT_TRUE(WaitUntil([&] { return OpenedAddresses().size() == before + 2; }));
  EXPECT_TRUE(DoDefaultAction(link));
  EXPECT_TRUE(WaitUntil([&] { return OpenedAddresses().size() == before + 3; }));
  for (const std::string& address : OpenedAddresses()) EXPECT_EQ(address, config::HomeUrl);
  EXPECT_TRUE(IsWindowVisible(about));
  EXPECT_FALSE(app.AnswerBox(std::chrono::milliseconds(100)));
  ClickOn(GetDlgItem(about, controls::Image1));
  EXPECT_TRUE(click.Wait());
}

// The prefix's colours for the life of a test, then the ones before them again.
class SchemeInRegistry {
 public:
  explicit SchemeInRegistry(std::vector<std::pair<std::wstring, std::wstring>> colours) {
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Colors", 0, nullptr, 0,
                    KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr);
    for (const auto& [name, value] : colours) {
      wchar_t old[64] = {};
      DWORD size = sizeof old;
      const bool had = RegQueryValueExW(key_, name.c_str(), nullptr, nullptr,
                                        reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS;
      saved_.push_back({name, had ? std::optional<std::wstring>(old) : std::nullopt});
      Set(name, value);
    }
  }
  ~SchemeInRegistry() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        Set(name, *value);
      } else {
        RegDeleteValueW(key_, name.c_str());
      }
    }
    RegCloseKey(key_);
  }
  SchemeInRegistry(const SchemeInRegistry&) = delete;
  SchemeInRegistry& operator=(const SchemeInRegistry&) = delete;

 private:
  void Set(const std::wstring& name, const std::wstring& value) {
    RegSetValueExW(key_, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }

  HKEY key_ = nullptr;
  std::vector<std::pair<std::wstring, std::optional<std::wstring>>> saved_;
};

// Under the default colours and a high-contrast scheme whose 3-D light is as light as its text,
// the window's captions and the About box's texts are drawn readable on their backgrounds.
TEST(AccessColours, CaptionsAndLabelsReadableUnderEveryScheme) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::wstring, std::wstring>> colours;
    std::optional<COLORREF> window, box;  // the backgrounds expected, where known
  };
  const std::vector<Case> cases = {
      {"default", {}, std::nullopt, RGB(255, 255, 255)},
      {"high contrast black",
       {{L"ButtonLight", L"255 255 255"},
        {L"ButtonText", L"255 255 255"},
        {L"ButtonFace", L"0 0 0"},
        {L"Window", L"0 0 0"},
        {L"WindowText", L"255 255 255"},
        {L"Hilight", L"26 235 255"},
        {L"HilightText", L"0 0 0"},
        {L"HotTrackingColor", L"255 255 0"}},
       RGB(0, 0, 0),
       RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SchemeInRegistry scheme(c.colours);
    Morvane app;
    ASSERT_TRUE(app.Started());
    ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == app.Main(); }));
    POINT corner = {4, 4};
    ClientToScreen(app.Main(), &corner);
    COLORREF window = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
          window = Capture({corner.x, corner.y, corner.x + 1, corner.y + 1}).at(0);
          return !c.window || window == *c.window;
        },
        std::chrono::seconds(5)));
    for (const int group : {controls::GroupEncode, controls::GroupDecode}) {
      SCOPED_TRACE(group);
      const RECT box = ScreenRect(app.Control(group));
      double contrast = 0;
      EXPECT_TRUE(WaitUntil(
          [&] {
            contrast = InkContrast({box.left + 8, box.top, box.left + 130, box.top + 12}, window);
            return contrast >= MinimumTextContrast;
          },
          std::chrono::seconds(5)))
          << contrast;
    }

    PendingClick click(app.Button("BitBtn15"));
    HWND about = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (about = app.FindWindowOfClass(L"TfrmAbout")) != nullptr; }));
    POINT inside = {2, 2};
    ClientToScreen(about, &inside);
    COLORREF background = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
          background = Capture({inside.x, inside.y, inside.x + 1, inside.y + 1}).at(0);
          return background == *c.box;
        },
        std::chrono::seconds(5)));
    for (const int label : {controls::Label1, controls::Label2}) {
      SCOPED_TRACE(label);
      double contrast = 0;
      EXPECT_TRUE(WaitUntil(
          [&] {
            contrast = InkContrast(ScreenRect(GetDlgItem(about, label)), background);
            return contrast >= MinimumTextContrast;
          },
          std::chrono::seconds(5)))
          << contrast;
    }
    ClickOn(GetDlgItem(about, controls::Image1));
    EXPECT_TRUE(click.Wait());
  }
}

}  // namespace
}  // namespace morvane::wintest

// The running program's text areas: a written result is one step of its area's undo, taken back
// and brought again through the keyboard and the area's context menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestFonts.h"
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

// The dark pixels on the screen in the rectangle from x0 to x1, y0 to y1 of the area's client.
int InkIn(HWND area, int x0, int y0, int x1, int y1) {
  POINT origin = {0, 0};
  ClientToScreen(area, &origin);
  HDC screen = GetDC(nullptr);
  int ink = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const COLORREF c = GetPixel(screen, origin.x + x, origin.y + y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) ++ink;
    }
  ReleaseDC(nullptr, screen);
  return ink;
}

// Every kind of character the edit control would draw as nothing shows a mark where it stands,
// and the area still reads back the same bytes: control characters, DEL, the C1 control 0x80,
// a byte that is no character, a user-defined character and the Hangul filler.
TEST_F(AreasTest, CharactersWithoutInkShowAMark) {
  struct Kind {
    const char* name;
    std::string bytes;
  };
  const std::vector<Kind> kinds = {
      {"01", "\x01"}, {"1F", "\x1F"},       {"DEL", "\x7F"},      {"80", "\x80"},
      {"FF", "\xFF"}, {"C9A1", "\xC9\xA1"}, {"FEFE", "\xFE\xFE"}, {"A4D4", "\xA4\xD4"},
  };
  HWND upper = app.AreaControl(Area::Encode);
  // The caret is in the other area.
  FocusByClick(app.AreaControl(Area::Decode));
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // Between two spaces, which have no ink of their own.
    const std::string text = "  " + kind.bytes + "  ";
    app.Write(Area::Encode, text);
    EXPECT_EQ(app.Read(Area::Encode), text);
    InvalidateRect(upper, nullptr, TRUE);
    const LRESULT at = SendMessageW(upper, EM_POSFROMCHAR, 2, 0);
    const LRESULT after = SendMessageW(upper, EM_POSFROMCHAR, 3, 0);
    const int x = static_cast<short>(LOWORD(at)), y = static_cast<short>(HIWORD(at));
    const int x1 = std::max(static_cast<int>(static_cast<short>(LOWORD(after))), x + 2);
    // A frame with digits where the character has room (more ink than a missing glyph's box),
    // else a bar.
    const int least = x1 - x >= 8 ? 50 : 8;
    EXPECT_TRUE(WaitUntil([&] { return InkIn(upper, x - 1, y, x1 + 1, y + 13) >= least; },
                          std::chrono::seconds(5)))
        << "ink " << InkIn(upper, x - 1, y, x1 + 1, y + 13) << " at " << x << ".." << x1;
  }
  // Plain text draws as before: spaces alone show nothing.
  app.Write(Area::Encode, "    ");
  InvalidateRect(upper, nullptr, TRUE);
  Sleep(300);
  EXPECT_EQ(InkIn(upper, 0, 0, 60, 14), 0);
}

// The test's own font, put in front of the Korean font among the fonts linked to the areas' font
// while it lives: the program started meanwhile draws its Hangul syllable GA (B0A1) as nothing
// and GAG (B0A2) as a solid block.
class LinkedBlankFont {
 public:
  LinkedBlankFont() {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    path_ = std::wstring(windows) + L"\\Fonts\\" + File;
    const std::string data = testing::BlankTestFont();
    HANDLE file = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    const bool wrote =
        WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) &&
        written == data.size();
    CloseHandle(file);
    if (!wrote) return;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, LinkKey, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &key_, nullptr) != ERROR_SUCCESS)
      return;
    DWORD type = 0, size = 0;
    std::wstring stored;
    if (RegQueryValueExW(key_, L"Tahoma", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ) {
      stored.assign(size / sizeof(wchar_t), L'\0');
      RegQueryValueExW(key_, L"Tahoma", nullptr, &type, reinterpret_cast<BYTE*>(stored.data()),
                       &size);
      had_ = true;
    }
    // The links as they were, less any of this font that a test stopped midway left there.
    for (std::size_t at = 0; at < stored.size();) {
      const std::size_t end = std::min(stored.find(L'\0', at), stored.size());
      const std::wstring entry = stored.substr(at, end - at);
      if (!entry.empty() && entry.rfind(File, 0) != 0) before_ += entry + L'\0';
      at = end + 1;
    }
    before_ += L'\0';
    std::wstring links = std::wstring(File) + L"," + Widen(testing::BlankTestFamily) + L'\0';
    links += had_ ? before_ : std::wstring(L"NanumGothic.ttf,NanumGothic") + L'\0' + L'\0';
    ready_ = RegSetValueExW(key_, L"Tahoma", 0, REG_MULTI_SZ,
                            reinterpret_cast<const BYTE*>(links.data()),
                            static_cast<DWORD>(links.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  ~LinkedBlankFont() {
    if (key_) {
      if (had_)
        RegSetValueExW(key_, L"Tahoma", 0, REG_MULTI_SZ,
                       reinterpret_cast<const BYTE*>(before_.data()),
                       static_cast<DWORD>(before_.size() * sizeof(wchar_t)));
      else
        RegDeleteValueW(key_, L"Tahoma");
      RegCloseKey(key_);
    }
    DeleteFileW(path_.c_str());
  }
  LinkedBlankFont(const LinkedBlankFont&) = delete;
  LinkedBlankFont& operator=(const LinkedBlankFont&) = delete;
  bool Ready() const { return ready_; }

 private:
  static constexpr const wchar_t* File = L"MorvaneTestBlanks.ttf";
  static constexpr const wchar_t* LinkKey =
      L"Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";
  std::wstring path_;
  HKEY key_ = nullptr;
  bool had_ = false, ready_ = false;
  std::wstring before_;
};

// A character of the code page that the area's font, through the fonts linked to it, draws
// without ink shows a mark where it stands, and the area still reads back the same bytes; one
// that it draws with ink shows as it is.
TEST(BlankFontTest, CharactersWithoutInkInTheLinkedFontShowAMark) {
  const LinkedBlankFont font;
  ASSERT_TRUE(font.Ready());
  Morvane app;
  ASSERT_TRUE(app.Started());
  SetForegroundWindow(app.Main());
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == app.Main(); }));
  HWND upper = app.AreaControl(Area::Encode);
  ClickOn(app.AreaControl(Area::Decode));
  const std::string text = "  \xB0\xA1  \xB0\xA2  ";
  app.Write(Area::Encode, text);
  EXPECT_EQ(app.Read(Area::Encode), text);
  InvalidateRect(upper, nullptr, TRUE);
  const auto cell = [upper](int i) {
    const LRESULT at = SendMessageW(upper, EM_POSFROMCHAR, i, 0);
    const LRESULT after = SendMessageW(upper, EM_POSFROMCHAR, i + 1, 0);
    return RECT{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at)),
                static_cast<short>(LOWORD(after)), static_cast<short>(HIWORD(at)) + 13};
  };
  // GAG: the font's solid block, so the font is the one the area draws with.
  const RECT solid = cell(5);
  ASSERT_GE(solid.right - solid.left, 8);
  EXPECT_TRUE(WaitUntil(
      [&] {
        return InkIn(upper, solid.left, solid.top, solid.right, solid.bottom) >=
               (solid.right - solid.left) * 3;
      },
      std::chrono::seconds(5)))
      << "ink " << InkIn(upper, solid.left, solid.top, solid.right, solid.bottom);
  // GA: the frame and the digits of B0 A1.
  const RECT blank = cell(2);
  ASSERT_GE(blank.right - blank.left, 8);
  EXPECT_TRUE(WaitUntil(
      [&] { return InkIn(upper, blank.left, blank.top, blank.right, blank.bottom) >= 50; },
      std::chrono::seconds(5)))
      << "ink " << InkIn(upper, blank.left, blank.top, blank.right, blank.bottom);
}

}  // namespace
}  // namespace morvane::wintest

#include "win32/Services.h"

#include <shellapi.h>

#include <vector>

#include "codepage/CodePage.h"
#include "commands/MorvaneConfig.h"

namespace morvane {

const std::wstring& ApplicationTitle() {
  static const std::wstring title = [] {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
      const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (n == 0) return std::wstring(L"morvane");
      if (n < path.size()) break;
      path.resize(path.size() * 2);
    }
    std::wstring name(path.data());
    const auto slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const auto dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name;
  }();
  return title;
}

namespace {

void ShowBox(std::string_view text, UINT icon) {
  // No owner: the box is centred on the screen; task-modal, it disables every window of the
  // program while it is up. A box without an owner hands the activation to no one when it
  // closes, so the window that was active gets it back and the keyboard goes on working there.
  HWND active = GetActiveWindow();
  MessageBoxW(nullptr, Widen(text).c_str(), ApplicationTitle().c_str(),
              MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | icon);
  if (active && IsWindow(active) && IsWindowEnabled(active)) SetForegroundWindow(active);
}

}  // namespace

void ShowMessage(std::string_view text) {
  ShowBox(text, 0);
}

void ShowError(std::string_view text) {
  ShowBox(text, MB_ICONSTOP);
}

void OpenAddress(std::string_view address) {
  // The result is deliberately not looked at.
  (void)ShellExecuteA(nullptr, "open", std::string(address).c_str(), nullptr, nullptr,
                      SW_SHOWNORMAL);
}

void OpenHomePage() {
  // The address is the build's fixed setting, checked when the build is configured.
  OpenAddress(config::HomeUrl);
}

std::string ReadAreaText(HWND edit) {
  const int length = GetWindowTextLengthW(edit);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(edit, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return AreaToAnsi(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

std::wstring AreaForm(std::string_view ansi) {
  const std::u16string shown = AnsiToArea(ansi);
  std::wstring text;
  text.reserve(shown.size() + shown.size() / 8);
  for (const char16_t c : shown) {
    if (c == u'\n') text += L'\r';
    text += static_cast<wchar_t>(c);
  }
  return text;
}

bool WriteAreaText(HWND edit, std::string_view ansi) {
  return SetWindowTextW(edit, AreaForm(ansi).c_str()) != FALSE;
}

UINT WindowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpi = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  UINT dpi = 0;
  if (getDpi && window) dpi = getDpi(window);
  if (dpi == 0) {
    HDC screen = GetDC(nullptr);
    dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
  }
  return dpi ? dpi : 96;
}

void Place(HWND control, const RECT& r, UINT dpi) {
  SetWindowPos(control, nullptr, Scale(r.left, dpi), Scale(r.top, dpi),
               Scale(r.right - r.left, dpi), Scale(r.bottom - r.top, dpi),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

HFONT MakeFont(const wchar_t* face, int pixels, UINT dpi, bool bold, bool underline) {
  return CreateFontW(-Scale(pixels, dpi), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace morvane

// What the main window and the About box share: texts between UTF-8 and the system's UTF-16,
// the boxes, the home page, the text areas' form, and sizes and fonts at the window's DPI.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "common/WideText.h"

namespace morvane {

// The application's title: the program's file name without its folder and extension.
const std::wstring& ApplicationTitle();

// Modal for the whole program, centred on the screen, the application's title as caption, one
// OK button; the message box has no icon, the error box the stop icon. Texts are UTF-8.
void ShowMessage(std::string_view text);
void ShowError(std::string_view text);

// Hands a web address to the shell's "open"; whether a browser came up is not reported. The
// address is one of the build's settings, never outside input: "open" starts whatever it names.
void OpenAddress(std::string_view address);
// OpenAddress of the home page.
void OpenHomePage();

// A text area's whole text as code page bytes, each line break as CR LF.
std::string ReadAreaText(HWND edit);
// Replaces a text area's whole text with ansi, shown up to its first zero byte; false when the
// control could not take it (it keeps its text then).
bool WriteAreaText(HWND edit, std::string_view ansi);
// The area form of ansi as an edit control holds it: every line break as CR LF.
std::wstring AreaForm(std::string_view ansi);

// The DPI of the monitor a window is on (96 where the system cannot say).
UINT WindowDpi(HWND window);
// A length of 96-DPI pixels at dpi.
inline int Scale(int pixels, UINT dpi) {
  return MulDiv(pixels, static_cast<int>(dpi), 96);
}
// Moves and sizes a control to r, a rectangle in 96-DPI pixels of its parent's client area.
void Place(HWND control, const RECT& r, UINT dpi);
// A font of the given character height in 96-DPI pixels, at dpi.
HFONT MakeFont(const wchar_t* face, int pixels, UINT dpi, bool bold = false,
               bool underline = false);

}  // namespace morvane

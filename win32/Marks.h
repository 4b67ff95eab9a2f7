// Marks over the characters that the edit control draws as nothing: control characters, DEL,
// the placeholders of bytes that are no character, the code page's user-defined characters, its
// Hangul filler, and any other character of the code page that the area's font draws without ink
// (with the fonts linked to it and the fallback the control's text drawing takes; the space and
// the ideographic space, A1A1, are meant to be blank and get none). The text areas keep and give
// the characters themselves; only their drawing gains a frame around the hexadecimal digits of
// their code page bytes (where the control leaves the character no room, a bar in its place).
#pragma once

#include <windows.h>

namespace morvane {

// True for the characters that get a mark whatever the font.
constexpr bool NeedsMark(wchar_t c) {
  return (c >= 0x01 && c <= 0x1F && c != L'\t' && c != L'\n' && c != L'\r') ||
         (c >= 0x7F && c <= 0x9F) || c == 0x3164 || (c >= 0xE000 && c <= 0xE0BB) ||
         (c >= 0xF780 && c <= 0xF7FF);
}

// The area's text changed: its marks are found again when it is next painted. Each character is
// drawn alone once for each font, to see whether it has ink, when a text first holds it.
void ForgetMarks(HWND area);
// Draws the marks of the area's visible characters over what the control has painted.
void DrawMarks(HWND area);

}  // namespace morvane

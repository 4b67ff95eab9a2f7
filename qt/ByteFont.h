// The byte-box font: the text areas draw each character that would otherwise show as nothing
// (a control character, or the placeholder of a byte the code page has no character for) as a
// small frame around its byte's two hexadecimal digits. Only the drawing changes: the areas hold
// and read back the same characters.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <string_view>

namespace morvane {

// The font's bytes, written at build time by morvane_make_bytefont.
std::string_view ByteFontData();

// The family name of the byte-box font.
QString ByteFontFamily();

// True for exactly the characters the byte-box font draws: C0 controls but tab, line feed and
// carriage return; DEL; the C1 controls U+0080 to U+009F; the placeholders U+F780 to U+F7FF.
constexpr bool IsByteBox(char16_t c) {
  return (c >= 0x01 && c <= 0x1F && c != u'\t' && c != u'\n' && c != u'\r') ||
         (c >= 0x7F && c <= 0x9F) || (c >= 0xF780 && c <= 0xF7FF);
}
bool ContainsByteBoxes(std::u16string_view text);
bool ContainsByteBoxes(const QString& text);

// Registers the byte-box font once, its line metrics made those of text, the font it stands
// in front of, so that a line's height does not change with it. Returns false if the font
// could not be registered (the areas then draw as before).
bool LoadByteFont(const QFont& text);

// text with the byte-box font put first in its families.
QFont WithByteBoxes(const QFont& text);

}  // namespace morvane

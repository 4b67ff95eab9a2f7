// The byte-box font: the text areas draw each character that would otherwise show as nothing
// (a control character, the placeholder of a byte the code page has no character for, a
// user-defined character, the Hangul filler, and any other character of the code page that the
// areas' font draws without ink) as a small frame around the hexadecimal digits of its bytes.
// Only the drawing changes: the areas hold and read back the same characters.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <string_view>

namespace morvane {

// The font's bytes for the characters that always get a box (IsByteBox), written at build time
// by morvane_make_bytefont.
std::string_view ByteFontData();

// The family name of the byte-box font.
QString ByteFontFamily();

// True for exactly the characters that always get a box: C0 controls but tab, line feed and
// carriage return; DEL; the C1 controls U+0080 to U+009F; the Hangul filler U+3164 (A4D4) and
// the code page's user-defined characters U+E000 to U+E0BB (C9A1-C9FE, FEA1-FEFE), which the
// window's fonts draw as nothing, with the four digits of their pair of bytes; the placeholders
// U+F780 to U+F7FF.
constexpr bool IsByteBox(char16_t c) {
  return (c >= 0x01 && c <= 0x1F && c != u'\t' && c != u'\n' && c != u'\r') ||
         (c >= 0x7F && c <= 0x9F) || c == 0x3164 || (c >= 0xE000 && c <= 0xE0BB) ||
         (c >= 0xF780 && c <= 0xF7FF);
}

// True when text holds a character that needs a box in the areas' font, the one last given to
// LoadByteFont (before any, when it holds one that IsByteBox names): beside those, a character
// of the code page that the text layout draws without any ink from that font and the fallbacks
// it takes for it. The space and the ideographic space (A1A1) are meant to be blank and get no
// box, nor do tab and the line breaks, nor a character the code page does not have.
// The byte-box font then has a glyph for every such character of text, and also for those that
// the font draws without ink only as the areas draw it while they show boxes (WithByteBoxes, with
// shaping and full hinting). The characters not seen before in that font are drawn once each
// here, and the byte-box font is made again when one of them needs a box.
bool ContainsByteBoxes(std::u16string_view text);
bool ContainsByteBoxes(const QString& text);

// Registers the byte-box font for the areas' font text (as the areas draw without boxes), its line
// metrics made those of text, so that a line's height does not change with it. Called again with
// the same font it does nothing; with another it makes the byte-box font for that one. Returns
// false if the font could not be registered (the areas then draw as before).
bool LoadByteFont(const QFont& text);

// text with the byte-box font put first in its families.
QFont WithByteBoxes(const QFont& text);

}  // namespace morvane

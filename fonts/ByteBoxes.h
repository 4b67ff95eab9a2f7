// The byte-box font: a glyph for each character that a text area would otherwise show as
// nothing, drawn as a frame around the hexadecimal digits of its bytes in the code page (two for
// a byte, four for a pair of bytes), from the 3 x 5 digit pattern below. The window makes the
// font for the characters it needs: a fixed set, and the characters that its areas' font draws
// without ink.
#pragma once

#include <string>
#include <vector>

namespace morvane::fonts {

// The digits 0 to F, 3 cells wide and 5 high: rows from the top, bit 2 the leftmost column.
extern const unsigned char DigitRows[16][5];

inline constexpr const char* ByteFontFamilyName = "Morvane Bytes";

struct ByteBox {
  char32_t codePoint;
  // The character's code page bytes: one byte below 0x100, else a pair, the first byte high.
  unsigned bytes;
};

// The characters that always get a box, in glyph order: the C0 controls but tab, line feed and
// carriage return; DEL and the C1 controls; the Hangul filler U+3164 (A4D4); the code page's
// user-defined characters U+E000 to U+E0BB (C9A1-C9FE, FEA1-FEFE); the placeholders U+F780 to
// U+F7FF of the bytes 80 to FF that begin no character.
std::vector<ByteBox> FixedByteBoxes();

// The byte-box font with glyph i + 1 for boxes[i]: a font made for more boxes than another, with
// the other's boxes first, draws each of those with the same glyph number.
std::string ByteBoxFont(const std::vector<ByteBox>& boxes);

}  // namespace morvane::fonts

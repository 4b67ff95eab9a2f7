#include "fonts/ByteBoxes.h"

#include "fonts/TrueType.h"

namespace morvane::fonts {

const unsigned char DigitRows[16][5] = {
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {7, 1, 7, 4, 7},  // 2
    {7, 1, 7, 1, 7},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 7, 1, 7},  // 5
    {7, 4, 7, 5, 7},  // 6
    {7, 1, 1, 2, 2},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 7},  // 9
    {2, 5, 7, 5, 5},  // A
    {6, 5, 6, 5, 6},  // B
    {3, 4, 4, 4, 3},  // C
    {6, 5, 5, 5, 6},  // D
    {7, 4, 7, 4, 7},  // E
    {7, 4, 6, 4, 4},  // F
};

namespace {

// The code page layer shows byte b (0x80 to 0xFF) that begins no character as 0xF700 + b.
constexpr char32_t PlaceholderBase = 0xF700;
constexpr char32_t HangulFiller = 0x3164;
constexpr char32_t UserDefinedFirst = 0xE000, UserDefinedLast = 0xE0BB;

// ---- Design grid ----------------------------------------------------------------------------

// 1100 units to the em: at the window's 11-pixel size one cell of the grid is 100 units, one
// pixel, so the frame and the digits fall on whole pixels there.
constexpr int UnitsPerEm = 1100;
constexpr int Cell = 100;
// A glyph of n digits: advance 4n + 5 cells; the frame's outer edge from x 1 to 4n + 4 and
// y -1 to 8 cells, one cell thick.
constexpr int AdvanceOf(int digits) {
  return (4 * digits + 5) * Cell;
}
constexpr int FrameRightOf(int digits) {
  return (4 * digits + 4) * Cell;
}
constexpr int FrameLeft = 1 * Cell;
constexpr int FrameBottom = -1 * Cell, FrameTop = 8 * Cell;
// Digits are 3 x 5 cells, from y 1 to 6, the first at x 3 and every next one 4 cells on.
constexpr int DigitLeft[4] = {3 * Cell, 7 * Cell, 11 * Cell, 15 * Cell};
constexpr int DigitBottom = 1 * Cell;
// Vertical metrics close to the window's fonts; the window adjusts them to the font it uses.
constexpr int Ascender = 1100, Descender = -230, LineGap = 0;

int DigitsOf(unsigned bytes) {
  return bytes > 0xFF ? 4 : 2;
}

std::vector<Contour> BoxOf(unsigned bytes) {
  const int digits = DigitsOf(bytes);
  const int right = FrameRightOf(digits);
  std::vector<Contour> contours;
  contours.push_back(Filled(FrameLeft, FrameBottom, right, FrameTop));
  contours.push_back(Hole(FrameLeft + Cell, FrameBottom + Cell, right - Cell, FrameTop - Cell));
  for (int d = 0; d < digits; ++d) {
    const unsigned nibble = (bytes >> (4 * (digits - 1 - d))) & 15;
    for (int row = 0; row < 5; ++row) {
      const unsigned bits = DigitRows[nibble][row];
      const int y0 = DigitBottom + (4 - row) * Cell;
      // Each run of set cells in a row is one rectangle.
      for (int col = 0; col < 3;) {
        if (!(bits & (4u >> col))) {
          ++col;
          continue;
        }
        int end = col;
        while (end < 3 && (bits & (4u >> end))) ++end;
        contours.push_back(
            Filled(DigitLeft[d] + col * Cell, y0, DigitLeft[d] + end * Cell, y0 + Cell));
        col = end;
      }
    }
  }
  return contours;
}

}  // namespace

std::vector<ByteBox> FixedByteBoxes() {
  std::vector<ByteBox> boxes;
  const auto add = [&boxes](char32_t first, char32_t last) {
    for (char32_t c = first; c <= last; ++c) {
      unsigned bytes = static_cast<unsigned>(c);
      if (c == HangulFiller) {
        bytes = 0xA4D4;
      } else if (c >= UserDefinedFirst && c <= UserDefinedLast) {
        const unsigned i = static_cast<unsigned>(c - UserDefinedFirst);
        bytes = i < 94 ? 0xC9A1 + i : 0xFEA1 + (i - 94);
      } else if (c >= PlaceholderBase) {
        bytes = static_cast<unsigned>(c - PlaceholderBase);
      }
      boxes.push_back({c, bytes});
    }
  };
  add(0x01, 0x08);
  add(0x0B, 0x0C);
  add(0x0E, 0x1F);
  add(0x7F, 0x9F);
  add(HangulFiller, HangulFiller);
  add(UserDefinedFirst, UserDefinedLast);
  add(PlaceholderBase + 0x80, PlaceholderBase + 0xFF);
  return boxes;
}

std::string ByteBoxFont(const std::vector<ByteBox>& boxes) {
  Face face;
  face.family = ByteFontFamilyName;
  face.unitsPerEm = UnitsPerEm;
  face.ascender = Ascender;
  face.descender = Descender;
  face.lineGap = LineGap;
  face.glyphs.reserve(boxes.size());
  for (const ByteBox& box : boxes)
    face.glyphs.push_back({box.codePoint, AdvanceOf(DigitsOf(box.bytes)), BoxOf(box.bytes)});
  return WriteTrueType(face);
}

}  // namespace morvane::fonts

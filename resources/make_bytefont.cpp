// Writes the byte-box font: a TrueType font whose only characters are those a text area could
// otherwise not show (the control characters, the placeholders of bytes the code page has no
// character for, and the code page's characters that the window's fonts draw as nothing: its
// user-defined characters and the Hangul filler). Each is drawn as a frame around the
// hexadecimal digits of its bytes in the code page (two for a byte, four for a pair), taken from
// the 3 x 5 digit pattern below.
//
//   morvane_make_bytefont FONT.ttf SOURCE.cpp
//
// FONT.ttf is the font itself; SOURCE.cpp holds the same bytes as morvane::ByteFontData() for the
// window to load at start-up. The output depends on nothing but this file, so every build
// writes the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// ---- What the font covers -------------------------------------------------------------------

// The code page layer shows byte b (0x80 to 0xFF) that begins no character as 0xF700 + b.
constexpr std::uint32_t PlaceholderBase = 0xF700;

struct Range {
  std::uint16_t first, last;
};

// The code page's Hangul filler (A4D4), and its 188 user-defined characters C9A1-C9FE and
// FEA1-FEFE, which it maps to U+E000-U+E0BB in order.
constexpr std::uint32_t HangulFiller = 0x3164;
constexpr std::uint32_t UserDefinedFirst = 0xE000, UserDefinedLast = 0xE0BB;

// C0 controls but tab, line feed and carriage return; DEL and the C1 controls; the Hangul
// filler; the user-defined characters; the placeholders. In order, as the cmap wants them.
constexpr Range Ranges[] = {
    {0x0001, 0x0008},
    {0x000B, 0x000C},
    {0x000E, 0x001F},
    {0x007F, 0x009F},
    {HangulFiller, HangulFiller},
    {UserDefinedFirst, UserDefinedLast},
    {PlaceholderBase + 0x80, PlaceholderBase + 0xFF},
};

// The code page bytes a character stands for: one byte (below 0x100) or a pair (above).
unsigned BytesOf(std::uint32_t codePoint) {
  if (codePoint == HangulFiller) return 0xA4D4;
  if (codePoint >= UserDefinedFirst && codePoint <= UserDefinedLast) {
    const unsigned i = codePoint - UserDefinedFirst;
    return i < 94 ? 0xC9A1 + i : 0xFEA1 + (i - 94);
  }
  return codePoint >= PlaceholderBase ? codePoint - PlaceholderBase : codePoint;
}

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
constexpr int Advance = AdvanceOf(2), WideAdvance = AdvanceOf(4);
constexpr int FrameLeft = 1 * Cell, FrameRight = FrameRightOf(2), WideFrameRight = FrameRightOf(4);
constexpr int FrameBottom = -1 * Cell, FrameTop = 8 * Cell;
// Digits are 3 x 5 cells, from y 1 to 6, the first at x 3 and every next one 4 cells on.
constexpr int DigitLeft[4] = {3 * Cell, 7 * Cell, 11 * Cell, 15 * Cell};
constexpr int DigitBottom = 1 * Cell;
// Vertical metrics close to the window's fonts; the window adjusts them to the font it uses.
constexpr int Ascender = 1100, Descender = -230, LineGap = 0;

// Rows from the top, bit 2 the leftmost column.
constexpr unsigned char Digits[16][5] = {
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

// ---- Outlines -------------------------------------------------------------------------------

struct Point {
  int x, y;
};
using Contour = std::vector<Point>;

// A filled rectangle: clockwise, as TrueType's outer contours run.
Contour Filled(int x0, int y0, int x1, int y1) {
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}
// A hole: counter-clockwise.
Contour Hole(int x0, int y0, int x1, int y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The number of hexadecimal digits the glyph of bytes shows.
int DigitsOf(unsigned bytes) {
  return bytes > 0xFF ? 4 : 2;
}

std::vector<Contour> GlyphOf(unsigned bytes) {
  const int digits = DigitsOf(bytes);
  const int right = FrameRightOf(digits);
  std::vector<Contour> contours;
  contours.push_back(Filled(FrameLeft, FrameBottom, right, FrameTop));
  contours.push_back(Hole(FrameLeft + Cell, FrameBottom + Cell, right - Cell, FrameTop - Cell));
  unsigned nibbles[4] = {};
  for (int d = 0; d < digits; ++d) nibbles[d] = (bytes >> (4 * (digits - 1 - d))) & 15;
  for (int d = 0; d < digits; ++d) {
    for (int row = 0; row < 5; ++row) {
      const unsigned bits = Digits[nibbles[d]][row];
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

// ---- Writing the tables ---------------------------------------------------------------------

class Bytes {
 public:
  void U8(unsigned v) { data.push_back(static_cast<char>(v & 0xFF)); }
  void U16(unsigned v) {
    U8(v >> 8);
    U8(v);
  }
  void S16(int v) { U16(static_cast<unsigned>(v) & 0xFFFF); }
  void U32(std::uint32_t v) {
    U16(v >> 16);
    U16(v & 0xFFFF);
  }
  void Tag(const char* t) {
    for (int i = 0; i < 4; ++i) U8(static_cast<unsigned char>(t[i]));
  }
  void Pad4() {
    while (data.size() % 4) U8(0);
  }
  void Append(const Bytes& other) { data += other.data; }
  std::size_t Size() const { return data.size(); }
  void PutU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  }
  std::string data;
};

std::uint32_t Checksum(const std::string& d) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < d.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k)
      word = (word << 8) | (i + k < d.size() ? static_cast<unsigned char>(d[i + k]) : 0u);
    sum += word;
  }
  return sum;
}

struct Box {
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

Box BoundsOf(const std::vector<Contour>& contours) {
  Box b{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
  for (const Contour& c : contours) {
    for (const Point& p : c) {
      b.xMin = std::min(b.xMin, p.x);
      b.yMin = std::min(b.yMin, p.y);
      b.xMax = std::max(b.xMax, p.x);
      b.yMax = std::max(b.yMax, p.y);
    }
  }
  return b;
}

Bytes SimpleGlyph(const std::vector<Contour>& contours) {
  Bytes g;
  const Box b = BoundsOf(contours);
  g.S16(static_cast<int>(contours.size()));
  g.S16(b.xMin);
  g.S16(b.yMin);
  g.S16(b.xMax);
  g.S16(b.yMax);
  int end = -1;
  for (const Contour& c : contours) {
    end += static_cast<int>(c.size());
    g.U16(static_cast<unsigned>(end));
  }
  g.U16(0);  // no instructions
  for (const Contour& c : contours)
    for (std::size_t i = 0; i < c.size(); ++i) g.U8(0x01);  // on the curve, 16-bit deltas
  Point last{0, 0};
  for (const Contour& c : contours)
    for (const Point& p : c) {
      g.S16(p.x - last.x);
      last.x = p.x;
    }
  for (const Contour& c : contours)
    for (const Point& p : c) {
      g.S16(p.y - last.y);
      last.y = p.y;
    }
  return g;
}

void NameRecord(Bytes& records, Bytes& strings, unsigned id, const std::string& ascii) {
  records.U16(3);       // Windows
  records.U16(1);       // Unicode BMP
  records.U16(0x0409);  // English
  records.U16(id);
  records.U16(static_cast<unsigned>(2 * ascii.size()));
  records.U16(static_cast<unsigned>(strings.Size()));
  for (char ch : ascii) strings.U16(static_cast<unsigned char>(ch));
}

std::string BuildFont() {
  // Glyph 0 is the empty .notdef; then one glyph per covered character, in range order.
  std::vector<std::uint32_t> chars;
  for (const Range& r : Ranges)
    for (std::uint32_t c = r.first; c <= r.last; ++c) chars.push_back(c);
  const unsigned numGlyphs = static_cast<unsigned>(chars.size() + 1);

  Bytes glyf, loca;
  std::size_t maxPoints = 0, maxContours = 0;
  Box all{0, FrameBottom, WideAdvance, FrameTop};
  loca.U32(0);  // .notdef has no outline: it starts and ends at 0
  loca.U32(0);
  for (std::uint32_t c : chars) {
    const std::vector<Contour> contours = GlyphOf(BytesOf(c));
    std::size_t points = 0;
    for (const Contour& k : contours) points += k.size();
    maxPoints = std::max(maxPoints, points);
    maxContours = std::max(maxContours, contours.size());
    glyf.Append(SimpleGlyph(contours));
    glyf.Pad4();
    loca.U32(static_cast<std::uint32_t>(glyf.Size()));
  }

  Bytes head;
  head.U32(0x00010000);
  head.U32(0x00010000);  // font revision 1.0
  head.U32(0);           // checksum adjustment, set below
  head.U32(0x5F0F3CF5);
  head.U16(0x000B);  // baseline and left side bearing at 0, integer scaling
  head.U16(UnitsPerEm);
  for (int i = 0; i < 4; ++i) head.U32(0);  // created, modified
  head.S16(all.xMin);
  head.S16(all.yMin);
  head.S16(all.xMax);
  head.S16(all.yMax);
  head.U16(0);  // regular
  head.U16(8);  // smallest readable size in pixels
  head.S16(2);
  head.S16(1);  // long loca offsets
  head.S16(0);

  Bytes hhea;
  hhea.U32(0x00010000);
  hhea.S16(Ascender);
  hhea.S16(Descender);
  hhea.S16(LineGap);
  hhea.U16(WideAdvance);
  hhea.S16(0);  // min left side bearing (.notdef)
  hhea.S16(Advance - FrameRight);
  hhea.S16(WideFrameRight);
  hhea.S16(1);  // caret upright
  hhea.S16(0);
  hhea.S16(0);
  for (int i = 0; i < 4; ++i) hhea.S16(0);
  hhea.S16(0);
  hhea.U16(numGlyphs);

  Bytes hmtx;
  hmtx.U16(Advance);
  hmtx.S16(0);
  for (std::uint32_t c : chars) {
    hmtx.U16(AdvanceOf(DigitsOf(BytesOf(c))));
    hmtx.S16(FrameLeft);
  }

  Bytes maxp;
  maxp.U32(0x00010000);
  maxp.U16(numGlyphs);
  maxp.U16(static_cast<unsigned>(maxPoints));
  maxp.U16(static_cast<unsigned>(maxContours));
  maxp.U16(0);
  maxp.U16(0);
  maxp.U16(2);  // zones
  for (int i = 0; i < 9; ++i) maxp.U16(0);

  // cmap: one format 4 subtable, a segment per range with a constant glyph delta.
  Bytes sub;
  const unsigned segments = static_cast<unsigned>(std::size(Ranges) + 1);
  unsigned searchRange = 2, entrySelector = 0;
  while (searchRange * 2 <= segments * 2) {
    searchRange *= 2;
    ++entrySelector;
  }
  sub.U16(4);
  sub.U16(16 + 8 * segments);
  sub.U16(0);
  sub.U16(segments * 2);
  sub.U16(searchRange);
  sub.U16(entrySelector);
  sub.U16(segments * 2 - searchRange);
  for (const Range& r : Ranges) sub.U16(r.last);
  sub.U16(0xFFFF);
  sub.U16(0);  // reserved pad
  for (const Range& r : Ranges) sub.U16(r.first);
  sub.U16(0xFFFF);
  unsigned glyph = 1;
  for (const Range& r : Ranges) {
    sub.U16((glyph - r.first) & 0xFFFF);
    glyph += r.last - r.first + 1u;
  }
  sub.U16(1);
  for (unsigned i = 0; i < segments; ++i) sub.U16(0);
  Bytes cmap;
  cmap.U16(0);
  cmap.U16(1);
  cmap.U16(3);
  cmap.U16(1);
  cmap.U32(12);
  cmap.Append(sub);

  Bytes os2;
  os2.U16(4);
  os2.S16(Advance);
  os2.U16(400);  // normal weight
  os2.U16(5);    // normal width
  os2.U16(0);    // installable
  os2.S16(650);  // subscript
  os2.S16(700);
  os2.S16(0);
  os2.S16(140);
  os2.S16(650);  // superscript
  os2.S16(700);
  os2.S16(0);
  os2.S16(480);
  os2.S16(Cell);  // strikeout
  os2.S16(4 * Cell);
  os2.S16(0);
  for (int i = 0; i < 10; ++i) os2.U8(0);  // PANOSE: any
  os2.U32(0x00000003);                     // Basic Latin, Latin-1 Supplement
  os2.U32(0x10000000);                     // Private Use Area
  os2.U32(0);
  os2.U32(0);
  os2.Tag("MRVN");
  os2.U16(0x00C0);  // regular, use the typographic metrics
  os2.U16(chars.front());
  os2.U16(chars.back());
  os2.S16(Ascender);
  os2.S16(Descender);
  os2.S16(LineGap);
  os2.U16(Ascender);
  os2.U16(-Descender);
  os2.U32(1);  // code page 1252
  os2.U32(0);
  os2.S16(6 * Cell);  // x height
  os2.S16(6 * Cell);  // cap height
  os2.U16(0);
  os2.U16(0x20);
  os2.U16(1);

  Bytes name, strings;
  const std::string family = "Morvane Bytes";
  const std::pair<unsigned, std::string> names[] = {{1, family},          {2, "Regular"},
                                                    {3, family + " 1.0"}, {4, family},
                                                    {5, "Version 1.0"},   {6, "MorvaneBytes"}};
  Bytes records;
  for (const auto& [id, text] : names) NameRecord(records, strings, id, text);
  name.U16(0);
  name.U16(static_cast<unsigned>(std::size(names)));
  name.U16(static_cast<unsigned>(6 + records.Size()));
  name.Append(records);
  name.Append(strings);

  Bytes post;
  post.U32(0x00030000);
  post.U32(0);
  post.S16(-2 * Cell);
  post.S16(Cell);
  post.U32(0);
  for (int i = 0; i < 4; ++i) post.U32(0);

  // Tables in tag order.
  const std::pair<const char*, Bytes*> tables[] = {
      {"OS/2", &os2},  {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
      {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"name", &name}, {"post", &post}};
  const unsigned numTables = static_cast<unsigned>(std::size(tables));
  unsigned tableSearch = 1, tableSelector = 0;
  while (tableSearch * 2 <= numTables) {
    tableSearch *= 2;
    ++tableSelector;
  }
  Bytes font;
  font.U32(0x00010000);
  font.U16(numTables);
  font.U16(tableSearch * 16);
  font.U16(tableSelector);
  font.U16(numTables * 16 - tableSearch * 16);
  std::size_t offset = 12 + 16 * numTables;
  std::size_t headOffset = 0;
  for (const auto& [tag, table] : tables) {
    font.Tag(tag);
    font.U32(Checksum(table->data));
    font.U32(static_cast<std::uint32_t>(offset));
    font.U32(static_cast<std::uint32_t>(table->Size()));
    if (std::string(tag) == "head") headOffset = offset;
    offset += (table->Size() + 3) / 4 * 4;
  }
  for (const auto& [tag, table] : tables) {
    font.Append(*table);
    font.Pad4();
  }
  font.PutU32(headOffset + 8, 0xB1B0AFBAu - Checksum(font.data));
  return font.data;
}

bool WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  out.close();
  return static_cast<bool>(out);
}

std::string AsSource(const std::string& font) {
  std::string s =
      "// Written by morvane_make_bytefont; do not edit.\n"
      "#include <cstddef>\n#include <string_view>\n\n"
      "namespace morvane {\nnamespace {\nconst unsigned char Data[] = {";
  char number[8];
  for (std::size_t i = 0; i < font.size(); ++i) {
    if (i % 16 == 0) s += "\n   ";
    std::snprintf(number, sizeof number, " %u,", static_cast<unsigned char>(font[i]));
    s += number;
  }
  s += "\n};\n}  // namespace\n\n"
       "std::string_view ByteFontData() {\n"
       "  return {reinterpret_cast<const char*>(Data), sizeof Data};\n}\n\n"
       "}  // namespace morvane\n";
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: morvane_make_bytefont FONT.ttf SOURCE.cpp\n";
    return 64;
  }
  const std::string font = BuildFont();
  if (!WriteFile(argv[1], font) || !WriteFile(argv[2], AsSource(font))) {
    std::cerr << "morvane_make_bytefont: cannot write the output\n";
    return 74;
  }
  return 0;
}

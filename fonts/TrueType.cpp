/*
 * Turns a Face into the bytes of a TrueType file, held in a string. WriteTrueType first walks the
 * glyphs once, filling glyf and loca and gathering bounds, bearings and point counts; head, hhea,
 * hmtx and maxp are then written from those totals, so they must come after that walk. The code
 * points are sorted into runs, from which both cmap subtables are built. Last come the table
 * directory, the tables in the same order, and a checksum over the whole file that is patched into
 * head.
 */
#include "fonts/TrueType.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace morvane::fonts {

// Goes up the left side first, which is clockwise with y pointing up. This needs x0 < x1 and y0 <
// y1: swapping one pair reverses the direction and so turns the fill into a hole.
Contour Filled(int x0, int y0, int x1, int y1) {
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

// The same corners as Filled in the opposite order, along the bottom first, so the outline runs
// counter-clockwise.
Contour Hole(int x0, int y0, int x1, int y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

namespace {

// A growing buffer whose wider writers put the high byte first, the byte order of every number in
// a TrueType file.
class Bytes {
 public:
  void U8(unsigned v) { data.push_back(static_cast<char>(v & 0xFF)); }
  void U16(unsigned v) {
    U8(v >> 8);
    U8(v);
  }
  // Negative values go out as two's complement: -100 is written as FF 9C.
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
  // Overwrites four bytes that are already there and never grows the buffer, so at + 4 must not
  // exceed Size().
  void PutU32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
  }
  std::string data;
};

// Adds the data as big-endian 32-bit words, modulo 2^32. A short tail counts as if zeros followed
// it, so padding a table does not change its sum: 01 02 03 04 05 gives 01020304 + 05000000 =
// 06020304.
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
  // Tells a box without points from one around the origin; both have four zero bounds.
  bool empty = true;
  void Add(const Point& p) {
    if (empty) {
      xMin = xMax = p.x;
      yMin = yMax = p.y;
      empty = false;
      return;
    }
    xMin = std::min(xMin, p.x);
    yMin = std::min(yMin, p.y);
    xMax = std::max(xMax, p.x);
    yMax = std::max(yMax, p.y);
  }
  void Add(const Box& b) {
    // Without this, the zeros of a glyph that draws nothing would pull the total bounds to the
    // origin.
    if (b.empty) return;
    Add(Point{b.xMin, b.yMin});
    Add(Point{b.xMax, b.yMax});
  }
};

Box BoundsOf(const std::vector<Contour>& contours) {
  Box b;
  for (const Contour& c : contours)
    for (const Point& p : c) b.Add(p);
  return b;
}

// A glyph with outlines; one without any has no entry in glyf at all.
Bytes SimpleGlyph(const std::vector<Contour>& contours) {
  Bytes g;
  if (contours.empty()) return g;
  const Box b = BoundsOf(contours);
  g.S16(static_cast<int>(contours.size()));
  g.S16(b.xMin);
  g.S16(b.yMin);
  g.S16(b.xMax);
  g.S16(b.yMax);
  // The format stores the index of each contour's last point, counted through the whole glyph,
  // hence the start at -1: two rectangles give 3 and 7.
  int end = -1;
  for (const Contour& c : contours) {
    end += static_cast<int>(c.size());
    g.U16(static_cast<unsigned>(end));
  }
  g.U16(0);  // no instructions
  for (const Contour& c : contours)
    for (std::size_t i = 0; i < c.size(); ++i) g.U8(0x01);  // on the curve, 16-bit deltas
  // Each coordinate is stored as the difference from the previous point, all x before all y, and
  // last carries over from one contour to the next. Filled(100, -100, 1200, 800) gives x
  // differences 100, 0, 1100, 0; a following contour that starts at x 200 begins with -1000.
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

// Adds one record and its text. The text is stored as 16-bit units, so the length is twice the
// character count, and widening byte by byte is right for ASCII only.
void NameRecord(Bytes& records, Bytes& strings, unsigned id, const std::string& ascii) {
  records.U16(3);       // Windows
  records.U16(1);       // Unicode BMP
  records.U16(0x0409);  // English
  records.U16(id);
  records.U16(static_cast<unsigned>(2 * ascii.size()));
  // The text's offset within strings, so it has to be read before the loop below appends the text.
  records.U16(static_cast<unsigned>(strings.Size()));
  for (char ch : ascii) strings.U16(static_cast<unsigned char>(ch));
}

// A run of consecutive code points mapped to consecutive glyphs.
struct Run {
  std::uint32_t first, last, glyph;
};

// Numbers glyphs from 1, since 0 is .notdef, and sorts by code point because cmap needs ascending
// ranges. Code points 41, 42 and 44 (hexadecimal) as glyphs 1, 2 and 3 give the runs 41-42 from
// glyph 1 and 44-44 from glyph 3.
std::vector<Run> RunsOf(const std::vector<Glyph>& glyphs) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> map;  // code point, glyph
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    map.emplace_back(static_cast<std::uint32_t>(glyphs[i].codePoint),
                     static_cast<std::uint32_t>(i + 1));
  std::sort(map.begin(), map.end());
  std::vector<Run> runs;
  for (const auto& [c, g] : map) {
    // Both the code point and the glyph must go on by one; neighbouring characters whose glyphs
    // are out of step start a new run, as a run stores only its first glyph.
    if (!runs.empty() && runs.back().last + 1 == c &&
        runs.back().glyph + (c - runs.back().first) == g) {
      runs.back().last = c;
      continue;
    }
    runs.push_back({c, c, g});
  }
  return runs;
}

// Format 4: a segment per run with a constant glyph delta, and the closing segment at FFFF.
// Empty when a code point lies beyond FFFE or the table would pass its 16-bit length.
Bytes Format4(const std::vector<Run>& runs) {
  Bytes sub;
  for (const Run& r : runs)
    if (r.last >= 0xFFFF) return sub;
  const std::size_t segments = runs.size() + 1;
  // 16 fixed bytes and 8 for each segment: 8189 segments take 65528 bytes and fit, 8190 would take
  // 65536.
  if (16 + 8 * segments > 0xFFFF) return sub;
  const auto count = static_cast<unsigned>(segments);
  // Binary search hints: searchRange is twice the largest power of two not above the segment
  // count. Five segments give 8, selector 2 and a remainder of 10 - 8 = 2.
  unsigned searchRange = 2, entrySelector = 0;
  while (searchRange * 2 <= count * 2) {
    searchRange *= 2;
    ++entrySelector;
  }
  sub.U16(4);
  sub.U16(16 + 8 * count);
  sub.U16(0);
  sub.U16(count * 2);
  sub.U16(searchRange);
  sub.U16(entrySelector);
  sub.U16(count * 2 - searchRange);
  for (const Run& r : runs) sub.U16(r.last);
  sub.U16(0xFFFF);
  sub.U16(0);  // reserved pad
  for (const Run& r : runs) sub.U16(r.first);
  sub.U16(0xFFFF);
  // Readers add this delta to the code point modulo 65536. For a run from 41 at glyph 1 it is
  // FFC0, and 42 + FFC0 wraps to glyph 2.
  for (const Run& r : runs) sub.U16((r.glyph - r.first) & 0xFFFF);
  // FFFF + 1 wraps to 0, so the closing segment maps to .notdef.
  sub.U16(1);
  // A zero range offset tells the reader to use the delta alone.
  for (unsigned i = 0; i < count; ++i) sub.U16(0);
  return sub;
}

// Format 12: a group per run.
Bytes Format12(const std::vector<Run>& runs) {
  Bytes sub;
  sub.U16(12);
  sub.U16(0);
  sub.U32(static_cast<std::uint32_t>(16 + 12 * runs.size()));
  sub.U32(0);
  sub.U32(static_cast<std::uint32_t>(runs.size()));
  for (const Run& r : runs) {
    sub.U32(r.first);
    sub.U32(r.last);
    sub.U32(r.glyph);
  }
  return sub;
}

}  // namespace

std::string WriteTrueType(const Face& face) {
  const unsigned numGlyphs = static_cast<unsigned>(face.glyphs.size() + 1);
  const int notdefAdvance = face.glyphs.empty() ? face.unitsPerEm / 2 : face.glyphs[0].advance;

  Bytes glyf, loca;
  std::size_t maxPoints = 0, maxContours = 0;
  Box all;
  int maxAdvance = notdefAdvance, minLeft = 0, minRight = 0, maxExtent = 0;
  bool anyOutline = false;
  loca.U32(0);  // .notdef has no outline: it starts and ends at 0
  // Also the start of glyph 1. The loop adds the end of each glyph, which makes numGlyphs + 1
  // offsets in all.
  loca.U32(0);
  std::vector<int> leftBearings;
  for (const Glyph& glyph : face.glyphs) {
    std::size_t points = 0;
    for (const Contour& k : glyph.contours) points += k.size();
    maxPoints = std::max(maxPoints, points);
    maxContours = std::max(maxContours, glyph.contours.size());
    const Box b = BoundsOf(glyph.contours);
    all.Add(b);
    maxAdvance = std::max(maxAdvance, glyph.advance);
    leftBearings.push_back(b.empty ? 0 : b.xMin);
    if (!b.empty) {
      // The first glyph with an outline sets the extremes; starting from the zeros above would
      // keep a positive smallest bearing from ever being recorded.
      if (!anyOutline) {
        minLeft = b.xMin;
        minRight = glyph.advance - b.xMax;
        maxExtent = b.xMax;
        anyOutline = true;
      }
      minLeft = std::min(minLeft, b.xMin);
      minRight = std::min(minRight, glyph.advance - b.xMax);
      maxExtent = std::max(maxExtent, b.xMax);
    }
    glyf.Append(SimpleGlyph(glyph.contours));
    glyf.Pad4();
    // A glyph without contours adds nothing to glyf, so its start and end are equal, which is how
    // the format marks an empty glyph.
    loca.U32(static_cast<std::uint32_t>(glyf.Size()));
  }
  if (glyf.Size() == 0) glyf.U32(0);  // a glyf table of no length is not read by every reader

  Bytes head;
  head.U32(0x00010000);
  head.U32(0x00010000);  // font revision 1.0
  head.U32(0);           // checksum adjustment, set below
  head.U32(0x5F0F3CF5);
  head.U16(0x000B);  // baseline and left side bearing at 0, integer scaling
  head.U16(static_cast<unsigned>(face.unitsPerEm));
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
  hhea.S16(face.ascender);
  hhea.S16(face.descender);
  hhea.S16(face.lineGap);
  hhea.U16(static_cast<unsigned>(maxAdvance));
  hhea.S16(minLeft);
  hhea.S16(minRight);
  hhea.S16(maxExtent);
  hhea.S16(1);  // caret upright
  hhea.S16(0);
  hhea.S16(0);
  for (int i = 0; i < 4; ++i) hhea.S16(0);
  hhea.S16(0);
  // The number of advance and bearing pairs in hmtx, which must hold one for .notdef and one for
  // each glyph.
  hhea.U16(numGlyphs);

  Bytes hmtx;
  hmtx.U16(static_cast<unsigned>(notdefAdvance));
  hmtx.S16(0);
  for (std::size_t i = 0; i < face.glyphs.size(); ++i) {
    hmtx.U16(static_cast<unsigned>(face.glyphs[i].advance));
    hmtx.S16(leftBearings[i]);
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

  const std::vector<Run> runs = RunsOf(face.glyphs);
  const Bytes format4 = Format4(runs);
  const Bytes format12 = Format12(runs);
  Bytes cmap;
  const unsigned subtables = format4.Size() ? 2 : 1;
  cmap.U16(0);
  cmap.U16(subtables);
  // Offsets count from the start of cmap: 4 bytes of header and 8 for each record. With two
  // subtables, format 4 starts at 20 and format 12 directly behind it, so the appends below must
  // keep this order.
  std::uint32_t at = 4 + 8 * subtables;
  if (format4.Size()) {
    cmap.U16(3);
    cmap.U16(1);  // Unicode BMP
    cmap.U32(at);
    at += static_cast<std::uint32_t>(format4.Size());
  }
  cmap.U16(3);
  cmap.U16(10);  // Unicode, all planes
  cmap.U32(at);
  cmap.Append(format4);
  cmap.Append(format12);

  std::uint32_t firstChar = 0xFFFF, lastChar = 0;
  for (const Glyph& g : face.glyphs) {
    firstChar = std::min<std::uint32_t>(firstChar, static_cast<std::uint32_t>(g.codePoint));
    lastChar = std::max<std::uint32_t>(lastChar, static_cast<std::uint32_t>(g.codePoint));
  }
  if (face.glyphs.empty()) firstChar = lastChar = 0x20;
  const int em = face.unitsPerEm;
  Bytes os2;
  os2.U16(4);
  os2.S16(notdefAdvance);
  os2.U16(400);            // normal weight
  os2.U16(5);              // normal width
  os2.U16(0);              // installable
  // Multiplying first keeps the integer division from losing the fraction: an em of 1100 gives
  // 650.
  os2.S16(em * 65 / 110);  // subscript
  os2.S16(em * 70 / 110);
  os2.S16(0);
  os2.S16(em * 14 / 110);
  os2.S16(em * 65 / 110);  // superscript
  os2.S16(em * 70 / 110);
  os2.S16(0);
  os2.S16(em * 48 / 110);
  os2.S16(em / 11);  // strikeout
  os2.S16(em * 4 / 11);
  os2.S16(0);
  for (int i = 0; i < 10; ++i) os2.U8(0);  // PANOSE: any
  os2.U32(0x00000003);                     // Basic Latin, Latin-1 Supplement
  os2.U32(0x10000000);                     // Private Use Area
  os2.U32(0);
  os2.U32(0);
  os2.Tag("MRVN");
  os2.U16(0x00C0);  // regular, use the typographic metrics
  os2.U16(std::min<std::uint32_t>(firstChar, 0xFFFF));
  // The field has 16 bits, so a higher code point is held at FFFF; 1F600 would otherwise be cut to
  // F600.
  os2.U16(std::min<std::uint32_t>(lastChar, 0xFFFF));
  os2.S16(face.ascender);
  os2.S16(face.descender);
  os2.S16(face.lineGap);
  os2.U16(static_cast<unsigned>(face.ascender));
  // This field counts downwards as a positive number, so a descender of -230 becomes 230.
  os2.U16(static_cast<unsigned>(-face.descender));
  os2.U32(1);  // code page 1252
  os2.U32(0);
  os2.S16(em * 6 / 11);  // x height
  os2.S16(em * 6 / 11);  // cap height
  os2.U16(0);
  os2.U16(0x20);
  os2.U16(1);

  Bytes name, strings;
  std::string postscript;
  for (char ch : face.family)
    if (ch != ' ') postscript += ch;
  const std::pair<unsigned, std::string> names[] = {{1, face.family},          {2, "Regular"},
                                                    {3, face.family + " 1.0"}, {4, face.family},
                                                    {5, "Version 1.0"},        {6, postscript}};
  Bytes records;
  for (const auto& [id, text] : names) NameRecord(records, strings, id, text);
  name.U16(0);
  name.U16(static_cast<unsigned>(std::size(names)));
  // Where the strings begin: 6 bytes of header and six records of 12 bytes, so 78.
  name.U16(static_cast<unsigned>(6 + records.Size()));
  name.Append(records);
  name.Append(strings);

  Bytes post;
  post.U32(0x00030000);
  post.U32(0);
  post.S16(-em * 2 / 11);
  post.S16(em / 11);
  post.U32(0);
  for (int i = 0; i < 4; ++i) post.U32(0);

  // Tables in tag order.
  const std::pair<const char*, Bytes*> tables[] = {
      {"OS/2", &os2},  {"cmap", &cmap}, {"glyf", &glyf}, {"head", &head}, {"hhea", &hhea},
      {"hmtx", &hmtx}, {"loca", &loca}, {"maxp", &maxp}, {"name", &name}, {"post", &post}};
  const unsigned numTables = static_cast<unsigned>(std::size(tables));
  // The same search hints for the directory: ten tables give a power of 8 and selector 3, written
  // as 128, 3 and 32.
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
  // Offsets are worked out before any table is written, so the second loop must follow the same
  // order and padding. The directory's 172 bytes are a multiple of 4, so every table starts
  // aligned.
  std::size_t offset = 12 + 16 * numTables;
  std::size_t headOffset = 0;
  for (const auto& [tag, table] : tables) {
    font.Tag(tag);
    // The sum for head is taken while its adjustment field is still zero, as the format requires.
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
  // The adjustment sits 8 bytes into head and is zero while the file is summed. Since it is
  // aligned to a whole word, storing the difference makes the finished file sum to B1B0AFBA.
  font.PutU32(headOffset + 8, 0xB1B0AFBAu - Checksum(font.data));
  return font.data;
}

}  // namespace morvane::fonts

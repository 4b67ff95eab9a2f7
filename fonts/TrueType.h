// Writes TrueType fonts whose glyphs are outlines of straight lines: the window's byte-box font,
// and the small fonts that tests make for themselves. The output depends on nothing but the face
// it is given, so the same face always gives the same bytes.
#pragma once

#include <string>
#include <vector>

namespace morvane::fonts {

struct Point {
  int x, y;
};
// One closed outline: one that runs clockwise fills, one that runs counter-clockwise cuts a hole
// into the one around it.
using Contour = std::vector<Point>;

// A rectangle from x0, y0 to x1, y1 in font units, filled or cut out.
Contour Filled(int x0, int y0, int x1, int y1);
Contour Hole(int x0, int y0, int x1, int y1);

struct Glyph {
  char32_t codePoint = 0;
  int advance = 0;
  // No contour: the character has its advance and draws nothing.
  std::vector<Contour> contours;
};

struct Face {
  std::string family;
  int unitsPerEm = 1000;
  int ascender = 800, descender = -200, lineGap = 0;
  // Glyph 1 onwards in this order, each code point at most once; glyph 0 is an empty .notdef
  // as wide as the first glyph.
  std::vector<Glyph> glyphs;
};

// The font file: the tables head, hhea, maxp, OS/2, hmtx, cmap (format 4 for the Basic
// Multilingual Plane where it fits, and format 12 for every code point), loca, glyf, name, post.
std::string WriteTrueType(const Face& face);

}  // namespace morvane::fonts

/*
 * Builds in memory a TrueType font whose glyphs are either solid blocks or empty outlines that
 * still advance.
 */
#include "tests/support/TestFonts.h"

#include "fonts/TrueType.h"

namespace morvane::testing {

std::string BlankTestFont() {
  fonts::Face face;
  face.family = BlankTestFamily;
  face.unitsPerEm = 1000;
  face.ascender = 800;
  face.descender = -200;
  for (const char16_t c : BlankTestSolids) {
    const int advance = c > 0xFF ? 1000 : 600;
    // R advances 600 units, so its block gets 50 and 550.
    face.glyphs.push_back({c, advance, {fonts::Filled(50, 0, advance - 50, 700)}});
  }
  for (const char16_t c : BlankTestBlanks) face.glyphs.push_back({c, c > 0xFF ? 1000 : 600, {}});
  return fonts::WriteTrueType(face);
}

}  // namespace morvane::testing

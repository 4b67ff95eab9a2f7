// A small font that tests register to give a text area characters that draw no ink: in it, some
// characters have an advance and no outline at all, and others are solid blocks.
#pragma once

#include <string>

namespace morvane::testing {

inline constexpr const char* BlankTestFamily = "Morvane Test Blanks";
// Drawn as nothing: the Hangul syllable GA (B0A1) and the letter Q.
inline constexpr char16_t BlankTestBlanks[] = {u'\uAC00', u'Q'};
// Solid blocks: the Hangul syllable GAG (B0A2) and the letter R.
inline constexpr char16_t BlankTestSolids[] = {u'\uAC01', u'R'};

// The font file, 1000 units to the em, ascender 800, descender 200.
std::string BlankTestFont();

}  // namespace morvane::testing

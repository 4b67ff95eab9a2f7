// The code page's tables, written at build time, against the platform's conversion that they
// were written from, entry by entry: every byte, every byte pair and every UTF-16 unit. In a
// cross build the tables come from the build machine and the conversion is the target's own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "codepage/CodePage.h"
#include "codepage/CodePageDetail.h"
#include "codepage/CodePagePlatform.h"
#include "codepage/CodePageTables.h"

namespace morvane {
namespace {

std::string Hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// Both sides would agree on empty tables too, if the platform lacked the code page: the counts of
// characters say that it has it.
TEST(CodePageTables, EveryByteAndPairDecodesAsThePlatformDecodesIt) {
  int differing = 0, singles = 0, pairs = 0;
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    char16_t platform = 0;
    const bool single = platform::DecodeAnsiChar(&byte, 1, platform);
    const std::int32_t expected = single ? platform : -1;
    singles += single;
    if (detail::kAnsiSingle[b] != expected && ++differing <= 20)
      ADD_FAILURE() << "byte " << Hex(b) << ": table " << detail::kAnsiSingle[b] << ", platform "
                    << expected;
    char16_t decoded = 0;
    EXPECT_EQ(DecodeAnsi(&byte, 1, decoded), single ? 1u : 0u) << Hex(b);
    if (single) {
      EXPECT_EQ(decoded, platform) << Hex(b);
      continue;
    }
    for (unsigned t = 0; t < 256; ++t) {
      const unsigned char pair[2] = {byte, static_cast<unsigned char>(t)};
      char16_t c = 0;
      const unsigned expectedPair = platform::DecodeAnsiChar(pair, 2, c) ? c : detail::kNoPair;
      const unsigned index = b << 8 | t;
      pairs += expectedPair != detail::kNoPair;
      if (detail::kAnsiPair[index] != expectedPair && ++differing <= 20)
        ADD_FAILURE() << "pair " << Hex(index) << ": table " << Hex(detail::kAnsiPair[index])
                      << ", platform " << Hex(expectedPair);
      // What the layer's own reader makes of the pair: the character, or nothing.
      const std::size_t length = DecodeAnsi(pair, 2, decoded);
      if (expectedPair != detail::kNoPair) {
        if ((length != 2 || decoded != expectedPair) && ++differing <= 20)
          ADD_FAILURE() << "pair " << Hex(index) << " read as " << length << " bytes";
      } else if (length != 0 && ++differing <= 20) {
        ADD_FAILURE() << "pair " << Hex(index) << " is no character, yet read as one";
      }
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(singles, 129);  // 0x00 to 0x80
  EXPECT_EQ(pairs, 17236);
}

TEST(CodePageTables, EveryUnitEncodesAsThePlatformEncodesIt) {
  std::uint16_t noAnsi = 0;
  const std::uint16_t* ansi = detail::AnsiTable(noAnsi);
  EXPECT_EQ(noAnsi, detail::kNoAnsi);
  int differing = 0, encoded = 0;
  for (unsigned u = 0; u < 65536; ++u) {
    unsigned expected = detail::kNoAnsi;
    if (u < 0xD800 || u >= 0xE000) {
      unsigned char bytes[2];
      const std::size_t n = platform::EncodeAnsiChar(static_cast<char16_t>(u), bytes);
      if (n == 1) expected = bytes[0];
      if (n == 2) expected = static_cast<unsigned>(bytes[0] << 8 | bytes[1]);
    }
    encoded += expected != detail::kNoAnsi;
    if (ansi[u] != expected && ++differing <= 20)
      ADD_FAILURE() << "unit " << Hex(u) << ": table " << Hex(ansi[u]) << ", platform "
                    << Hex(expected);
  }
  EXPECT_EQ(differing, 0);
  // Every character of the code page, and U+F8F7 as the byte 0xFF.
  EXPECT_EQ(encoded, 129 + 17236 + 1);
}

}  // namespace
}  // namespace morvane

/*
 * Checks conversion between decimal strings and bases 2, 8 and 16 for numbers far beyond machine
 * integers. Tables fix the results for small, empty, spaced and foreign input; random numbers are
 * then compared with slow references and converted back, and very long ones make the round trip
 * alone. DecimalToBase fills its result with zeros to whole groups of 8, 3 or 2 digits, while
 * BaseToDecimal writes no leading zeros, so the random comparisons strip them first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "convbase/ConvBaseX.h"
#include "tests/support/References.h"

namespace morvane {
namespace {

// The same number in both notations. Which one is the input depends on the test: DecimalToBase
// reads decimal, BaseToDecimal reads digits.
struct BaseCase {
  std::string decimal;
  int base;
  std::string digits;
};

// Spaces are skipped: "1 000" is 3E8 in base 16 and is filled to "03E8". Spaces alone count as
// zero and give one group, but empty text gives empty text, as does base 10.
TEST(DecimalToBase, Examples) {
  const BaseCase cases[] = {
      {"255", 2, "11111111"},
      {"255", 8, "377"},
      {"255", 16, "FF"},
      {"256", 2, "0000000100000000"},
      {"256", 8, "400"},
      {"256", 16, "0100"},
      {"10", 2, "00001010"},
      {"10", 8, "012"},
      {"10", 16, "0A"},
      {"0", 2, "00000000"},
      {"0", 8, "000"},
      {"0", 16, "00"},
      {"9", 16, "09"},
      {"1 000", 16, "03E8"},
      {"1 000", 8, "001750"},
      {"65535", 2, "1111111111111111"},
      {"65535", 8, "177777"},
      {"65535", 16, "FFFF"},
      {"2147483647", 16, "7FFFFFFF"},
      {"2147483647", 8, "017777777777"},
      {"   ", 2, "00000000"},
      {"   ", 8, "000"},
      {"   ", 16, "00"},
      {"", 16, ""},
      {"255", 10, ""},
      // Exact beyond 32 bits.
      {"4294967296", 16, "0100000000"},
      {"4294967296", 2, "0000000100000000000000000000000000000000"},
      {"4294967295", 16, "FFFFFFFF"},
      {"2147483648", 16, "80000000"},
      {"18446744073709551616", 16, "010000000000000000"},
      {"340282366920938463463374607431768211455", 16, std::string(32, 'F')},
      {"000000000000000000000000000000255", 16, "FF"},
      // Only decimal digits make a number.
      {"12A", 16, "00"},
      {"-5", 2, "00000000"},
  };
  for (const auto& t : cases)
    EXPECT_EQ(DecimalToBase(t.decimal, static_cast<std::uint8_t>(t.base)), t.digits)
        << t.decimal << " base " << t.base;
}

// Digits of any value are summed by place: "12" in base 2 is 1 * 2 + 2 = 4, and "G-" in base 16 is
// 16 * 16 + 255 = 511.
TEST(BaseToDecimal, Examples) {
  const BaseCase cases[] = {
      {"255", 16, "FF"},
      {"15", 16, "F"},
      {"43981", 16, "ABCD"},
      {"65535", 16, "FFFF"},
      {"2147483647", 16, "7FFFFFFF"},
      {"4294967296", 16, "100000000"},
      {"4294967295", 16, "FFFFFFFF"},
      {"2147483648", 16, "80000000"},
      {"255", 2, "11111111"},
      {"5", 2, "101"},
      {"5", 2, "1 0 1"},
      {"255", 8, "377"},
      {"7", 8, "7"},
      {"512", 8, "1000"},
      {"5349", 8, "12345"},
      {"0", 2, "0"},
      {"0", 8, "0"},
      {"0", 16, "0"},
      {"0", 16, "   "},
      {"", 16, ""},
      {"", 10, "FF"},
      {"10000000000000000000", 16, "8AC7230489E80000"},
      {"340282366920938463463374607431768211456", 16, "1" + std::string(32, '0')},
      // Digits are not checked against the base: "2" counts as 2, a foreign byte as 255.
      {"2", 2, "2"},
      {"4", 2, "12"},
      {"255", 16, "-"},
      {"16", 16, "G"},
      {"511", 16, "G-"},
  };
  for (const auto& t : cases)
    EXPECT_EQ(BaseToDecimal(t.digits, static_cast<std::uint8_t>(t.base)), t.decimal)
        << t.digits << " base " << t.base;
}

// Text that is empty or all zeros becomes "0", so the result is never empty.
std::string StripLeadingZeros(const std::string& s) {
  std::size_t i = s.find_first_not_of('0');
  return i == std::string::npos ? "0" : s.substr(i);
}

TEST(NumberBases, MatchSlowReferenceOnRandomNumbers) {
  std::mt19937 rng(42);
  for (int i = 0; i < 300; ++i) {
    // 1 to 120 digits, possibly with leading zeros.
    std::string dec(1 + rng() % 120, '0');
    for (auto& c : dec) c = static_cast<char>('0' + rng() % 10);
    for (int base : {2, 8, 16}) {
      const std::size_t width = base == 2 ? 8 : base == 8 ? 3 : 2;
      std::string got = DecimalToBase(dec, static_cast<std::uint8_t>(base));
      ASSERT_EQ(got.size() % width, 0u);
      ASSERT_EQ(StripLeadingZeros(got), kit::RefDecimalToBase(dec, base)) << dec;
      // A single group is left out because zero itself is all fill. In a longer result the first
      // group must hold a nonzero digit, as in "0100", where it stands at index 1.
      if (got.size() > width) {
        ASSERT_LT(got.find_first_not_of('0'), width) << "more zero fill than needed: " << got;
      }
      ASSERT_EQ(BaseToDecimal(got, static_cast<std::uint8_t>(base)),
                kit::RefBaseToDecimal(got, base));
      ASSERT_EQ(BaseToDecimal(got, static_cast<std::uint8_t>(base)), StripLeadingZeros(dec));
    }
  }
}

TEST(NumberBases, LongNumbersRoundTrip) {
  std::mt19937 rng(3);
  // 19 and 38 are the greatest lengths at which any decimal number fits in 64 and 128 unsigned
  // bits.
  for (std::size_t len : {19u, 38u, 39u, 1000u, 20000u}) {
    std::string dec(len, '0');
    for (auto& c : dec) c = static_cast<char>('0' + rng() % 10);
    // Without a leading zero the round trip must return the text exactly, so nothing has to be
    // stripped.
    dec[0] = '1';
    for (int base : {2, 8, 16})
      EXPECT_EQ(BaseToDecimal(DecimalToBase(dec, static_cast<std::uint8_t>(base)),
                              static_cast<std::uint8_t>(base)),
                dec)
          << len << " base " << base;
  }
  // Powers of two in hexadecimal, against their known decimal lengths.
  std::string big = "1" + std::string(2500, '0');  // 2^10000
  // 10000 * log10(2) is about 3010.3, so the number has 3011 digits.
  EXPECT_EQ(BaseToDecimal(big, 16).size(), 3011u);
  // The 2501 hexadecimal digits are an odd number, so one zero fills the last pair.
  EXPECT_EQ(DecimalToBase(BaseToDecimal(big, 16), 16), "01" + std::string(2500, '0'));
}

}  // namespace
}  // namespace morvane

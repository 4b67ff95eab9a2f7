/*
 * Checks the character codes in bases 8, 16, 32 and 64, first encoding, then decoding, then both
 * in turn. Base 64 writes the byte value itself, while the other bases write the character's index
 * in Digits64, so only base 64 carries arbitrary bytes there and back. Groups have a fixed width,
 * three digits in base 8 and two in the others.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "convbase/ConvBaseX.h"

namespace morvane {
namespace {

struct CodeCase {
  std::string text;
  int base;
  std::string codes;
};

TEST(EncodeCharCodes, WholeText) {
  // "A" is byte 65 = 1 * 64 + 1, so "11" in base 64, but index 10 in Digits64, so "012" in base 8.
  // A character outside Digits64 is written as 255, "FF". Bases 16 and 32 drop spaces first,
  // whereas base 8 encodes them as 377. Base 10 is not supported and gives an empty text.
  const CodeCase cases[] = {
      {"A", 64, "11"},
      {"AB", 64, "1112"},
      {"Hello", 64, "181b1i1i1l"},
      {" ", 64, "0W"},
      {"a b", 64, "1X0W1Y"},
      {"\r\n", 64, "0D0A"},
      {std::string(1, '\0'), 64, "00"},
      {"\xff", 64, "3/"},
      {"\xb0\xa1", 64, "2m2X"},
      {"A", 8, "012"},
      {"A", 16, "0A"},
      {"A", 32, "0A"},
      {"z", 8, "075"},
      {"z", 16, "3D"},
      {"z", 32, "1T"},
      {"!", 8, "377"},
      {"!", 16, "FF"},
      {"!", 32, "7V"},
      {"Hi", 16, "112C"},
      {"a b", 16, "2425"},
      {"a b", 32, "1415"},
      {"a b", 8, "044377045"},
      {"A", 10, ""},
      {"", 64, ""},
  };
  for (const auto& t : cases)
    EXPECT_EQ(EncodeCharCodes(t.text, static_cast<std::int64_t>(t.text.size()),
                              static_cast<std::uint8_t>(t.base)),
              t.codes)
        << t.text << " base " << t.base;
}

TEST(EncodeCharCodes, CountLimits) {
  EXPECT_EQ(EncodeCharCodes("Hello", 0, 64), "");
  EXPECT_EQ(EncodeCharCodes("Hello", -3, 64), "");
  EXPECT_EQ(EncodeCharCodes("Hello", 2, 64), "181b");
  // A count beyond the text encodes the whole text and reads nothing past it.
  EXPECT_EQ(EncodeCharCodes("AB", 1000, 64), "1112");
  EXPECT_EQ(EncodeCharCodes("AB", 1000, 8), "012013");
  // Bases 16 and 32 count characters after the spaces are removed.
  EXPECT_EQ(EncodeCharCodes("a b c", 2, 16), "2425");
  EXPECT_EQ(EncodeCharCodes("a b", 1000, 32), "1415");
  EXPECT_EQ(EncodeCharCodes("   ", 3, 16), "");
}

TEST(DecodeCharCodes, Groups) {
  // Spaces between groups are skipped and an incomplete last group is dropped. Values are taken
  // mod 256: "4/" is 4 * 64 + 63 = 319, hence 63, "?", and "400" in base 8 is 256, hence index 0,
  // "0".
  const CodeCase cases[] = {
      {"Hello", 64, "181b1i1i1l"},
      {"He", 64, "18 1b"},
      {"HK", 64, "181B"},
      {"A", 64, "111"},
      {"?", 64, "4/"},
      {"\xff", 64, "//"},
      {"\r\n", 64, "0D0A"},
      {"", 64, ""},
      {"", 64, "   "},
      // A byte outside Digits64 reads as the digit -1: 64 * 1 - 1 = 63.
      {"?", 64, "1-"},
      {"Hi", 16, "112C"},
      {"A", 16, "0A0"},
      {"0", 16, "GG"},
      {"z", 32, "1T"},
      {"0", 32, "80"},
      {"A", 8, "012"},
      {"0", 8, "400"},
      {"", 10, "1111"},
      // Values whose low 8 bits are 64 or more have no digit character: "?".
      {"?", 16, "FF"},
      {"?", 32, "7V"},
      {"?", 8, "377"},
      {"?", 16, "40"},
      {"a?b", 8, "044 377 045"},
  };
  for (const auto& t : cases)
    EXPECT_EQ(DecodeCharCodes(t.codes, static_cast<std::uint8_t>(t.base)), t.text)
        << t.codes << " base " << t.base;
}

TEST(CharCodes, Base64RoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(DecodeCharCodes(EncodeCharCodes(all, 256, 64), 64), all);
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    std::string t(rng() % 100, '\0');
    for (auto& c : t) c = static_cast<char>(rng());
    EXPECT_EQ(DecodeCharCodes(EncodeCharCodes(t, static_cast<std::int64_t>(t.size()), 64), 64), t);
  }
}

TEST(CharCodes, OtherBasesRoundTripDigits64) {
  // Only members of Digits64 survive these bases; "!" would come back as "?".
  for (int base : {8, 16, 32}) {
    std::string digits(Digits64);
    EXPECT_EQ(DecodeCharCodes(EncodeCharCodes(digits, 64, static_cast<std::uint8_t>(base)),
                              static_cast<std::uint8_t>(base)),
              digits)
        << base;
  }
}

}  // namespace
}  // namespace morvane

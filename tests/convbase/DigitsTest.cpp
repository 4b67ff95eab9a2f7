/*
 * Pins down, by tables of worked cases, how single digits, 32-bit integers and digit strings with
 * spaces are read and written. Digits64 runs 0-9, A-Z, a-z, '+', '/', so a character's place in it
 * is its value. The tests call free functions and share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "convbase/ConvBaseX.h"

namespace morvane {
namespace {

TEST(DigitValue, PositionsInDigits64) {
  const struct {
    char c;
    int value;
  } cases[] = {{'0', 0},  {'9', 9},  {'A', 10},  {'F', 15},    {'Z', 35},
               {'a', 36}, {'z', 61}, {'+', 62},  {'/', 63},    {' ', -1},
               {'-', -1}, {'=', -1}, {'\0', -1}, {'\x80', -1}, {'\xff', -1}};
  // Where plain char is signed, '\x80' and '\xff' are negative, so a table lookup has to go
  // through unsigned char. The message prints the number because some of these characters are
  // unprintable.
  for (const auto& t : cases) EXPECT_EQ(DigitValue(t.c), t.value) << int(t.c);
}

TEST(DigitValue, InverseOfDigitChar) {
  for (int v = 0; v < 64; ++v) EXPECT_EQ(DigitValue(DigitChar(static_cast<std::uint8_t>(v))), v);
}

// The number of digits is rounded up to a multiple of width: 256 in base 16 is "100", three
// digits, and is filled to "0100". In base 64, 65 is 1 * 64 + 1, hence "11".
TEST(IntToRadix, ZeroFilledToWholeWidths) {
  const struct {
    std::int32_t value;
    int base, width;
    std::string_view alphabet;
    const char* expected;
  } cases[] = {
      {0, 10, 1, Digits16, "0"},
      {5, 10, 1, Digits16, "5"},
      {255, 16, 2, Digits16, "FF"},
      {9, 16, 2, Digits16, "09"},
      {256, 16, 2, Digits16, "0100"},
      {255, 2, 8, Digits16, "11111111"},
      {256, 2, 8, Digits16, "0000000100000000"},
      {255, 8, 3, Digits16, "377"},
      {256, 8, 3, Digits16, "400"},
      {2147483647, 16, 2, Digits16, "7FFFFFFF"},
      {65, 64, 2, Digits64, "11"},
      {255, 64, 2, Digits64, "3/"},
      {0, 64, 2, Digits64, "00"},
      {10, 8, 3, Digits64, "012"},
  };
  for (const auto& t : cases)
    EXPECT_EQ(IntToRadix(t.value, static_cast<std::uint8_t>(t.base),
                         static_cast<std::uint8_t>(t.width), t.alphabet),
              t.expected)
        << t.value << " base " << t.base;
}

TEST(IntToRadix, OutOfContractArgumentsStayInBounds) {
  // A negative value is written as its 32-bit pattern; bases the alphabet cannot write and
  // base 0 or 1 write nothing; width 0 counts as 1.
  EXPECT_EQ(IntToRadix(-1, 16, 2, Digits16), "FFFFFFFF");
  EXPECT_EQ(IntToRadix(5, 0, 1, Digits16), "");
  EXPECT_EQ(IntToRadix(5, 1, 1, Digits16), "");
  EXPECT_EQ(IntToRadix(5, 17, 1, Digits16), "");
  EXPECT_EQ(IntToRadix(5, 10, 0, Digits16), "5");
}

// A character that the alphabet has but the base lacks makes the result 0, as 'G' (16) does in
// "1G". Large values wrap modulo 2^32, so 2147483648 becomes the least int32, written as a
// difference because its magnitude does not fit an int.
TEST(RadixToInt, ReadsAndWraps) {
  const struct {
    std::string text;
    int base;
    std::string_view alphabet;
    std::int32_t expected;
  } cases[] = {
      {"FF", 16, Digits16, 255},
      {"", 16, Digits16, 0},
      {"1G", 16, Digits64, 0},
      {"4294967296", 10, Digits16, 0},
      {"2147483648", 10, Digits16, -2147483647 - 1},
      {std::string(255, '0') + "1", 10, Digits16, 1},
      {"3/", 64, Digits64, 255},
      {"//", 64, Digits64, 4095},
      // Outside the alphabet a character counts as the digit -1.
      {"G", 16, Digits16, -1},
  };
  for (const auto& t : cases)
    EXPECT_EQ(RadixToInt(t.text, static_cast<std::uint8_t>(t.base), t.alphabet), t.expected)
        << t.text;
}

TEST(StripSpaces, RemovesOnlySpaces) {
  EXPECT_EQ(StripSpaces(" 1 0 1 "), "101");
  EXPECT_EQ(StripSpaces("    "), "");
  EXPECT_EQ(StripSpaces("1\t0\r\n"), "1\t0\r\n");
  // The explicit lengths keep the embedded zero byte, at which a plain C string would end.
  EXPECT_EQ(StripSpaces(std::string("a\0 b", 4)), std::string("a\0b", 3));
}

// Empty text and text of spaces alone are valid. Lower-case "ff" fails in base 16 because 'f' has
// the value 41. Both functions must agree on the whole table.
TEST(IsValidNumber, DigitsOfTheBaseAndSpaces) {
  const struct {
    const char* text;
    int base;
    bool valid;
  } cases[] = {
      {"101", 2, true},   {"102", 2, false}, {"777", 8, true},    {"778", 8, false},
      {"12 9", 10, true}, {"-5", 10, false}, {"1.5", 10, false},  {"255\r\n", 10, false},
      {"FF", 16, true},   {"ff", 16, false}, {"18/1", 64, true},  {"18=1", 64, false},
      {"", 2, true},      {"   ", 16, true}, {"1\t0", 10, false}, {"\xff", 64, false},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(IsValidNumber(t.text, static_cast<std::uint8_t>(t.base)), t.valid) << t.text;
    EXPECT_EQ(IsValidCode(t.text, static_cast<std::uint8_t>(t.base)), t.valid) << t.text;
  }
}

}  // namespace
}  // namespace morvane

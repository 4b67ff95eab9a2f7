/*
 * Checks one line of UU text in both directions: a length character, then a body in which four
 * characters carry three bytes. UUEncode and UUDecode handle the whole line, UUEncodeBody and
 * UUDecodeBody the body alone. Fixed pairs settle the characters, padding and error messages, and
 * round trips then cover lines of up to 45 bytes.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "convbase/ConvBaseX.h"

namespace morvane {
namespace {

using namespace std::string_literals;

std::string G(std::string s) {  // "~" stands for the grave accent in the tables below
  for (auto& c : s)
    if (c == '~') c = '`';
  return s;
}

// "Cat" has 3 bytes, so its line opens with 3 + 32, which is '#'. A zero sextet is written as the
// grave accent, not as a space.
TEST(UUEncode, Examples) {
  const struct {
    std::string input, output;
  } cases[] = {
      {"", "~"},        {"A", "!00~~"},        {"Cat", "#0V%T"},
      {"Hi!", "#2&DA"}, {"Text", "$5&5X=~~~"}, {"Nice day", "(3FEC92!D87D~"},
      {" ", "!(~~~"},   {"\0\0\0"s, "#~~~~"},
  };
  for (const auto& t : cases) EXPECT_EQ(UUEncode(t.input), G(t.output)) << t.input;
  std::string expected = "M";
  // Three 'x' bytes split into the sextets 30, 7, 33 and 56, which plus 32 are these four
  // characters; 15 groups make 45 bytes.
  for (int i = 0; i < 15; ++i) expected += ">'AX";
  EXPECT_EQ(UUEncode(std::string(45, 'x')), expected);
}

TEST(UUEncode, TooLong) {
  try {
    UUEncode(std::string(46, 'x'));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "UUEncode: String too long");
  }
}

TEST(UUDecode, Examples) {
  const struct {
    std::string input, output;
  } cases[] = {
      {"#0V%T", "Cat"},
      {"#0V%T\r\n", "Cat"},
      {"#0V%T\r\n#0V%T", "Cat"},
      {"~", ""},
      {"!00~~", "A"},
      {"$5&5X=~~~", "Text"},
      {"(3FEC92!D87D~", "Nice day"},
      {"~ab", "\x04\x20\x00"s},
      {"!", "\0"s},
      {"M", std::string(45, '\0')},
      // Announced bytes beyond the body are zero.
      {"&0V%T", "Cat\0\0\0"s},
      {"a", std::string(65, '\0')},
      {"~0V%T0", "Cat"},  // a lone last body character is ignored
  };
  for (const auto& t : cases) EXPECT_EQ(UUDecode(G(t.input)), t.output) << t.input;
}

TEST(UUDecode, IncorrectFormat) {
  // '!' and 'a' are accepted above as length characters; the space and 'b' next to them are
  // refused.
  for (std::string bad : {""s, " abc"s, "\r\n"s, "b"s, "\x7f"s, "\xff"s, "\0"s}) {
    try {
      UUDecode(bad);
      ADD_FAILURE() << "no exception for " << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "UUDecode: Incorrect string format");
    }
  }
}

TEST(UUBody, Sizes) {
  EXPECT_EQ(UUEncodeBody(""), "");
  EXPECT_EQ(UUEncodeBody(std::string(100, 'x')).size(), 4u * 34);
  EXPECT_EQ(UUDecodeBody(""), "");
  EXPECT_EQ(UUDecodeBody("0").size(), 0u);
  // Two characters already give a full three-byte group, while a single one gives nothing.
  EXPECT_EQ(UUDecodeBody("0V").size(), 3u);
  EXPECT_EQ(UUDecodeBody("0V%T0V").size(), 6u);
  // Any byte decodes by the mod 64 rule: the space and the grave accent are 0.
  EXPECT_EQ(UUDecodeBody("    "), "\0\0\0"s);
  // 0xFF - 32 is 223, and 223 mod 64 is 31; four sextets of 31 pack into these three bytes.
  EXPECT_EQ(UUDecodeBody("\xff\xff\xff\xff"), "\x7d\xf7\xdf");
}

TEST(UU, RoundTripUpTo45Bytes) {
  std::mt19937 rng(9);
  for (std::size_t len = 0; len <= 45; ++len)
    for (int i = 0; i < 20; ++i) {
      std::string t(len, '\0');
      for (auto& c : t) c = static_cast<char>(rng());
      ASSERT_EQ(UUDecode(UUEncode(t)), t);
    }
  for (int start = 0; start < 256; start += 45) {
    std::string t;
    for (int b = start; b < std::min(start + 45, 256); ++b) t.push_back(static_cast<char>(b));
    EXPECT_EQ(UUDecode(UUEncode(t)), t);
  }
}

}  // namespace
}  // namespace morvane

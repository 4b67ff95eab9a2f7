/*
 * Fixes the form encoding of UrlEncode and the lenient reading of UrlDecode with example pairs,
 * then checks that decoding undoes encoding for all 256 byte values and for random text.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "convbase/ConvBaseX.h"

namespace morvane {
namespace {

using namespace std::string_literals;

TEST(UrlEncode, Examples) {
  const struct {
    std::string input, output;
  } cases[] = {
      {"", ""},
      {"a b", "a+b"},
      {"a-b_c.d*e@f~g", "a%2Db%5Fc.d*e@f%7Eg"},
      {"100%", "100%25"},
      {"x/y?z=1&w", "x%2Fy%3Fz%3D1%26w"},
      {"\t\r\n", "%09%0D%0A"},
      {"\xc7\xd1", "%C7%D1"},
      {"a\0b"s, "a%00b"},
      {"+", "%2B"},
      {"AZaz09", "AZaz09"},
  };
  for (const auto& t : cases) EXPECT_EQ(UrlEncode(t.input), t.output) << t.input;
}

// A bad escape still takes three characters: "%%41" drops "%%4" and leaves "1". 'G' and ':' count
// as the digit -1, so "%G1" gives -16 + 1 = -15, stored as 0xF1, whereas '/' or 'g' drops the
// escape.
TEST(UrlDecode, Examples) {
  const struct {
    std::string input, output;
  } cases[] = {
      {"a+b", "a b"},   {"%41%42", "AB"},
      {"%4a%4A", "JJ"}, {"100%25", "100%"},
      {"%41x", "Ax"},   {"%C7%D1", "\xc7\xd1"},
      {"%4", ""},       {"%", ""},
      {"x%", "x"},      {"%zz", ""},
      {"%4x", ""},      {"%%41", "1"},
      {"%G1", "\xf1"},  {"%1G", "\x0f"},
      {"%GG", "\xef"},  {"%:0", "\xf0"},
      {"%g0", ""},      {"%0g", ""},
      {"%G0", "\xf0"},  {"a b\r\n\xff", "a b\r\n\xff"},
      {"%/0", ""},      {"%00", "\0"s},
      {"++", "  "},
  };
  for (const auto& t : cases) EXPECT_EQ(UrlDecode(t.input), t.output) << t.input;
}

TEST(Url, RoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string enc = UrlEncode(all);
  EXPECT_EQ(UrlDecode(enc), all);
  // The output may hold only these characters, so a byte that slips through unescaped fails here.
  EXPECT_EQ(
      enc.find_first_not_of("*.@+%0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
      std::string::npos);
  std::mt19937 rng(13);
  for (int i = 0; i < 300; ++i) {
    std::string t(rng() % 100, '\0');
    for (auto& c : t) c = static_cast<char>(rng());
    EXPECT_EQ(UrlDecode(UrlEncode(t)), t);
  }
}

}  // namespace
}  // namespace morvane

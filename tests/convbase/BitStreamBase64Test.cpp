/*
 * Checks the unpadded Base64 pair that works on a stream of bits, in its text and its buffer
 * forms. Both encoders must agree on the same bytes. The decoders differ on bad input:
 * Base64ToText keeps what it decoded before the first foreign character, while Base64ToBytes
 * writes nothing at all.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "convbase/ConvBaseX.h"

namespace morvane {
namespace {

using namespace std::string_literals;

std::string Encode(const std::string& bytes) {
  return BytesToBase64(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                       static_cast<std::int64_t>(bytes.size()));
}

TEST(TextToBase64, Examples) {
  const struct {
    std::string input, output;
  } cases[] = {
      {"", ""},           {"M", "TQ"},    {"Ma", "TWE"}, {"Man", "TWFu"},
      {"Many", "TWFueQ"}, {"\xff", "/w"}, {"\0"s, "AA"}, {"\xfb\xff", "+/8"},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(TextToBase64(t.input), t.output) << t.input;
    EXPECT_EQ(Encode(t.input), t.output) << t.input;
  }
  EXPECT_EQ(BytesToBase64(reinterpret_cast<const std::uint8_t*>("Man"), 0), "");
  EXPECT_EQ(BytesToBase64(reinterpret_cast<const std::uint8_t*>("Man"), -1), "");
}

TEST(Base64ToText, Examples) {
  // "=" is no padding here but the value 64, one more than six bits hold. In "TWE=" it adds 64 to
  // the low bits and gives 0x40 as third byte. In "A/=A" the first two characters have already
  // given 0x03; the remaining 15 becomes 15 * 64 + 64 = 1024, whose upper bits are 256, so the
  // next byte is 0 and the carry never reaches the first.
  const struct {
    std::string input, output;
  } cases[] = {
      {"TWFu", "Man"},
      {"TWE", "Ma"},
      {"TQ", "M"},
      {"T", ""},
      {"TWFuTQ", "ManM"},
      {"TWE=", "\x4d\x61\x40"},
      {"TQ==", "\x4d\x10\x40"},
      {"==", "\x04"},
      {"=", ""},
      {"TWFu\r\n", "Man"},
      {"TW-Fu", "M"},
      {"//", "\xff"},
      {"////", "\xff\xff\xff"},
      {"", ""},
      {"TWFuTWFu TWFu", "ManMan"},
      // "=" as the value 64 carries into the bits before it; bytes are taken mod 256.
      {"/===", "\x00\x10\x40"s},
      {"A/=A", "\x03\x00\x00"s},
  };
  for (const auto& t : cases) EXPECT_EQ(Base64ToText(t.input), t.output) << t.input;
}

TEST(Base64ToBytes, AllOrNothing) {
  // The count is in characters of text: 4 of "TWFuTWFu" give three bytes. A count past the end, or
  // a foreign character within it, gives 0.
  const struct {
    std::string text;
    std::int64_t count;
    std::string written;  // empty: nothing written, result 0
  } cases[] = {
      {"TWFu", 4, "Man"},  {"TWFuTWFu", 4, "Man"}, {"AAAA", 4, "\0\0\0"s},
      {"TWFu\r\n", 6, ""}, {"TW-Fu", 5, ""},       {"TWFu", 6, ""},
      {"TWFu", 0, ""},     {"TWFu", -4, ""},       {"TWFu\r\n", 4, "Man"},
      {"TWE", 3, "Ma"},    {"=", 1, ""},           {"TQ==", 4, "\x4d\x10\x40"},
  };
  for (const auto& t : cases) {
    // The 0xAA filling shows up stray writes behind the result, and any write when the result is
    // 0.
    std::vector<std::uint8_t> buffer(16, 0xAA);
    std::int64_t n = Base64ToBytes(t.text, buffer.data(), t.count);
    ASSERT_EQ(n, static_cast<std::int64_t>(t.written.size())) << t.text;
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + n), t.written) << t.text;
    for (std::size_t i = static_cast<std::size_t>(n); i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], 0xAA) << t.text << " touched byte " << i;
  }
}

TEST(BitStreamBase64, RoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::mt19937 rng(5);
  std::vector<std::string> texts = {all, "", std::string(100, '\0')};
  for (int i = 0; i < 300; ++i) {
    std::string t(rng() % 150, '\0');
    for (auto& c : t) c = static_cast<char>(rng());
    texts.push_back(t);
  }
  for (const auto& t : texts) {
    std::string enc = TextToBase64(t);
    // This is 4n / 3 rounded up: 1, 2 and 3 bytes give 2, 3 and 4 characters.
    ASSERT_EQ(enc.size(), (4 * t.size() + 2) / 3);
    ASSERT_EQ(enc.find('='), std::string::npos);
    EXPECT_EQ(Base64ToText(enc), t);
    std::vector<std::uint8_t> buffer((3 * enc.size()) / 4 + 1, 0);
    std::int64_t n = Base64ToBytes(enc, buffer.data(), static_cast<std::int64_t>(enc.size()));
    ASSERT_EQ(n, static_cast<std::int64_t>(t.size()));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + n), t);
  }
}

}  // namespace
}  // namespace morvane

/*
 * Checks the alphabet-driven Base64 functions against tables of worked inputs: the MIME and XX
 * codings, and the general pair that takes alphabet, padding and ignore set from the caller. The
 * tables pin the odd-input rules as well as the plain ones, above all what the decoder does with
 * bits left over at the end. Alphabets of the wrong length and round trips of random bytes follow.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "convbase/ConvBaseX.h"

namespace morvane {
namespace {

using namespace std::string_literals;

// Both fields are std::string so that a NUL can be part of a case; such literals need the s
// suffix, or the text would end at the NUL.
struct Case {
  std::string input;
  std::string output;
};

TEST(MimeEncode, Examples) {
  const Case cases[] = {
      {"", ""},
      {"M", "TQ=="},
      {"Ma", "TWE="},
      {"Man", "TWFu"},
      {"Many", "TWFueQ=="},
      {"\xff\xfe\0"s, "//4A"},
      {"Hello, world", "SGVsbG8sIHdvcmxk"},
  };
  for (const auto& t : cases) EXPECT_EQ(MimeEncode(t.input), t.output) << t.input;
}

TEST(MimeDecode, Examples) {
  // Leftover bits give one more byte, filled up with zeros, unless they are all zero: "TWF" is 19,
  // 22, 5 and leaves 01, hence 0x40, while "TWE" leaves 00. Once a trailing "=" is stripped they
  // are dropped whatever they hold, so "T" gives 0x4C but "T===" nothing.
  const Case cases[] = {
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TWE", "Ma"},
      {"TQ", "M"},
      {"TWF", "Ma\x40"},
      {"TR", "M\x10"},
      {"T", "\x4c"},
      {"Q", "\x40"},
      {"A", ""},
      {"T===", ""},
      {"====", ""},
      {"", ""},
      {"TW=E", "\x4d\x60\x04"},
      {"TWFu\r\n", "Man\0"s},
      {"SGVsbG8sIHdvcmxk", "Hello, world"},
  };
  for (const auto& t : cases) EXPECT_EQ(MimeDecode(t.input), t.output) << t.input;
}

TEST(XXDecode, Examples) {
  const Case cases[] = {
      {"HK3i", "Man"},
      {"HK2", "Ma"},
      {"HK3", "Ma\x40"},
      {"J", "\x54"},
      {"", ""},
      // "=" is no member of an ignore set here: it decodes as 0 and keeps the tail rule on.
      {"HK2=", "Ma\0"s},
  };
  for (const auto& t : cases) EXPECT_EQ(XXDecode(t.input), t.output) << t.input;
}

TEST(Base64EncodeWithAlphabet, Padding) {
  // The output is filled to a multiple of the width, not of 4: "TWE" at width 8 gets five
  // characters, "TWFueQ" at width 3 none. A width of 0 or less adds nothing, and empty output
  // stays empty.
  const struct {
    std::string input;
    bool pad;
    std::int32_t width;
    char padChar;
    std::string output;
  } cases[] = {
      {"M", false, 4, '=', "TQ"},
      {"M", true, 3, '=', "TQ="},
      {"Many", true, 3, '=', "TWFueQ"},
      {"Ma", true, 8, '*', "TWE*****"},
      {"M", true, 1, '=', "TQ"},
      {"M", true, 0, '=', "TQ"},
      {"M", true, -4, '=', "TQ"},
      {"", true, 4, '=', ""},
      {"Man", true, 76, '=', "TWFu" + std::string(72, '=')},
  };
  for (const auto& t : cases)
    EXPECT_EQ(Base64EncodeWithAlphabet(t.input, MimeAlphabet, t.pad, t.width, t.padChar), t.output)
        << t.input << " width " << t.width;
}

TEST(Base64EncodeWithAlphabet, NoLineBreaksInLongOutput) {
  std::string out = MimeEncode(std::string(3000, 'x'));
  EXPECT_EQ(out.size(), 4000u);
  EXPECT_EQ(out.find_first_of("\r\n"), std::string::npos);
}

TEST(Base64WithAlphabet, OtherAlphabets) {
  // The decoder inverts the encoder for any alphabet; the later of repeated bytes wins.
  std::string reversed(MimeAlphabet.rbegin(), MimeAlphabet.rend());
  // "Man" is 19, 22, 5, 46; the reversed alphabet holds at v what MIME holds at 63 - v, so 44, 41,
  // 58, 17.
  EXPECT_EQ(Base64EncodeWithAlphabet("Man", reversed, false, 0, '='), "sp6R");
  EXPECT_EQ(Base64DecodeWithAlphabet("sp6R", reversed, ByteSet{}), "Man");
  EXPECT_EQ(Base64EncodeWithAlphabet("Man", XxAlphabet, false, 0, '='), "HK3i");
  std::string repeated(MimeAlphabet);
  repeated[0] = 'B';  // "B" stands for 0 and for 1; decoding takes 1
  EXPECT_EQ(Base64DecodeWithAlphabet("BBBB", repeated, ByteSet{}), "\x04\x10\x41");
}

TEST(Base64DecodeWithAlphabet, IgnoreSetOnlyAtTheEnd) {
  ByteSet ignore;
  ignore.Add('.');
  ignore.Add('Q');  // a member that is also an alphabet character
  // "Q" inside the text is data (16), at the end it is stripped with the dots.
  EXPECT_EQ(Base64DecodeWithAlphabet("TQ..", MimeAlphabet, ignore), "");
  EXPECT_EQ(Base64DecodeWithAlphabet("TWFuQ.Q.", MimeAlphabet, ignore), "Man");
  // "A" is no member, so nothing is stripped and the dot before it counts as 0.
  EXPECT_EQ(Base64DecodeWithAlphabet("TQ.A", MimeAlphabet, ignore), "M\0\0"s);
  EXPECT_EQ(Base64DecodeWithAlphabet("TWE.", MimeAlphabet, ignore), "Ma");
}

TEST(Base64WithAlphabet, WrongAlphabetLength) {
  const std::string shorter(MimeAlphabet.substr(0, 63));
  const std::string longer = std::string(MimeAlphabet) + "!";
  for (const auto& alphabet : {shorter, longer}) {
    // Caught by hand because the message is compared too; ADD_FAILURE keeps a call that returns
    // normally from passing unnoticed.
    try {
      Base64EncodeWithAlphabet("Man", alphabet, true, 4, '=');
      ADD_FAILURE() << "no exception";
    } catch (const EAssertionFailed& e) {
      EXPECT_STREQ(e.what(), "Alphabet must contain 64 characters. (ConvBaseX, line 571)");
    }
    try {
      Base64DecodeWithAlphabet("TWFu", alphabet, ByteSet{});
      ADD_FAILURE() << "no exception";
    } catch (const EAssertionFailed& e) {
      EXPECT_STREQ(e.what(), "Alphabet must contain 64 characters. (ConvBaseX, line 640)");
    }
  }
  // The check comes first, also for empty input.
  EXPECT_THROW(Base64EncodeWithAlphabet("", shorter, true, 4, '='), EAssertionFailed);
  EXPECT_THROW(Base64DecodeWithAlphabet("", shorter, ByteSet{}), EAssertionFailed);
}

TEST(Mime, RoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(MimeDecode(MimeEncode(all)), all);
  std::mt19937 rng(11);
  for (int i = 0; i < 300; ++i) {
    std::string t(rng() % 200, '\0');
    for (auto& c : t) c = static_cast<char>(rng());
    std::string enc = MimeEncode(t);
    EXPECT_EQ(enc.size() % 4, 0u);
    EXPECT_EQ(MimeDecode(enc), t);
  }
}

}  // namespace
}  // namespace morvane

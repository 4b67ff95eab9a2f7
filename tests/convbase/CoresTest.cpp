// Every incremental core, fed an input in random pieces, must give what the whole-text
// operation gives for the same input, and must keep within its buffer bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"
#include "tests/support/Bytes.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Pieces.h"

namespace morvane {
namespace {

using kit::RandomBytes;
using kit::RandomFrom;

// The set holds '=' alone, so the line breaks in kMimeChars reach the decoder as bytes that
// neither the alphabet nor the ignore set knows.
ByteSet MimeIgnore() {
  ByteSet s;
  s.Add('=');
  return s;
}

// 'Q' and 'z' are also digits of the MIME alphabet (16 and 51), while '.' is not in it. A core
// that has to put off a decision about such bytes cannot get by with a count of them: it has to
// know which ones they were.
ByteSet MixedIgnore() {  // members of different decode values
  ByteSet s;
  s.Add('.');
  s.Add('Q');
  s.Add('z');
  return s;
}

// Data, a long run of ignore-set bytes, data, and now and then a long trailing run.
std::string WithLongRuns(std::mt19937& rng, std::string_view data, std::string_view run) {
  // The order in which the operands of + are evaluated is unspecified, so one seed may give
  // different texts under different compilers. The tests allow for that, since they compute the
  // expected output from the same text.
  std::string s =
      RandomFrom(rng, data, 20) + RandomFrom(rng, run, 3000) + RandomFrom(rng, data, 20);
  // About half of the inputs end in a run, with no data after it, so the core learns only from
  // Finish that nothing more follows.
  if (rng() % 2) s += RandomFrom(rng, run, 3000);
  return s;
}

// One row of the table: pieces feeds a core the text cut at the given ascending offsets, whole
// gives the expected output, and input draws a random text. Both functions must stand for the same
// operation with the same parameters, or the comparison means nothing.
struct Codec {
  const char* name;
  std::function<std::string(const std::string&, const std::vector<std::size_t>&)> pieces;
  std::function<std::string(const std::string&)> whole;
  std::function<std::string(std::mt19937&)> input;
  // GoogleTest finds this overload by argument-dependent lookup and prints the name in place of a
  // dump of the object's bytes.
  friend void PrintTo(const Codec& c, std::ostream* os) { *os << c.name; }
};

// Characters are repeated in these pools to be drawn more often, here the '='.
const std::string kMimeChars = std::string(MimeAlphabet) + "====\r\n";
// A '-' stops the bit stream decoder for good. The fifty extra 'A's keep it rare enough that many
// texts decode to their end and others stop midway.
const std::string kBitChars = std::string(BitStreamAlphabet) + std::string(50, 'A') + "-";
// Beside '%' and hexadecimal digits stand the direct neighbours of the digit ranges in ASCII: '/'
// and ':' around 0-9, '@' and 'G' around A-F, '`' and 'g' around a-f. A range check that is off by
// one shows up here.
const std::string kUrlChars = "%%%%++0123456789aAfFgG:@`/x \xff";
// Spaces are frequent, and '-' and 0xFF are characters outside Digits64.
const std::string kCodeChars = std::string(Digits64) + "      -\xff";

// Both tests below run on all rows, so a new core needs only a row here. Its lambdas build a fresh
// core per call, so no state passes from one round to the next.
const Codec kCodecs[] = {
    {"MimeEncode",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetEncoder core(MimeAlphabet, true, 4, '=');
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) { return MimeEncode(in); },
     [](std::mt19937& rng) { return RandomBytes(rng, 80); }},
    {"EncodeXxWidth7Star",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       // Alphabet, flag, width and filler must equal those passed to Base64EncodeWithAlphabet
       // below. The width 7 is no multiple of the four-character group, unlike the 4 of the row
       // before.
       Base64AlphabetEncoder core(XxAlphabet, true, 7, '*');
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) { return Base64EncodeWithAlphabet(in, XxAlphabet, true, 7, '*'); },
     [](std::mt19937& rng) { return RandomBytes(rng, 80); }},
    {"MimeDecode",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(MimeAlphabet, MimeIgnore());
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) { return MimeDecode(in); },
     [](std::mt19937& rng) { return RandomFrom(rng, kMimeChars, 40); }},
    {"MimeDecodeOfEncoded",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       // The texts come from MimeEncode and are thus well formed, which the random draws of the
       // row before seldom are.
       Base64AlphabetDecoder core(MimeAlphabet, MimeIgnore());
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) { return MimeDecode(in); },
     [](std::mt19937& rng) { return MimeEncode(RandomBytes(rng, 60)); }},
    {"DecodeMixedIgnoreSet",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       // With this set '=' is not ignored, so the '=' in the input pool is a foreign byte here.
       Base64AlphabetDecoder core(MimeAlphabet, MixedIgnore());
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) {
       return Base64DecodeWithAlphabet(in, MimeAlphabet, MixedIgnore());
     },
     [](std::mt19937& rng) { return RandomFrom(rng, "TWFu..QQzz=", 40); }},
    {"MimeDecodeLongRuns",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(MimeAlphabet, MimeIgnore());
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) { return MimeDecode(in); },
     [](std::mt19937& rng) { return WithLongRuns(rng, kMimeChars, "="); }},
    {"MimeDecodeLongRunsReleased",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(MimeAlphabet, MimeIgnore());
       // The last argument lies between 1 and 37 and is never 0. It is taken from the text's
       // length, as no generator is at hand: 3000 bytes give 3000 % 37 = 3, hence 4.
       return kit::FeedReleasingHeld(core, in, kit::PiecesAt(cuts, in.size()), 1 + in.size() % 37);
     },
     [](const std::string& in) { return MimeDecode(in); },
     [](std::mt19937& rng) { return WithLongRuns(rng, kMimeChars, "="); }},
    {"DecodeMixedIgnoreSetLongRunsReleased",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(MimeAlphabet, MixedIgnore());
       return kit::FeedReleasingHeld(core, in, kit::PiecesAt(cuts, in.size()), 1 + in.size() % 37);
     },
     [](const std::string& in) {
       return Base64DecodeWithAlphabet(in, MimeAlphabet, MixedIgnore());
     },
     [](std::mt19937& rng) { return WithLongRuns(rng, "TWFu..QQzz=", ".Qz"); }},
    {"XXDecodeReleased",  // an empty ignore set: nothing is ever held
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(XxAlphabet, ByteSet{});
       return kit::FeedReleasingHeld(core, in, kit::PiecesAt(cuts, in.size()), 5);
     },
     [](const std::string& in) { return XXDecode(in); },
     [](std::mt19937& rng) { return RandomBytes(rng, 40); }},
    {"XXDecode",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       // Random bytes lie mostly outside the alphabet, so this row chiefly compares how foreign
       // bytes are decoded.
       Base64AlphabetDecoder core(XxAlphabet, ByteSet{});
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) { return XXDecode(in); },
     [](std::mt19937& rng) { return RandomBytes(rng, 40); }},
    {"TextToBase64",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       BitStreamBase64Encoder core;
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) { return TextToBase64(in); },
     [](std::mt19937& rng) { return RandomBytes(rng, 80); }},
    {"Base64ToText",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       // Once a '-' has been met, the pieces after it must add nothing, just as the whole-text
       // function must end there.
       BitStreamBase64Decoder core;
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) { return Base64ToText(in); },
     [](std::mt19937& rng) { return RandomFrom(rng, kBitChars, 60); }},
    {"UrlEncode",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       UrlEncoder core;
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) { return UrlEncode(in); },
     [](std::mt19937& rng) { return RandomBytes(rng, 60); }},
    {"UrlDecode",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       // A cut may fall after the '%' or between its two digits, so the core has to carry an
       // unfinished escape over to the next piece.
       UrlDecoder core;
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) { return UrlDecode(in); },
     [](std::mt19937& rng) { return RandomFrom(rng, kUrlChars, 40); }},
    {"EncodeCharCodes64",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       CharCodes64Encoder core;
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) {
       return EncodeCharCodes(in, static_cast<std::int64_t>(in.size()), 64);
     },
     [](std::mt19937& rng) { return RandomBytes(rng, 60); }},
    {"DecodeCharCodes64",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       CharCodes64Decoder core;
       return kit::FeedInPieces(core, in, kit::PiecesAt(cuts, in.size()));
     },
     [](const std::string& in) { return DecodeCharCodes(in, 64); },
     [](std::mt19937& rng) { return RandomFrom(rng, kCodeChars, 40); }},
};

class CoreSplits : public ::testing::TestWithParam<Codec> {};

// The fixed seed makes a failure repeatable, and each codec starts from the same generator state.
TEST_P(CoreSplits, RandomSplitsMatchWholeText) {
  const Codec& codec = GetParam();
  std::mt19937 rng(1234);
  for (int round = 0; round < 400; ++round) {
    std::string in = codec.input(rng);
    std::string expected = codec.whole(in);
    // Zero to five cuts. They may coincide or lie at 0 or in.size(), which gives empty pieces.
    std::vector<std::size_t> cuts(rng() % 6);
    for (auto& c : cuts) c = in.empty() ? 0 : rng() % (in.size() + 1);
    // The cuts are offsets into the text, so they must ascend for the pieces to follow one
    // another.
    std::sort(cuts.begin(), cuts.end());
    ASSERT_EQ(codec.pieces(in, cuts), expected) << "input of " << in.size() << " bytes";
  }
}

// Here a boundary falls after each byte, so whatever the core keeps between calls is put to use at
// all points of the text.
TEST_P(CoreSplits, OneBytePiecesMatchWholeText) {
  const Codec& codec = GetParam();
  std::mt19937 rng(99);
  for (int round = 0; round < 100; ++round) {
    std::string in = codec.input(rng);
    // For a text of 3 bytes the cuts are 0, 1, 2 and 3: an empty piece, three single bytes and an
    // empty piece.
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i <= in.size(); ++i) cuts.push_back(i);  // with empty pieces too
    ASSERT_EQ(codec.pieces(in, cuts), codec.whole(in));
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, CoreSplits, ::testing::ValuesIn(kCodecs), kit::ByName());

// Finish must leave the core as if newly built: anything left of the unfinished group "TWF" would
// shift the bits of "TQ==" and spoil the "M".
TEST(Cores, ReusableAfterFinish) {
  Base64AlphabetDecoder dec(MimeAlphabet, MimeIgnore());
  char out[16];
  std::size_t n = dec.Feed("TWF", 3, out);
  n += dec.Finish(out + n);
  // 'F' is 5, or 000101. Its upper four bits complete the 'a', and the remaining 01 becomes the
  // top of a third byte, 01000000 or 0x40.
  EXPECT_EQ(std::string(out, n), "Ma\x40");
  n = dec.Feed("TQ==", 4, out);
  n += dec.Finish(out + n);
  EXPECT_EQ(std::string(out, n), "M");
}

TEST(Cores, CopiesAreIndependent) {
  std::string expected = Base64EncodeWithAlphabet("Man Man", XxAlphabet, true, 4, '=');
  auto original = std::make_unique<Base64AlphabetEncoder>(XxAlphabet, true, 4, '=');
  char out[32];
  std::size_t n = original->Feed("Man", 3, out);
  Base64AlphabetEncoder copy = *original;
  // The original is destroyed before the copy is used, so a copy that pointed into it would read
  // freed memory instead of passing by luck.
  original.reset();
  n += copy.Feed(" Man", 4, out + n);
  n += copy.Finish(out + n);
  EXPECT_EQ(std::string(out, n), expected);
}

// "TWFu" before the '-' still decodes to "Man". The second "TWFu" is valid in itself but must add
// nothing, since the stop outlasts the call that caused it.
TEST(Cores, BitStreamDecoderStaysStopped) {
  BitStreamBase64Decoder dec;
  char out[16];
  std::size_t n = dec.Feed("TWFu-", 5, out);
  EXPECT_TRUE(dec.Stopped());
  n += dec.Feed("TWFu", 4, out + n);
  EXPECT_EQ(std::string(out, n), "Man");
}

}  // namespace
}  // namespace morvane

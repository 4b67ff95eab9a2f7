/*
 * Checks the hex, complement and XOR text operations against literal outputs, separate references
 * and one another. The hex writers run as a parameterised suite over their writing paths; the rest
 * are plain tests. Round trips feed a decoder what the matching encoder made and would still pass
 * if both changed together, so the literal outputs are what pins the format. The streaming tests
 * hold the piecewise calls to the whole-text results. Random data comes from generators with fixed
 * seeds, so a failure repeats on the next run.
 */
#include "crypto/UEncrypt.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "crypto/UEncryptTesting.h"
#include "tests/support/Bytes.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Pieces.h"
#include "tests/support/References.h"
#include "tests/support/VectorPaths.h"

namespace morvane {
namespace {

using namespace std::string_literals;

// Edge values of the 16-bit key. Under 0, 1 and 0x00FF the high byte is zero, so the first byte of
// a text comes out unchanged, while 0x8000 has only its top bit set.
const std::uint16_t kKeys[] = {0, 1, 0x00FF, 0x8000, 27182, 0xFFFF};

// Returns the message so that callers can compare it in full. If nothing is thrown, the test is
// marked failed and an empty string comes back, so the caller runs on.
std::string ExpectConvertError(const std::string& hex) {
  try {
    HexToText(hex);
  } catch (const EConvertError& e) {
    return e.Message();
  }
  ADD_FAILURE() << "no EConvertError for \"" << hex << '"';
  return {};
}

TEST(Hex, WritesUpperCasePairs) {
  EXPECT_EQ(TextToHex(""), "");
  EXPECT_EQ(TextToHex("A"), "41");
  EXPECT_EQ(TextToHex("\x00\x7F\xFF"s), "007FFF");
  std::string expected;
  for (int b = 0; b < 256; ++b) {
    expected += "0123456789ABCDEF"[b >> 4];
    expected += "0123456789ABCDEF"[b & 15];
  }
  EXPECT_EQ(TextToHex(kit::AllByteValues()), expected);
}

// WriteHex and WriteNotHex on every path, and on the run-time choice (no path).
struct HexWriter {
  std::string name;
  std::optional<kit::VectorPath> path;
  bool complement;
  friend void PrintTo(const HexWriter& w, std::ostream* os) { *os << w.name; }
  char* write(const std::uint8_t* in, std::size_t n, char* out) const {
    // The scope has to outlive the call: the result is computed first and the scope ends on
    // return, so the chosen path holds for the whole write.
    const kit::PathScope scope(HexWritingKernels(), path);
    return complement ? WriteNotHex(in, n, out) : WriteHex(in, n, out);
  }
};

std::vector<HexWriter> AllHexWriters() {
  std::vector<HexWriter> writers;
  for (kit::VectorPath path : HexWritingKernels().Paths()) {
    const std::string name(kit::PathName(path));
    writers.push_back({name, path, false});
    writers.push_back({"Not" + name, path, true});
  }
  writers.push_back({"Chosen", std::nullopt, false});
  writers.push_back({"NotChosen", std::nullopt, true});
  return writers;
}

class HexWriters : public ::testing::TestWithParam<HexWriter> {};

// Every length up to 300 (around every step and tail of the vector paths) at several
// alignments of input and output; nothing is written outside the digits.
TEST_P(HexWriters, AgreeAtEveryLengthAndAlignment) {
  const HexWriter& w = GetParam();
  std::mt19937 rng(12);
  const std::string data = kit::AllByteValues() + kit::RandomText(rng, 400);
  // Both callbacks see the same piece. The reference takes the writer's complement flag, as the
  // Not writers would otherwise be held to plain hex.
  EXPECT_EQ(kit::WriterDisagreement(
                data, 2,
                [&](const char* in, std::size_t n, char* out) {
                  return w.write(reinterpret_cast<const std::uint8_t*>(in), n, out);
                },
                [&](std::string_view piece) { return kit::RefHex(piece, w.complement); }),
            "");
}

TEST_P(HexWriters, AgreeWithPortableOnLargeInput) {
  const HexWriter& w = GetParam();
  std::mt19937 rng(13);
  const std::string data = kit::RandomText(rng, (1 << 20) + 77);
  // Starting 3 bytes in shifts the input from the string's own alignment and leaves a length of
  // 1048650, so steps of 16 bytes would end with a tail of 10.
  const auto* in = reinterpret_cast<const std::uint8_t*>(data.data()) + 3;
  const std::size_t length = data.size() - 3;
  std::string expected(2 * length, '\0');
  HexWriter{"Portable", kit::VectorPath::Portable, w.complement}.write(in, length, expected.data());
  // The portable result is itself held to the reference before it serves as the expected value.
  // EXPECT_TRUE keeps a mismatch from printing two texts of about 2 MB each.
  EXPECT_TRUE(expected == kit::RefHex({data.data() + 3, length}, w.complement));
  std::string out(2 * length, '\0');
  w.write(in, length, out.data());
  EXPECT_TRUE(out == expected);
}

INSTANTIATE_TEST_SUITE_P(Writers, HexWriters, ::testing::ValuesIn(AllHexWriters()), kit::ByName());

TEST(Hex, ReadsPairsOfEitherCase) {
  struct Case {
    std::string hex, text;
  };
  // A last digit without a partner is dropped: "414" reads as 41 and "7" as nothing.
  for (const Case& c : {Case{"", ""}, Case{"4a6B", "Jk"}, Case{"414", "A"}, Case{"7", ""},
                        Case{"00ff80", "\x00\xFF\x80"s}, Case{"aBcDeF", "\xAB\xCD\xEF"}}) {
    EXPECT_EQ(HexToText(c.hex), c.text) << c.hex;
  }
  EXPECT_EQ(HexToText(TextToHex(kit::AllByteValues())), kit::AllByteValues());
}

TEST(Hex, BadPairRaisesWithThePairAsItIs) {
  struct Case {
    std::string hex, message;
  };
  // Pairs are cut strictly by position, so blanks and line breaks are not skipped: "41 42" gives
  // 41, then blank and 4, which is reported. Some literals are split because the digit after \xC1
  // or \x00 would otherwise be taken into the escape.
  for (const Case& c : {
           Case{"41 42", "'$ 4' is not a valid integer value"},
           Case{"41\r\n42", "'$\r\n' is not a valid integer value"},
           Case{"414\n", "'$4\n' is not a valid integer value"},
           Case{"4G", "'$4G' is not a valid integer value"},
           Case{"g0", "'$g0' is not a valid integer value"},
           Case{"41\xC1"
                "1",
                "'$\xC1"
                "1' is not a valid integer value"},
           Case{"4\x80", "'$4\x80' is not a valid integer value"},
           Case{"+1", "'$+1' is not a valid integer value"},
           Case{"0x41", "'$0x' is not a valid integer value"},
           Case{"41\x00"
                "0"s,
                "'$\x00"
                "0' is not a valid integer value"s},
           Case{"ZZ4G", "'$ZZ' is not a valid integer value"},  // the first bad pair
       }) {
    EXPECT_EQ(ExpectConvertError(c.hex), c.message);
  }
  EXPECT_THROW(XorDecodeHex("4G", 1), EConvertError);
  EXPECT_THROW(NotDecodeHex("4G"), EConvertError);
}

TEST(Not, EncodesAndDecodes) {
  EXPECT_EQ(NotBytes("\x00\x0F\xFF"s), "\xFF\xF0\x00"s);
  EXPECT_EQ(NotEncodeHex(""), "");
  EXPECT_EQ(NotEncodeHex("A"), "BE");
  EXPECT_EQ(NotDecodeHex("BE"), "A");
  EXPECT_EQ(NotDecodeHex("be"), "A");
  EXPECT_EQ(NotDecodeHex(""), "");
  const std::string all = kit::AllByteValues();
  EXPECT_EQ(NotEncodeHex(all), TextToHex(NotBytes(all)));
  EXPECT_EQ(NotDecodeHex(NotEncodeHex(all)), all);
  EXPECT_EQ(NotBytes(NotBytes(all)), all);
}

// 27182 is 0x6A2E, so its high byte 0x6A turns 'M' (0x4D) into 0x27.
TEST(Xor, KnownOutput) {
  // The first byte is XORed with the key's high byte; the register then follows the output.
  EXPECT_EQ(TextToHex(XorEncodeBytes("Man", 27182)), "27656D");
  // Zero bytes show what is mixed in at each place: 00 from the key, then 58, C9 and 48, so a zero
  // key still scrambles from the second byte on.
  EXPECT_EQ(XorEncodeHex("\0\0\0\0"s, 0), "0058C948");
  EXPECT_EQ(XorEncodeHex("Hello", 0xFFFF), "B77F6EFA69");
  EXPECT_EQ(XorEncodeHex("", 1234), "");
  EXPECT_EQ(XorDecodeHex("", 1234), "");
  EXPECT_EQ(XorDecodeHex("27656d", 27182), "Man");
}

TEST(Xor, RoundTripsEveryByteValueUnderSeveralKeys) {
  std::mt19937 rng(1);
  const std::vector<std::string> texts = {"", "x", kit::AllByteValues(), std::string(300, '\0'),
                                          kit::RandomText(rng, 777)};
  for (std::uint16_t key : kKeys) {
    for (const std::string& t : texts) {
      const std::string hex = XorEncodeHex(t, key);
      ASSERT_EQ(hex.size(), 2 * t.size());
      ASSERT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
      EXPECT_EQ(hex, TextToHex(XorEncodeBytes(t, key)));
      EXPECT_EQ(XorDecodeHex(hex, key), t) << key;
      EXPECT_EQ(XorDecodeBytes(XorEncodeBytes(t, key), key), t) << key;
      EXPECT_EQ(XorDecodeBase64(XorEncodeBase64(t, key), key), t) << key;
    }
  }
}

// The 24 bits of 27 65 6D split into the 6-bit values 9, 54, 21 and 45, which the Base64 alphabet
// writes as J, 2, V and t.
TEST(Xor, Base64FormIsUnpaddedBitStream) {
  // "\x27\x65\x6D" is what "Man" scrambles to under 27182.
  EXPECT_EQ(XorEncodeBase64("Man", 27182), "J2Vt");
  EXPECT_EQ(XorDecodeBase64("J2Vt", 27182), "Man");
  EXPECT_EQ(XorEncodeBase64("", 5), "");
}

TEST(Xor, OutputDependsOnEveryEarlierByte) {
  std::mt19937 rng(2);
  const std::string plain = kit::RandomText(rng, 64);
  for (std::uint16_t key : kKeys) {
    const std::string base = XorEncodeBytes(plain, key);
    // The casts to uint8_t matter where char is signed: a byte of 0x80 or above would compare as a
    // negative number.
    EXPECT_EQ(static_cast<std::uint8_t>(base[0]),
              static_cast<std::uint8_t>(plain[0]) ^ static_cast<std::uint8_t>(key >> 8));
    // Position 62 leaves a single later byte in the 64-byte text, so there the change has to reach
    // the very next output byte.
    for (std::size_t at : {0u, 10u, 40u, 62u}) {
      std::string changed = plain;
      changed[at] = static_cast<char>(changed[at] ^ 0x01);
      const std::string out = XorEncodeBytes(changed, key);
      EXPECT_EQ(out.substr(0, at), base.substr(0, at));
      EXPECT_NE(out[at], base[at]);
      EXPECT_NE(out.substr(at + 1), base.substr(at + 1)) << "key " << key << " at " << at;
    }
  }
}

TEST(Xor, DecodingAChangedByteAffectsOnlyItAndLaterBytes) {
  std::mt19937 rng(4);
  const std::string plain = kit::RandomText(rng, 64);
  for (std::uint16_t key : kKeys) {
    const std::string scrambled = XorEncodeBytes(plain, key);
    for (std::size_t at : {0u, 17u, 50u}) {
      std::string changed = scrambled;
      changed[at] = static_cast<char>(changed[at] ^ 0x80);
      const std::string out = XorDecodeBytes(changed, key);
      EXPECT_EQ(out.substr(0, at), plain.substr(0, at));
      EXPECT_NE(out[at], plain[at]);
      EXPECT_NE(out.substr(at + 1), plain.substr(at + 1)) << "key " << key << " at " << at;
    }
  }
}

// The piecewise forms over random splits against the whole-text operations.
TEST(Streaming, PiecesEqualTheWholeText) {
  std::mt19937 rng(8);
  for (std::size_t length : {0u, 1u, 2u, 100u, 3001u}) {
    const std::string text = kit::RandomText(rng, length);
    const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::uint16_t key : {std::uint16_t{0}, std::uint16_t{27182}, std::uint16_t{0xFFFF}}) {
      // Each element is used as the size of a piece, not as a cut position, and the sizes have to
      // add up to the length.
      const auto pieces = kit::RandomSplit(rng, length);
      XorEncoder bytesEncoder(key), hexEncoder(key);
      XorDecoder decoder(key);
      std::string scrambled(length, '\0'), hex(2 * length, '\0'), notHex(2 * length, '\0'),
          plain(length, '\0');
      auto* s = reinterpret_cast<std::uint8_t*>(scrambled.data());
      auto* p = reinterpret_cast<std::uint8_t*>(plain.data());
      std::size_t at = 0;
      for (const std::size_t n : pieces) {
        // The order matters: the decoder reads the scrambled bytes that the encoder has just
        // written at the same offset. Hex offsets are doubled, and each hex writer returns the
        // place after its last digit, 2 * (at + n).
        bytesEncoder.Process(in + at, s + at, n);
        EXPECT_EQ(hexEncoder.ProcessToHex(in + at, n, hex.data() + 2 * at),
                  hex.data() + 2 * (at + n));
        EXPECT_EQ(WriteNotHex(in + at, n, notHex.data() + 2 * at), notHex.data() + 2 * (at + n));
        decoder.Process(s + at, p + at, n);
        at += n;
      }
      ASSERT_EQ(at, length);
      EXPECT_EQ(scrambled, XorEncodeBytes(text, key));
      EXPECT_EQ(hex, XorEncodeHex(text, key));
      EXPECT_EQ(notHex, NotEncodeHex(text));
      EXPECT_EQ(plain, text);
      // Encoder and decoder have gone through the same scrambled bytes, so their registers end
      // equal.
      EXPECT_EQ(bytesEncoder.Register(), decoder.Register());
    }
  }
}

TEST(Hex, BadPairFoundAtAnyPositionOfALongText) {
  const std::string good = TextToHex("0123456789ab");
  for (std::size_t pair = 0; pair < 12; ++pair) {
    for (std::size_t side = 0; side < 2; ++side) {
      std::string hex = good;
      // Spoils one digit: pair 5, side 1 turns "35" into "3x", so index 5 and the pair "3x" are
      // expected.
      hex[2 * pair + side] = 'x';
      std::uint8_t out[12];
      EXPECT_EQ(ReadHexPairs(hex.data(), 12, out), pair);
      const std::string bad = hex.substr(2 * pair, 2);
      EXPECT_EQ(ExpectConvertError(hex), "'$" + bad + "' is not a valid integer value");
    }
  }
}

TEST(Streaming, ReadHexPairsStopsAtTheFirstBadPair) {
  std::uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(ReadHexPairs("41a2", 2, out), 2u);
  EXPECT_EQ(out[0], 0x41);
  EXPECT_EQ(out[1], 0xA2);
  // Counts are in pairs, not characters. "10" is stored, then blank and 0 fail at index 1, and the
  // "zz" after them goes unreported.
  EXPECT_EQ(ReadHexPairs("10 0zz", 3, out), 1u);
  EXPECT_EQ(out[0], 0x10);
  EXPECT_EQ(ReadHexPairs("", 0, out), 0u);
  try {
    ThrowBadHexPair('\r', '\n');
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'$\r\n' is not a valid integer value");
  }
}

}  // namespace
}  // namespace morvane

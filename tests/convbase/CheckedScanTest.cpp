// The checked decoders' checks (BitStreamBase64Decoder::AllInAlphabet, IsValidCode) and the bulk
// of their decoders on every path, against references that know nothing of vector registers: at
// every length and alignment, with a foreign byte at every place, whole and in pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "convbase/CheckedScan.h"
#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseCoresTesting.h"
#include "convbase/ConvBaseX.h"
#include "tests/support/Bytes.h"
#include "tests/support/Pieces.h"
#include "tests/support/References.h"
#include "tests/support/VectorPaths.h"

namespace morvane {
namespace {

using detail::NibbleSet;

bool InBitStreamAlphabet(unsigned char c) {
  return BitStreamAlphabet.find(static_cast<char>(c)) != std::string_view::npos;
}

bool IsCode(unsigned char c, unsigned base) {
  const int d = kit::RefDigit64(static_cast<char>(c));
  return c == ' ' || (d >= 0 && static_cast<unsigned>(d) < base);
}

// The members of a set, and the bytes that are none.
std::string Members(const NibbleSet& set, bool members) {
  std::string s;
  for (unsigned c = 0; c < 256; ++c)
    if (set.Contains(static_cast<unsigned char>(c)) == members) s += static_cast<char>(c);
  return s;
}

TEST(CheckedSets, EveryByteOfEveryAlphabet) {
  for (unsigned c = 0; c < 256; ++c) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_EQ(detail::kBitStreamSet.Contains(b), InBitStreamAlphabet(b)) << c;
    for (unsigned base = 0; base <= 64; ++base)
      ASSERT_EQ(detail::kCodeSets[base].Contains(b), IsCode(b, base)) << c << " in base " << base;
  }
}

// Any set whose rows of 16 bytes hold at most eight different patterns, high bytes included.
TEST(CheckedSets, AnySetOfAtMostEightPatterns) {
  std::mt19937 rng(61);
  for (int round = 0; round < 200; ++round) {
    std::uint16_t patterns[8];
    for (auto& p : patterns) p = static_cast<std::uint16_t>(rng());
    ByteSet set;
    for (unsigned h = 0; h < 16; ++h) {
      const std::uint16_t row = rng() % 3 == 0 ? 0 : patterns[rng() % (1 + round % 8)];
      for (unsigned l = 0; l < 16; ++l)
        if (row >> l & 1) set.Add(static_cast<std::uint8_t>(h << 4 | l));
    }
    const NibbleSet nibbles = detail::MakeNibbleSet(set);
    for (unsigned c = 0; c < 256; ++c)
      ASSERT_EQ(nibbles.Contains(static_cast<unsigned char>(c)),
                set.Contains(static_cast<std::uint8_t>(c)))
          << "round " << round << ", byte " << c;
  }
}

struct NamedSet {
  const char* name;
  NibbleSet set;
  bool (*check)(const char*, std::size_t);
};

const NamedSet kChecks[] = {
    {"AllInAlphabet", detail::kBitStreamSet, BitStreamBase64Decoder::AllInAlphabet},
    {"IsValidCode 64", detail::kCodeSets[64],
     [](const char* in, std::size_t n) { return IsValidCode(std::string_view(in, n), 64); }},
    {"IsValidCode 16", detail::kCodeSets[16],
     [](const char* in, std::size_t n) { return IsValidCode(std::string_view(in, n), 16); }},
    {"IsValidCode 2", detail::kCodeSets[2],
     [](const char* in, std::size_t n) { return IsValidCode(std::string_view(in, n), 2); }},
};

// Every length up to 200 at four alignments, all members, then with one foreign byte at each
// place in turn; each piece lies at the end of a heap block of its own length, so that a read
// past it is caught by the address sanitizer.
TEST(CheckedScan, EveryLengthAlignmentAndPlaceOfAForeignByte) {
  std::mt19937 rng(62);
  for (const kit::VectorPath path : CheckedScanKernels().Paths()) {
    const kit::PathScope scope(CheckedScanKernels(), path);
    for (const NamedSet& s : kChecks) {
      const std::string members = Members(s.set, true), foreign = Members(s.set, false);
      for (std::size_t offset : {0u, 1u, 7u, 33u}) {
        for (std::size_t length = 0; length <= 200; ++length) {
          std::unique_ptr<char[]> block(new char[offset + length]);
          char* piece = block.get() + offset;
          for (std::size_t i = 0; i < length; ++i) piece[i] = members[rng() % members.size()];
          ASSERT_TRUE(s.check(piece, length))
              << s.name << " on " << PathName(path) << ", " << offset << "+" << length;
          for (std::size_t at = 0; at < length; ++at) {
            const char kept = piece[at];
            piece[at] = foreign[rng() % foreign.size()];
            ASSERT_FALSE(s.check(piece, length)) << s.name << " on " << PathName(path) << ", "
                                                 << offset << "+" << length << ", byte " << at;
            piece[at] = kept;
          }
        }
      }
    }
  }
}

// A long input, with a foreign byte about the places where the vector paths take stock and at
// the end.
TEST(CheckedScan, LongInputWithAForeignByteAnywhere) {
  std::mt19937 rng(63);
  for (const kit::VectorPath path : CheckedScanKernels().Paths()) {
    const kit::PathScope scope(CheckedScanKernels(), path);
    for (const NamedSet& s : kChecks) {
      const std::string members = Members(s.set, true);
      const std::size_t n = (1 << 20) + 45;
      std::string text(n, '\0');
      for (char& c : text) c = members[rng() % members.size()];
      EXPECT_TRUE(s.check(text.data(), n)) << s.name << " on " << PathName(path);
      for (std::size_t at : {std::size_t{0}, std::size_t{511}, std::size_t{512}, std::size_t{513},
                             std::size_t{4097}, n / 2, n - 33, n - 32, n - 17, n - 16, n - 1}) {
        const char kept = text[at];
        text[at] = '\x80';
        EXPECT_FALSE(s.check(text.data(), n)) << s.name << " on " << PathName(path) << " at " << at;
        text[at] = kept;
      }
    }
  }
}

// ---- The decoders' bulk ------------------------------------------------------------------------

// Mostly the characters that the vector blocks take, now and then one that ends a block: rare
// is the share (one in rare) of the others.
std::string DecoderText(std::mt19937& rng, std::size_t n, std::string_view common,
                        std::string_view others, unsigned rare) {
  std::string s(n, '\0');
  for (char& c : s)
    c = rng() % rare == 0 ? others[rng() % others.size()] : common[rng() % common.size()];
  return s;
}

// Decodes on every path of its blocks (kernels) as ref does; refuses (refused) every text that
// holds a byte outside alphabet.
template <class Decoder, class Ref, class Refused>
void ExpectDecodersAgree(dispatch::Choice& kernels, std::string_view common,
                         std::string_view others, Ref&& ref, Refused&& refused,
                         std::string_view alphabet, unsigned seed) {
  std::mt19937 rng(seed);
  for (const kit::VectorPath path : kernels.Paths()) {
    const kit::PathScope scope(kernels, path);
    for (unsigned rare : {1000000u, 300u, 40u, 3u}) {
      for (std::size_t offset : {0u, 1u, 7u, 33u}) {
        for (std::size_t length = 0; length <= 300; ++length) {
          const std::string text = DecoderText(rng, length, common, others, rare);
          Decoder whole;
          ASSERT_EQ(kit::FeedInPieces(whole, text, {length}, offset), ref(text))
              << PathName(path) << ", " << offset << "+" << length << ": "
              << ::testing::PrintToString(text);
          Decoder pieces;
          ASSERT_EQ(kit::FeedInPieces(pieces, text, kit::RandomSplit(rng, length), offset),
                    ref(text))
              << PathName(path) << " in pieces: " << ::testing::PrintToString(text);
          ASSERT_EQ(refused(whole), !kit::AllOf(text, alphabet))
              << PathName(path) << ": " << ::testing::PrintToString(text);
          ASSERT_EQ(refused(pieces), refused(whole))
              << PathName(path) << " in pieces: " << ::testing::PrintToString(text);
        }
      }
      const std::string large = DecoderText(rng, (1 << 20) + 45, common, others, rare * 1000);
      Decoder decoder;
      EXPECT_TRUE(kit::FeedInPieces(decoder, large, {large.size()}) == ref(large))
          << PathName(path) << ", one in " << rare * 1000;
      EXPECT_EQ(refused(decoder), !kit::AllOf(large, alphabet)) << PathName(path);
    }
  }
}

// "=" (the value 64) and foreign bytes end a vector block: the groups of the tables take over,
// and a foreign byte stops the decoder.
TEST(CheckedDecoders, BitStreamAgreesWithTheReference) {
  ExpectDecodersAgree<BitStreamBase64Decoder>(
      BitStreamDecodeKernels(), MimeAlphabet, "=====!\x80 \n", kit::RefBitStreamDecode,
      [](const BitStreamBase64Decoder& d) { return d.Stopped(); }, BitStreamAlphabet, 64);
}

// A space ends a vector block; a byte outside Digits64 is the digit -1 on every path, and makes
// the decoder Foreign.
TEST(CheckedDecoders, CodePairsAgreeWithTheReference) {
  ExpectDecodersAgree<CharCodes64Decoder>(
      Codes64DecodeKernels(), Digits64, "     !=\x80\xFF-",
      [](std::string_view t) { return kit::RefDecodeCharCodes(t, 64); },
      [](const CharCodes64Decoder& d) { return d.Foreign(); }, std::string(Digits64) + " ", 65);
}

}  // namespace
}  // namespace morvane

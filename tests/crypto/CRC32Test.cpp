#include "crypto/CRC32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/crypto/TestBytes.h"

namespace morvane {
namespace {

// The check one bit at a time, straight from the polynomial.
std::uint32_t BitwiseCrc(std::string_view text) {
  std::uint32_t c = 0xFFFFFFFF;
  for (unsigned char b : text) {
    c ^= b;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320 : c >> 1;
  }
  return ~c;
}

std::uint32_t OfText(std::string_view text) {
  std::uint32_t crc = 0x12345678;
  Crc32OfText(text, crc);
  return crc;
}

TEST(Crc32, KnownValues) {
  struct Case {
    std::string text;
    std::uint32_t crc;
  };
  for (const Case& c :
       {Case{"", 0x00000000}, Case{"abc", 0x352441C2}, Case{"123456789", 0xCBF43926},
        Case{"The quick brown fox jumps over the lazy dog", 0x414FA339},
        Case{std::string(32, '\0'), 0x190A55AD}, Case{testing::AllByteValues(), 0x29058C73}}) {
    EXPECT_EQ(OfText(c.text), c.crc) << c.text.size() << " bytes";
  }
}

// Lengths around every block size of both paths, at several alignments.
TEST(Crc32, BothPathsAgreeWithBitwiseCheck) {
  std::mt19937 rng(3);
  const std::string data = testing::RandomText(rng, 5000);
  for (std::size_t offset : {0u, 1u, 3u, 8u, 13u}) {
    for (std::size_t length = 0; length < 700; ++length) {
      const std::string_view piece(data.data() + offset, length);
      const std::uint32_t expected = BitwiseCrc(piece);
      ASSERT_EQ(Crc32UpdatePortable(0, piece.data(), length), expected) << offset << "+" << length;
      ASSERT_EQ(Crc32UpdateClmul(0, piece.data(), length), expected) << offset << "+" << length;
      ASSERT_EQ(Crc32UpdateVpclmul(0, piece.data(), length), expected) << offset << "+" << length;
      // Continued from a value left by an earlier piece.
      ASSERT_EQ(Crc32UpdateVpclmul(0x12345678, piece.data(), length),
                Crc32UpdatePortable(0x12345678, piece.data(), length))
          << offset << "+" << length;
    }
  }
  const std::string_view big(data.data() + 5, 4990);
  EXPECT_EQ(Crc32UpdateClmul(0, big.data(), big.size()), BitwiseCrc(big));
  EXPECT_EQ(Crc32UpdateVpclmul(0, big.data(), big.size()), BitwiseCrc(big));
  EXPECT_EQ(OfText(big), BitwiseCrc(big));
}

TEST(Crc32, BothPathsAgreeOnLargeInput) {
  if (!Crc32HasClmul()) GTEST_SKIP() << "no carry-less multiply on this processor";
  std::mt19937 rng(5);
  const std::string data = testing::RandomText(rng, (1 << 20) + 77);
  EXPECT_EQ(Crc32UpdateClmul(0, data.data(), data.size()),
            Crc32UpdatePortable(0, data.data(), data.size()));
  EXPECT_EQ(Crc32UpdateVpclmul(0, data.data() + 3, data.size() - 3),
            Crc32UpdatePortable(0, data.data() + 3, data.size() - 3));
}

TEST(Crc32, UpdateOverAnySplitEqualsWholeText) {
  std::mt19937 rng(9);
  for (std::size_t length : {0u, 1u, 63u, 64u, 65u, 1000u, 4096u, 10007u}) {
    const std::string text = testing::RandomText(rng, length);
    const std::uint32_t whole = OfText(text);
    for (int round = 0; round < 5; ++round) {
      std::uint32_t crc = 0;
      const auto cuts = testing::RandomSplit(rng, length);
      for (std::size_t k = 1; k < cuts.size(); ++k) {
        crc = Crc32Update(crc, text.data() + cuts[k - 1], cuts[k] - cuts[k - 1]);
      }
      ASSERT_EQ(crc, whole) << "length " << length;
    }
  }
}

}  // namespace
}  // namespace morvane

/*
 * Checks the CRC-32 code against known values, a reference implementation and its own portable
 * path. Crc32OfText computes a whole text, while Crc32Update continues from the value it is given,
 * which is 0 for a new text. The parameterized tests select one kernel path at a time through a
 * scope object, and the last test feeds random pieces without selecting a path.
 */
#include "crypto/CRC32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "crypto/CRC32Testing.h"
#include "tests/support/Bytes.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Pieces.h"
#include "tests/support/References.h"
#include "tests/support/VectorPaths.h"

namespace morvane {
namespace {

// The start value is junk on purpose: the known values come out only if Crc32OfText overwrites it
// instead of continuing from it.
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
        Case{std::string(32, '\0'), 0x190A55AD}, Case{kit::AllByteValues(), 0x29058C73}}) {
    EXPECT_EQ(OfText(c.text), c.crc) << c.text.size() << " bytes";
  }
}

class Crc32Paths : public ::testing::TestWithParam<kit::VectorPath> {};

// Lengths around every block size of the path, at several alignments, continued from 0 and from
// a finished value.
TEST_P(Crc32Paths, AgreesWithBitwiseCheck) {
  const kit::PathScope path(Crc32Kernels(), GetParam());
  const auto update = Crc32Update;
  std::mt19937 rng(3);
  const std::string data = kit::RandomText(rng, 5000);
  for (std::size_t offset : {0u, 1u, 3u, 8u, 13u}) {
    for (std::size_t length = 0; length < 700; ++length) {
      const std::string_view piece(data.data() + offset, length);
      ASSERT_EQ(update(0, piece.data(), length), kit::RefCrc32(piece)) << offset << "+" << length;
    }
  }
  const std::string_view big(data.data() + 5, 4990);
  EXPECT_EQ(update(0, big.data(), big.size()), kit::RefCrc32(big));
  // The finished value of the first 1000 bytes goes in as the start, so the remaining 3990 must
  // lead to the value of all 4990.
  EXPECT_EQ(update(kit::RefCrc32(big.substr(0, 1000)), big.data() + 1000, big.size() - 1000),
            kit::RefCrc32(big));
  EXPECT_EQ(OfText(big), kit::RefCrc32(big));
}

TEST_P(Crc32Paths, AgreesWithPortableOnLargeInput) {
  if (!dispatch::Runs(GetParam())) GTEST_SKIP() << "this processor does not run the path";
  std::mt19937 rng(5);
  const std::string data = kit::RandomText(rng, (1 << 20) + 77);
  auto on = [&](kit::VectorPath path) {
    const kit::PathScope scope(Crc32Kernels(), path);
    // A scope that fell back to another path would make the comparison below prove nothing.
    EXPECT_EQ(scope.Runs(), path);
    return Crc32Update(0, data.data(), data.size());
  };
  EXPECT_EQ(on(GetParam()), on(kit::VectorPath::Portable));
}

INSTANTIATE_TEST_SUITE_P(Paths, Crc32Paths, ::testing::ValuesIn(Crc32Kernels().Paths()),
                         kit::ByPath());

TEST(Crc32, UpdateOverAnySplitEqualsWholeText) {
  std::mt19937 rng(9);
  for (std::size_t length : {0u, 1u, 63u, 64u, 65u, 1000u, 4096u, 10007u}) {
    const std::string text = kit::RandomText(rng, length);
    const std::uint32_t whole = OfText(text);
    for (int round = 0; round < 5; ++round) {
      // 0 is the CRC of the empty text and so the right start for a chain of updates.
      std::uint32_t crc = 0;
      kit::ForEachPiece(text, kit::RandomSplit(rng, length), [&](const char* piece, std::size_t k) {
        crc = Crc32Update(crc, piece, k);
      });
      ASSERT_EQ(crc, whole) << "length " << length;
    }
  }
}

}  // namespace
}  // namespace morvane

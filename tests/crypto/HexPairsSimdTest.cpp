// The vector hexadecimal pair readers against the portable one.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "crypto/UEncrypt.h"
#include "crypto/UEncryptTesting.h"
#include "tests/support/Bytes.h"
#include "tests/support/VectorPaths.h"

namespace morvane {
namespace {

// ReadHexPairs (ReadNotHexPairs with complement) and CountHexPairs on a path, or on the
// run-time choice (no path).
struct Reader {
  std::string name;
  std::optional<kit::VectorPath> path;
  std::size_t read(const char* hex, std::size_t pairs, std::uint8_t* out, bool complement) const {
    const kit::PathScope scope(HexReadingKernels(), path);
    return complement ? ReadNotHexPairs(hex, pairs, out) : ReadHexPairs(hex, pairs, out);
  }
  std::size_t count(const char* hex, std::size_t pairs) const {
    const kit::PathScope scope(HexReadingKernels(), path);
    return CountHexPairs(hex, pairs);
  }
};

const Reader kPortable{"Portable", kit::VectorPath::Portable};

// Every vector path and the run-time choice.
const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers = [] {
    std::vector<Reader> all;
    for (const kit::NamedPath& p : kit::VectorPathsAndChoice(HexReadingKernels()))
      all.push_back({p.name, p.path});
    return all;
  }();
  return readers;
}

// The pair text of the bytes in random case.
std::string MixedCaseHex(std::mt19937& rng, const std::string& bytes) {
  std::string hex = TextToHex(bytes);
  for (char& c : hex)
    if (c >= 'A' && c <= 'F' && rng() % 2) c = static_cast<char>(c + 32);
  return hex;
}

// Runs every reader and the portable one on the same text and compares the answer, the bytes
// written and the guard bytes around them.
void ExpectSameAsPortable(const std::string& hex, std::size_t at, std::size_t pairs,
                          const std::string& what) {
  constexpr std::size_t kGuard = 40;
  for (bool complement : {false, true}) {
    std::string expected(kGuard + pairs + kGuard, '#');
    const std::size_t good =
        kPortable.read(hex.data() + at, pairs,
                       reinterpret_cast<std::uint8_t*>(expected.data() + kGuard), complement);
    for (const Reader& r : Readers()) {
      std::string out(kGuard + pairs + kGuard, '#');
      ASSERT_EQ(r.read(hex.data() + at, pairs, reinterpret_cast<std::uint8_t*>(out.data() + kGuard),
                       complement),
                good)
          << r.name << " " << what << " complement " << complement;
      // Past the first bad pair a reader may have written anything; before it, the bytes.
      ASSERT_EQ(out.substr(0, kGuard + good), expected.substr(0, kGuard + good))
          << r.name << " " << what << " complement " << complement;
      ASSERT_EQ(out.substr(kGuard + pairs), std::string(kGuard, '#')) << r.name << " " << what;
    }
  }
  // The counters that judge the pairs without writing them give the readers' answer.
  std::string bytes(pairs, '\0');
  const std::size_t good =
      kPortable.read(hex.data() + at, pairs, reinterpret_cast<std::uint8_t*>(bytes.data()), false);
  for (const Reader& r : Readers())
    ASSERT_EQ(r.count(hex.data() + at, pairs), good) << "counter " << r.name << " " << what;
  ASSERT_EQ(kPortable.count(hex.data() + at, pairs), good) << "portable counter " << what;
  ASSERT_EQ(CountHexPairs(hex.data() + at, pairs), good) << "CountHexPairs " << what;
}

TEST(HexPairsSimd, EveryLengthAndAlignmentAgreesWithPortable) {
  std::mt19937 rng(21);
  const std::string hex = MixedCaseHex(rng, kit::RandomText(rng, 400));
  for (std::size_t at = 0; at < 33; at += (at < 4 ? 1 : 7))
    for (std::size_t pairs = 0; pairs <= 300; ++pairs)
      ExpectSameAsPortable(hex, at, pairs, std::to_string(at) + "+" + std::to_string(pairs));
}

TEST(HexPairsSimd, EveryByteValueReadsBackInBothCases) {
  const std::string all = kit::AllByteValues();
  std::string lower = TextToHex(all);
  for (char& c : lower)
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c + 32);
  for (const std::string& hex : {TextToHex(all), lower}) {
    for (const Reader& r : Readers()) {
      std::string out(256, '\0'), inverted(256, '\0');
      ASSERT_EQ(r.read(hex.data(), 256, reinterpret_cast<std::uint8_t*>(out.data()), false), 256u)
          << r.name;
      ASSERT_EQ(r.read(hex.data(), 256, reinterpret_cast<std::uint8_t*>(inverted.data()), true),
                256u)
          << r.name;
      EXPECT_EQ(out, all) << r.name;
      EXPECT_EQ(inverted, NotBytes(all)) << r.name;
    }
  }
}

// Every character that is no digit, at every place of a vector step, first or second of its
// pair: the readers report the same pair and write the same bytes before it.
TEST(HexPairsSimd, FindsTheSameFirstBadPairForEveryCharacterAndPlace) {
  std::mt19937 rng(22);
  const std::string base = MixedCaseHex(rng, kit::RandomText(rng, 100));
  for (int c = 0; c < 256; ++c) {
    const bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    if (digit) continue;
    for (std::size_t place : {0u, 1u, 30u, 31u, 32u, 63u, 64u, 65u, 127u, 150u, 199u}) {
      std::string hex = base;
      hex[place] = static_cast<char>(c);
      if (place == 150) hex[170] = 'g';  // a second bad pair after the first
      ExpectSameAsPortable(hex, 0, 100,
                           "char " + std::to_string(c) + " at " + std::to_string(place));
    }
  }
}

TEST(HexPairsSimd, LargeInputAgreesWithPortable) {
  std::mt19937 rng(23);
  const std::string bytes = kit::RandomText(rng, (1 << 20) + 13);
  const std::string hex = " " + MixedCaseHex(rng, bytes);
  for (const Reader& r : Readers()) {
    for (bool complement : {false, true}) {
      std::string out(bytes.size(), '\0');
      ASSERT_EQ(r.read(hex.data() + 1, bytes.size(), reinterpret_cast<std::uint8_t*>(out.data()),
                       complement),
                bytes.size());
      EXPECT_TRUE(out == (complement ? NotBytes(bytes) : bytes)) << r.name;
    }
  }
  EXPECT_EQ(NotDecodeHex(hex.substr(1)), NotBytes(bytes));
  EXPECT_EQ(HexToText(hex.substr(1)), bytes);
}

}  // namespace
}  // namespace morvane

// The vector paths of the character codes and the URL decoder against their portable paths.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseCoresTesting.h"
#include "convbase/ConvBaseX.h"
#include "tests/support/Bytes.h"
#include "tests/support/Pieces.h"
#include "tests/support/References.h"
#include "tests/support/VectorPaths.h"

namespace morvane {
namespace {

// ---- Two-digit base-64 codes --------------------------------------------------------------------

// WriteCodes64 on a path, or on the run-time choice (no path).
struct NamedWriter {
  std::string name;
  std::optional<kit::VectorPath> path;
  char* write(const char* in, std::size_t n, char* out) const {
    const kit::PathScope scope(Codes64Kernels(), path);
    return WriteCodes64(in, n, out);
  }
};

char* WriteCodes64Portable(const char* in, std::size_t n, char* out) {
  const kit::PathScope scope(Codes64Kernels(), kit::VectorPath::Portable);
  return WriteCodes64(in, n, out);
}

// Every vector path, and the run-time choice.
std::vector<NamedWriter> CodesWriters() {
  std::vector<NamedWriter> writers;
  for (const kit::NamedPath& p : kit::VectorPathsAndChoice(Codes64Kernels()))
    writers.push_back({p.name, p.path});
  return writers;
}

// Two base-64 digits a byte, as the reference writes them.
std::string SlowCodes(std::string_view bytes) {
  return kit::RefEncodeCharCodes(bytes, static_cast<std::int64_t>(bytes.size()), 64);
}

TEST(Codes64Vector, EveryByteValue) {
  const std::string all = kit::AllByteValues();
  std::string expected(512, '\0');
  WriteCodes64Portable(all.data(), all.size(), expected.data());
  EXPECT_EQ(expected, SlowCodes(all));
  for (const NamedWriter& w : CodesWriters()) {
    std::string out(512, '\0');
    ASSERT_EQ(w.write(all.data(), all.size(), out.data()), out.data() + 512) << w.name;
    EXPECT_EQ(out, expected) << w.name;
  }
}

// Every length up to 300 at several alignments of input and output; nothing is written outside
// the digits.
TEST(Codes64Vector, EveryLengthAndAlignmentAgreesWithPortable) {
  std::mt19937 rng(31);
  const std::string data = kit::AllByteValues() + kit::RandomText(rng, 400);
  for (const NamedWriter& w : CodesWriters())
    EXPECT_EQ(
        kit::WriterDisagreement(
            data, 2, [&](const char* in, std::size_t n, char* out) { return w.write(in, n, out); },
            SlowCodes),
        "")
        << w.name;
}

TEST(Codes64Vector, LargeInputAgreesWithPortable) {
  std::mt19937 rng(32);
  const std::string data = kit::RandomText(rng, (1 << 20) + 45);
  std::string expected(2 * (data.size() - 5), '\0');
  WriteCodes64Portable(data.data() + 5, data.size() - 5, expected.data());
  for (const NamedWriter& w : CodesWriters()) {
    std::string out(expected.size(), '\0');
    w.write(data.data() + 5, data.size() - 5, out.data());
    EXPECT_TRUE(out == expected) << w.name;
  }
}

// ---- URL decoder --------------------------------------------------------------------------------

// Text rich in escapes: whole ones in both cases, "%" runs, cut-off ones, digits out of range
// ("G", ":"), in-range characters that are no digit ("@", "_"), "+", bytes with the top bit.
std::string UrlText(std::mt19937& rng, std::size_t n) {
  static const std::string kPieces[] = {
      "%41", "%c7", "%D1", "%%",   "%",    "%4",  "%G1", "%1:", "%@_", "%_@", "+",        "a",
      "Z",   "9",   " ",   "\xC7", "\x80", "%ff", "%0f", "=",   "%%%", "%+4", "%\xC7\x41"};
  std::string s;
  while (s.size() < n) s += kPieces[rng() % std::size(kPieces)];
  s.resize(n);
  return s;
}

// The text decoded in the given pieces, on the vector path or the portable one.
std::string Decode(const std::string& text, bool vector, const std::vector<std::size_t>& pieces) {
  const kit::PathScope scope(
      UrlDecodeKernels(), vector ? UrlDecodeKernels().Paths().back() : kit::VectorPath::Portable);
  UrlDecoder decoder;
  return kit::FeedInPieces(decoder, text, pieces);
}

std::vector<std::size_t> Whole(std::size_t n) {
  return {n};
}

TEST(UrlDecodeVector, EveryLengthAndAlignmentAgreesWithPortable) {
  std::mt19937 rng(33);
  for (int round = 0; round < 4; ++round) {
    const std::string text = UrlText(rng, 340);
    for (std::size_t at = 0; at < 17; at += 4) {
      for (std::size_t length = 0; at + length <= text.size() && length <= 320; ++length) {
        const std::string piece = text.substr(at, length);
        ASSERT_EQ(Decode(piece, true, Whole(length)), Decode(piece, false, Whole(length)))
            << ::testing::PrintToString(piece);
      }
    }
  }
}

TEST(UrlDecodeVector, EveryByteValueInEveryPlaceOfAnEscape) {
  // An escape "%XY" at every place of a step, with every byte as X and as Y, among plain text
  // and other escapes.
  for (int b = 0; b < 256; ++b) {
    for (std::size_t place = 0; place < 20; ++place) {
      for (int which = 0; which < 3; ++which) {
        std::string text = std::string(place, 'a') + "%4A" + "b+c%41%42xyz0123456789";
        text[place + which] = static_cast<char>(b);
        text += text;
        ASSERT_EQ(Decode(text, true, Whole(text.size())), Decode(text, false, Whole(text.size())))
            << ::testing::PrintToString(text);
      }
    }
  }
}

TEST(UrlDecodeVector, PiecesAndLargeInputAgreeWithPortable) {
  std::mt19937 rng(34);
  for (int round = 0; round < 50; ++round) {
    const std::string text = UrlText(rng, 1 + rng() % 2000);
    ASSERT_EQ(Decode(text, true, kit::RandomSplit(rng, text.size())), UrlDecode(text))
        << ::testing::PrintToString(text);
    ASSERT_EQ(Decode(text, false, Whole(text.size())), UrlDecode(text));
  }
  const std::string large = UrlText(rng, (1 << 20) + 7) + UrlEncode(kit::RandomText(rng, 1 << 18));
  EXPECT_TRUE(Decode(large, true, Whole(large.size())) ==
              Decode(large, false, Whole(large.size())));
}

}  // namespace
}  // namespace morvane

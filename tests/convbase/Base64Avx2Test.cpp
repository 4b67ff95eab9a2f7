// The AVX2 paths of the MIME-alphabet cores against the portable path: the same bytes for every
// input, alignment and way of cutting the input into pieces, within the same buffer bounds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseCoresTesting.h"
#include "convbase/ConvBaseX.h"
#include "tests/support/Pieces.h"
#include "tests/support/VectorPaths.h"

namespace morvane {
namespace {

using kit::VectorPath;

class Base64Avx2 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!dispatch::Runs(VectorPath::Avx2)) GTEST_SKIP() << "this processor does not run AVX2";
  }

  // Random cuts of [0, n), empty pieces included, as piece lengths.
  std::vector<std::size_t> Cuts(std::size_t n) {
    std::vector<std::size_t> cuts;
    std::size_t pos = 0;
    while (pos < n) {
      pos += rng_() % 3 == 0 ? rng_() % 4 : rng_() % 80;
      if (pos > n) pos = n;
      cuts.push_back(pos);
    }
    return kit::PiecesAt(cuts, n);
  }

  std::string Bytes(std::size_t n) {
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng_());
    return s;
  }

  // Mostly alphabet characters, with foreign bytes, "=" runs and line breaks now and then.
  std::string MostlyMime(std::size_t n) {
    static const std::string extra = "=\r\n\xff\x80-.";
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
      if (rng_() % 16 != 0) {
        s[i] = MimeAlphabet[rng_() % 64];
      } else if (rng_() % 2 == 0) {
        std::size_t run = rng_() % 40;
        for (; run > 0 && i < n; --run) s[i++] = '=';
        if (i < n) s[i] = '=';
      } else {
        s[i] = extra[rng_() % extra.size()];
      }
    }
    return s;
  }

  std::mt19937 rng_{20261222};
};

ByteSet Ignore(std::string_view members) {
  ByteSet s;
  for (char c : members) s.Add(static_cast<std::uint8_t>(c));
  return s;
}

TEST_F(Base64Avx2, EncoderMatchesPortable) {
  // The pieces sit at several offsets into their blocks, so loads at every alignment are met.
  for (std::size_t len = 0; len <= 300; ++len) {
    const std::string text = Bytes(len);
    for (std::size_t offset : {0, 1, 7, 13, 31}) {
      std::string mime, bits;
      {
        kit::PathScope portable(Base64Kernels(), VectorPath::Portable);
        mime = MimeEncode(text);
        bits = TextToBase64(text);
      }
      Base64AlphabetEncoder enc(MimeAlphabet, true, 4, '=');
      ASSERT_EQ(kit::FeedInPieces(enc, text, {len}, offset), mime) << "length " << len;
      ASSERT_EQ(kit::FeedInPieces(enc, text, Cuts(len), offset), mime) << "length " << len;
      BitStreamBase64Encoder bitEnc;
      ASSERT_EQ(kit::FeedInPieces(bitEnc, text, Cuts(len), offset), bits) << "length " << len;
    }
  }
}

TEST_F(Base64Avx2, EncoderLongInputs) {
  for (std::size_t len : {4096, 65536 + 17}) {
    const std::string text = Bytes(len);
    std::string expected;
    {
      kit::PathScope portable(Base64Kernels(), VectorPath::Portable);
      expected = MimeEncode(text);
    }
    EXPECT_EQ(MimeEncode(text), expected);
    Base64AlphabetEncoder enc(MimeAlphabet, true, 4, '=');
    EXPECT_EQ(kit::FeedInPieces(enc, text, Cuts(len)), expected);
  }
}

// Every byte value turns up in the data (foreign bytes decode as 0), under ignore sets whose
// members share one value ("=") or not, where the held run is a count or kept bytes.
TEST_F(Base64Avx2, DecoderMatchesPortable) {
  const ByteSet ignores[] = {Ignore("="), Ignore(".Qz"), Ignore("")};
  for (std::size_t len = 0; len <= 300; ++len) {
    for (int kind = 0; kind < 2; ++kind) {
      const std::string text = kind == 0 ? Bytes(len) : MostlyMime(len);
      for (std::size_t offset : {0, 3, 17}) {
        for (const ByteSet& ignore : ignores) {
          std::string expected;
          {
            kit::PathScope portable(Base64Kernels(), VectorPath::Portable);
            expected = Base64DecodeWithAlphabet(text, MimeAlphabet, ignore);
          }
          ASSERT_EQ(Base64DecodeWithAlphabet(text, MimeAlphabet, ignore), expected)
              << "length " << len;
          Base64AlphabetDecoder dec(MimeAlphabet, ignore);
          ASSERT_EQ(kit::FeedInPieces(dec, text, Cuts(len), offset), expected) << "length " << len;
        }
      }
    }
  }
}

TEST_F(Base64Avx2, DecoderLongInputs) {
  for (std::size_t len : {4096, 65536 + 5}) {
    for (const std::string& text : {Bytes(len), MostlyMime(len), MimeEncode(Bytes(len))}) {
      std::string expected;
      {
        kit::PathScope portable(Base64Kernels(), VectorPath::Portable);
        expected = MimeDecode(text);
      }
      EXPECT_EQ(MimeDecode(text), expected);
      Base64AlphabetDecoder dec(MimeAlphabet, Ignore("="));
      EXPECT_EQ(kit::FeedInPieces(dec, text, Cuts(text.size())), expected);
    }
  }
}

// Encoding and decoding back gives the bytes, whichever path each side takes.
TEST_F(Base64Avx2, RoundTripAcrossPaths) {
  for (std::size_t len : {0, 1, 23, 24, 25, 95, 96, 97, 1000}) {
    const std::string text = Bytes(len);
    for (bool encodeVector : {false, true}) {
      const VectorPath vector = VectorPath::Avx2, portable = VectorPath::Portable;
      std::string encoded;
      {
        kit::PathScope encoding(Base64Kernels(), encodeVector ? vector : portable);
        encoded = MimeEncode(text);
      }
      kit::PathScope decoding(Base64Kernels(), encodeVector ? portable : vector);
      EXPECT_EQ(MimeDecode(encoded), text) << "length " << len;
    }
  }
}

}  // namespace
}  // namespace morvane

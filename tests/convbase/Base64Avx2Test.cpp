// The AVX2 paths of the MIME-alphabet cores against the portable path: the same bytes for every
// input, alignment and way of cutting the input into pieces, within the same buffer bounds.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"

namespace morvane {
namespace {

constexpr std::size_t kGuard = 32;
constexpr char kSentinel = '\x5a';

class Base64Avx2 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Base64HasAvx2()) GTEST_SKIP() << "this processor does not run AVX2";
  }
  void TearDown() override { Base64AllowAvx2(true); }

  // Random cuts of [0, n), empty pieces included.
  std::vector<std::size_t> Cuts(std::size_t n) {
    std::vector<std::size_t> cuts;
    std::size_t pos = 0;
    while (pos < n) {
      pos += rng_() % 3 == 0 ? rng_() % 4 : rng_() % 80;
      if (pos > n) pos = n;
      cuts.push_back(pos);
    }
    return cuts;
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

// Feeds the pieces one by one, each into a buffer of exactly its bound with a guard after it.
template <class Core>
std::string RunPieces(Core& core, const char* in, std::size_t n,
                      const std::vector<std::size_t>& cuts) {
  std::string out;
  auto write = [&](std::size_t bound, auto&& op) {
    std::string buf(bound + kGuard, kSentinel);
    const std::size_t got = op(buf.data());
    EXPECT_LE(got, bound);
    EXPECT_EQ(buf.substr(bound), std::string(kGuard, kSentinel)) << "wrote past its bound";
    out.append(buf, 0, got);
  };
  std::size_t pos = 0;
  for (std::size_t k = 0; k <= cuts.size(); ++k) {
    const std::size_t end = k < cuts.size() ? cuts[k] : n;
    write(core.FeedBound(end - pos),
          [&](char* buf) { return core.Feed(in + pos, end - pos, buf); });
    pos = end;
  }
  write(static_cast<std::size_t>(core.FinishBound()), [&](char* buf) { return core.Finish(buf); });
  return out;
}

ByteSet Ignore(std::string_view members) {
  ByteSet s;
  for (char c : members) s.Add(static_cast<std::uint8_t>(c));
  return s;
}

TEST_F(Base64Avx2, EncoderMatchesPortable) {
  // The input sits at every offset of a buffer, so loads at every alignment are met.
  for (std::size_t len = 0; len <= 300; ++len) {
    const std::string text = Bytes(len);
    for (std::size_t offset : {0, 1, 7, 13, 31}) {
      std::string buf = Bytes(offset) + text;
      const char* in = buf.data() + offset;
      Base64AllowAvx2(false);
      const std::string mime = MimeEncode(text);
      const std::string bits = TextToBase64(text);
      Base64AllowAvx2(true);
      Base64AlphabetEncoder enc(MimeAlphabet, true, 4, '=');
      ASSERT_EQ(RunPieces(enc, in, len, {}), mime) << "length " << len;
      ASSERT_EQ(RunPieces(enc, in, len, Cuts(len)), mime) << "length " << len;
      BitStreamBase64Encoder bitEnc;
      ASSERT_EQ(RunPieces(bitEnc, in, len, Cuts(len)), bits) << "length " << len;
    }
  }
}

TEST_F(Base64Avx2, EncoderLongInputs) {
  for (std::size_t len : {4096, 65536 + 17}) {
    const std::string text = Bytes(len);
    Base64AllowAvx2(false);
    const std::string expected = MimeEncode(text);
    Base64AllowAvx2(true);
    EXPECT_EQ(MimeEncode(text), expected);
    Base64AlphabetEncoder enc(MimeAlphabet, true, 4, '=');
    EXPECT_EQ(RunPieces(enc, text.data(), len, Cuts(len)), expected);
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
        std::string buf = Bytes(offset) + text;
        const char* in = buf.data() + offset;
        for (const ByteSet& ignore : ignores) {
          Base64AllowAvx2(false);
          const std::string expected = Base64DecodeWithAlphabet(text, MimeAlphabet, ignore);
          Base64AllowAvx2(true);
          ASSERT_EQ(Base64DecodeWithAlphabet(text, MimeAlphabet, ignore), expected)
              << "length " << len;
          Base64AlphabetDecoder dec(MimeAlphabet, ignore);
          ASSERT_EQ(RunPieces(dec, in, len, Cuts(len)), expected) << "length " << len;
        }
      }
    }
  }
}

TEST_F(Base64Avx2, DecoderLongInputs) {
  for (std::size_t len : {4096, 65536 + 5}) {
    for (const std::string& text : {Bytes(len), MostlyMime(len), MimeEncode(Bytes(len))}) {
      Base64AllowAvx2(false);
      const std::string expected = MimeDecode(text);
      Base64AllowAvx2(true);
      EXPECT_EQ(MimeDecode(text), expected);
      Base64AlphabetDecoder dec(MimeAlphabet, Ignore("="));
      EXPECT_EQ(RunPieces(dec, text.data(), text.size(), Cuts(text.size())), expected);
    }
  }
}

// Encoding and decoding back gives the bytes, whichever path each side takes.
TEST_F(Base64Avx2, RoundTripAcrossPaths) {
  for (std::size_t len : {0, 1, 23, 24, 25, 95, 96, 97, 1000}) {
    const std::string text = Bytes(len);
    for (bool encodeVector : {false, true}) {
      Base64AllowAvx2(encodeVector);
      const std::string encoded = MimeEncode(text);
      Base64AllowAvx2(!encodeVector);
      EXPECT_EQ(MimeDecode(encoded), text) << "length " << len;
    }
  }
}

}  // namespace
}  // namespace morvane

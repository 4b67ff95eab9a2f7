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

namespace morvane {
namespace {

constexpr std::size_t kGuard = 8;
constexpr char kSentinel = '\x5a';

template <class Core>
std::string RunPieces(Core& core, const std::string& in, const std::vector<std::size_t>& cuts) {
  std::string out;
  std::size_t pos = 0;
  auto check = [&](const std::string& buf, std::size_t bound, std::size_t n) {
    EXPECT_LE(n, bound);
    for (std::size_t i = bound; i < buf.size(); ++i)
      if (buf[i] != kSentinel) {
        ADD_FAILURE() << "wrote past its bound at " << i - bound;
        break;
      }
  };
  for (std::size_t k = 0; k <= cuts.size(); ++k) {
    std::size_t end = k < cuts.size() ? cuts[k] : in.size();
    std::size_t len = end - pos;
    std::size_t bound = core.FeedBound(len);
    std::string buf(bound + kGuard, kSentinel);
    std::size_t n = core.Feed(in.data() + pos, len, buf.data());
    check(buf, bound, n);
    out.append(buf, 0, n);
    pos = end;
  }
  auto bound = static_cast<std::size_t>(core.FinishBound());
  std::string buf(bound + kGuard, kSentinel);
  std::size_t n = core.Finish(buf.data());
  check(buf, bound, n);
  out.append(buf, 0, n);
  return out;
}

// As RunPieces, but a held run that the next piece ends goes out through ReleaseHeld in steps
// of at most step bytes, so that every Feed is sized as if nothing were held.
std::string RunReleasing(Base64AlphabetDecoder& core, const std::string& in,
                         const std::vector<std::size_t>& cuts, std::size_t step) {
  std::string out;
  std::size_t pos = 0;
  auto write = [&](std::size_t bound, auto&& op) {
    std::string buf(bound + kGuard, kSentinel);
    const std::size_t n = op(buf.data());
    EXPECT_LE(n, bound);
    EXPECT_EQ(buf.substr(bound), std::string(kGuard, kSentinel)) << "wrote past its bound";
    out.append(buf, 0, n);
  };
  for (std::size_t k = 0; k <= cuts.size(); ++k) {
    const std::size_t end = k < cuts.size() ? cuts[k] : in.size();
    const char* piece = in.data() + pos;
    const std::size_t len = end - pos;
    if (core.EndsHeldRun(piece, len)) {
      while (core.Held() > 0)
        write(Base64AlphabetDecoder::ReleaseBound(step),
              [&](char* buf) { return core.ReleaseHeld(step, buf); });
    }
    const std::size_t unheld = (3 * len) / 4 + 3;
    if (core.Held() == 0) {
      EXPECT_EQ(core.FeedBound(len), unheld);
    }
    write(core.FeedBound(len), [&](char* buf) { return core.Feed(piece, len, buf); });
    pos = end;
  }
  write(Base64AlphabetDecoder::FinishBound(), [&](char* buf) { return core.Finish(buf); });
  return out;
}

std::string RandomFrom(std::mt19937& rng, std::string_view chars, std::size_t maxLen) {
  std::string s(rng() % (maxLen + 1), '\0');
  for (auto& c : s) c = chars[rng() % chars.size()];
  return s;
}

std::string RandomBytes(std::mt19937& rng, std::size_t maxLen) {
  std::string s(rng() % (maxLen + 1), '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

ByteSet MimeIgnore() {
  ByteSet s;
  s.Add('=');
  return s;
}

ByteSet MixedIgnore() {  // members of different decode values
  ByteSet s;
  s.Add('.');
  s.Add('Q');
  s.Add('z');
  return s;
}

// Data, a long run of ignore-set bytes, data, and now and then a long trailing run.
std::string WithLongRuns(std::mt19937& rng, std::string_view data, std::string_view run) {
  std::string s =
      RandomFrom(rng, data, 20) + RandomFrom(rng, run, 3000) + RandomFrom(rng, data, 20);
  if (rng() % 2) s += RandomFrom(rng, run, 3000);
  return s;
}

struct Codec {
  const char* name;
  std::function<std::string(const std::string&, const std::vector<std::size_t>&)> pieces;
  std::function<std::string(const std::string&)> whole;
  std::function<std::string(std::mt19937&)> input;
};

const std::string kMimeChars = std::string(MimeAlphabet) + "====\r\n";
const std::string kBitChars = std::string(BitStreamAlphabet) + std::string(50, 'A') + "-";
const std::string kUrlChars = "%%%%++0123456789aAfFgG:@`/x \xff";
const std::string kCodeChars = std::string(Digits64) + "      -\xff";

const Codec kCodecs[] = {
    {"MimeEncode",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetEncoder core(MimeAlphabet, true, 4, '=');
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) { return MimeEncode(in); },
     [](std::mt19937& rng) { return RandomBytes(rng, 80); }},
    {"EncodeXxWidth7Star",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetEncoder core(XxAlphabet, true, 7, '*');
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) { return Base64EncodeWithAlphabet(in, XxAlphabet, true, 7, '*'); },
     [](std::mt19937& rng) { return RandomBytes(rng, 80); }},
    {"MimeDecode",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(MimeAlphabet, MimeIgnore());
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) { return MimeDecode(in); },
     [](std::mt19937& rng) { return RandomFrom(rng, kMimeChars, 40); }},
    {"MimeDecodeOfEncoded",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(MimeAlphabet, MimeIgnore());
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) { return MimeDecode(in); },
     [](std::mt19937& rng) { return MimeEncode(RandomBytes(rng, 60)); }},
    {"DecodeMixedIgnoreSet",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(MimeAlphabet, MixedIgnore());
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) {
       return Base64DecodeWithAlphabet(in, MimeAlphabet, MixedIgnore());
     },
     [](std::mt19937& rng) { return RandomFrom(rng, "TWFu..QQzz=", 40); }},
    {"MimeDecodeLongRuns",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(MimeAlphabet, MimeIgnore());
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) { return MimeDecode(in); },
     [](std::mt19937& rng) { return WithLongRuns(rng, kMimeChars, "="); }},
    {"MimeDecodeLongRunsReleased",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(MimeAlphabet, MimeIgnore());
       return RunReleasing(core, in, cuts, 1 + in.size() % 37);
     },
     [](const std::string& in) { return MimeDecode(in); },
     [](std::mt19937& rng) { return WithLongRuns(rng, kMimeChars, "="); }},
    {"DecodeMixedIgnoreSetLongRunsReleased",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(MimeAlphabet, MixedIgnore());
       return RunReleasing(core, in, cuts, 1 + in.size() % 37);
     },
     [](const std::string& in) {
       return Base64DecodeWithAlphabet(in, MimeAlphabet, MixedIgnore());
     },
     [](std::mt19937& rng) { return WithLongRuns(rng, "TWFu..QQzz=", ".Qz"); }},
    {"XXDecodeReleased",  // an empty ignore set: nothing is ever held
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(XxAlphabet, ByteSet{});
       return RunReleasing(core, in, cuts, 5);
     },
     [](const std::string& in) { return XXDecode(in); },
     [](std::mt19937& rng) { return RandomBytes(rng, 40); }},
    {"XXDecode",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       Base64AlphabetDecoder core(XxAlphabet, ByteSet{});
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) { return XXDecode(in); },
     [](std::mt19937& rng) { return RandomBytes(rng, 40); }},
    {"TextToBase64",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       BitStreamBase64Encoder core;
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) { return TextToBase64(in); },
     [](std::mt19937& rng) { return RandomBytes(rng, 80); }},
    {"Base64ToText",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       BitStreamBase64Decoder core;
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) { return Base64ToText(in); },
     [](std::mt19937& rng) { return RandomFrom(rng, kBitChars, 60); }},
    {"UrlEncode",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       UrlEncoder core;
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) { return UrlEncode(in); },
     [](std::mt19937& rng) { return RandomBytes(rng, 60); }},
    {"UrlDecode",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       UrlDecoder core;
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) { return UrlDecode(in); },
     [](std::mt19937& rng) { return RandomFrom(rng, kUrlChars, 40); }},
    {"EncodeCharCodes64",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       CharCodes64Encoder core;
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) {
       return EncodeCharCodes(in, static_cast<std::int64_t>(in.size()), 64);
     },
     [](std::mt19937& rng) { return RandomBytes(rng, 60); }},
    {"DecodeCharCodes64",
     [](const std::string& in, const std::vector<std::size_t>& cuts) {
       CharCodes64Decoder core;
       return RunPieces(core, in, cuts);
     },
     [](const std::string& in) { return DecodeCharCodes(in, 64); },
     [](std::mt19937& rng) { return RandomFrom(rng, kCodeChars, 40); }},
};

class CoreSplits : public ::testing::TestWithParam<Codec> {};

TEST_P(CoreSplits, RandomSplitsMatchWholeText) {
  const Codec& codec = GetParam();
  std::mt19937 rng(1234);
  for (int round = 0; round < 400; ++round) {
    std::string in = codec.input(rng);
    std::string expected = codec.whole(in);
    std::vector<std::size_t> cuts(rng() % 6);
    for (auto& c : cuts) c = in.empty() ? 0 : rng() % (in.size() + 1);
    std::sort(cuts.begin(), cuts.end());
    ASSERT_EQ(codec.pieces(in, cuts), expected) << "input of " << in.size() << " bytes";
  }
}

TEST_P(CoreSplits, OneBytePiecesMatchWholeText) {
  const Codec& codec = GetParam();
  std::mt19937 rng(99);
  for (int round = 0; round < 100; ++round) {
    std::string in = codec.input(rng);
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i <= in.size(); ++i) cuts.push_back(i);  // with empty pieces too
    ASSERT_EQ(codec.pieces(in, cuts), codec.whole(in));
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, CoreSplits, ::testing::ValuesIn(kCodecs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cores, ReusableAfterFinish) {
  Base64AlphabetDecoder dec(MimeAlphabet, MimeIgnore());
  char out[16];
  std::size_t n = dec.Feed("TWF", 3, out);
  n += dec.Finish(out + n);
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
  original.reset();
  n += copy.Feed(" Man", 4, out + n);
  n += copy.Finish(out + n);
  EXPECT_EQ(std::string(out, n), expected);
}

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

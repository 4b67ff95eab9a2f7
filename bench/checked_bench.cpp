// The checked decoders' checks and bulk decoding on each of their paths (portable, SSSE3,
// AVX2), on a piece of 256 KiB as the streamed commands read it: bytes per second of input.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/inputs.h"
#include "convbase/CheckedScan.h"
#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"

namespace morvane::bench {
namespace {

using detail::CheckedPath;

constexpr std::size_t kPiece = 256 * 1024;

// For the benchmark's run, every check and decoder on the path.
struct OnPath {
  explicit OnPath(CheckedPath path) { detail::ForceCheckedPath(path); }
  ~OnPath() { detail::UnforceCheckedPath(); }
};

void BM_CheckBitStreamAlphabet(benchmark::State& state, CheckedPath path) {
  const OnPath on(path);
  const std::string& in = Input(Kind::BitStream, kPiece);
  for (auto _ : state)
    benchmark::DoNotOptimize(BitStreamBase64Decoder::AllInAlphabet(in.data(), in.size()));
  CountBytes(state, in.size());
}

void BM_CheckCodes64(benchmark::State& state, CheckedPath path) {
  const OnPath on(path);
  const std::string& in = Input(Kind::Codes64, kPiece);
  for (auto _ : state) benchmark::DoNotOptimize(IsValidCode(in, 64));
  CountBytes(state, in.size());
}

void BM_DecodeBitStream(benchmark::State& state, CheckedPath path) {
  const OnPath on(path);
  const std::string& in = Input(Kind::BitStream, kPiece);
  std::vector<char> out(BitStreamBase64Decoder::FeedBound(in.size()));
  for (auto _ : state) {
    BitStreamBase64Decoder decoder;
    benchmark::DoNotOptimize(decoder.Feed(in.data(), in.size(), out.data()));
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}

void BM_DecodeCodes64(benchmark::State& state, CheckedPath path) {
  const OnPath on(path);
  const std::string& in = Input(Kind::Codes64, kPiece);
  std::vector<char> out(CharCodes64Decoder::FeedBound(in.size()));
  for (auto _ : state) {
    CharCodes64Decoder decoder;
    benchmark::DoNotOptimize(decoder.Feed(in.data(), in.size(), out.data()));
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}

#define MORVANE_ON_EVERY_PATH(bm)                          \
  BENCHMARK_CAPTURE(bm, Portable, CheckedPath::kPortable); \
  BENCHMARK_CAPTURE(bm, Ssse3, CheckedPath::kSsse3);       \
  BENCHMARK_CAPTURE(bm, Avx2, CheckedPath::kAvx2)

MORVANE_ON_EVERY_PATH(BM_CheckBitStreamAlphabet);
MORVANE_ON_EVERY_PATH(BM_CheckCodes64);
MORVANE_ON_EVERY_PATH(BM_DecodeBitStream);
MORVANE_ON_EVERY_PATH(BM_DecodeCodes64);

}  // namespace
}  // namespace morvane::bench

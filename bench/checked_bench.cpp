// The checked decoders' checks on each of their paths (portable, SSSE3, AVX2) and their bulk
// decoding on each of its own (portable, AVX2), on a piece of 256 KiB as the streamed commands
// read it: bytes per second of input.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/inputs.h"
#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseCoresTesting.h"
#include "convbase/ConvBaseX.h"
#include "tests/support/VectorPaths.h"

namespace morvane::bench {
namespace {

using dispatch::Path;

constexpr std::size_t kPiece = 256 * 1024;

void BM_CheckBitStreamAlphabet(benchmark::State& state, Path path) {
  const kit::PathScope on(CheckedScanKernels(), path);
  const std::string& in = Input(Kind::BitStream, kPiece);
  for (auto _ : state)
    benchmark::DoNotOptimize(BitStreamBase64Decoder::AllInAlphabet(in.data(), in.size()));
  CountBytes(state, in.size());
}

void BM_CheckCodes64(benchmark::State& state, Path path) {
  const kit::PathScope on(CheckedScanKernels(), path);
  const std::string& in = Input(Kind::Codes64, kPiece);
  for (auto _ : state) benchmark::DoNotOptimize(IsValidCode(in, 64));
  CountBytes(state, in.size());
}

void BM_DecodeBitStream(benchmark::State& state, Path path) {
  const kit::PathScope on(BitStreamDecodeKernels(), path);
  const std::string& in = Input(Kind::BitStream, kPiece);
  std::vector<char> out(BitStreamBase64Decoder::FeedBound(in.size()));
  for (auto _ : state) {
    BitStreamBase64Decoder decoder;
    benchmark::DoNotOptimize(decoder.Feed(in.data(), in.size(), out.data()));
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}

void BM_DecodeCodes64(benchmark::State& state, Path path) {
  const kit::PathScope on(Codes64DecodeKernels(), path);
  const std::string& in = Input(Kind::Codes64, kPiece);
  std::vector<char> out(CharCodes64Decoder::FeedBound(in.size()));
  for (auto _ : state) {
    CharCodes64Decoder decoder;
    benchmark::DoNotOptimize(decoder.Feed(in.data(), in.size(), out.data()));
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}

// The check on each of its paths, the decoders on each path of their blocks.
#define MORVANE_ON_EVERY_CHECK_PATH(bm)            \
  BENCHMARK_CAPTURE(bm, Portable, Path::Portable); \
  BENCHMARK_CAPTURE(bm, Ssse3, Path::Ssse3);       \
  BENCHMARK_CAPTURE(bm, Avx2, Path::Avx2)
#define MORVANE_ON_EVERY_BLOCK_PATH(bm)            \
  BENCHMARK_CAPTURE(bm, Portable, Path::Portable); \
  BENCHMARK_CAPTURE(bm, Avx2, Path::Avx2)

MORVANE_ON_EVERY_CHECK_PATH(BM_CheckBitStreamAlphabet);
MORVANE_ON_EVERY_CHECK_PATH(BM_CheckCodes64);
MORVANE_ON_EVERY_BLOCK_PATH(BM_DecodeBitStream);
MORVANE_ON_EVERY_BLOCK_PATH(BM_DecodeCodes64);

}  // namespace
}  // namespace morvane::bench

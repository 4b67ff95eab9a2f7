// RC4, the keyed XOR and NOT transforms, CRC-32 and MD5.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/inputs.h"
#include "crypto/CRC32.h"
#include "crypto/MD5.h"
#include "crypto/RC4.h"
#include "crypto/UEncrypt.h"

namespace morvane::bench {
namespace {

std::size_t Size(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

// A view of the string's own bytes, not a copy: it is valid only while the string lives and is not
// changed.
const std::uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// ---- RC4
// -----------------------------------------------------------------------------------------

void BM_Rc4SetKey(benchmark::State& state) {
  Rc4State rc4;
  for (auto _ : state) {
    // The key is set again on every pass into the same state. Nothing reads the table afterwards,
    // so passing its address to DoNotOptimize and then clobbering memory is what keeps the writes
    // from being dropped.
    Rc4SetKey(rc4, BenchRc4Key, 5);
    benchmark::DoNotOptimize(rc4.S.data());
    benchmark::ClobberMemory();
  }
  // There is no input text here, so the rate is stated over the size of the table S.
  CountBytes(state, sizeof(rc4.S));
}
BENCHMARK(BM_Rc4SetKey);

void BM_Rc4Crypt(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  std::vector<std::uint8_t> out(in.size());
  Rc4State rc4;
  // The key is set once, before the loop, which leaves the key setup out of the measured time. The
  // output buffer is allocated ahead for the same reason.
  Rc4SetKey(rc4, BenchRc4Key, 5);
  for (auto _ : state) {
    Rc4Crypt(rc4, Bytes(in), out.data(), static_cast<std::int64_t>(in.size()));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_Rc4Crypt)->Apply(Sizes);

// ---- Hexadecimal pairs, XOR and NOT
// --------------------------------------------------------------

using TextOp = std::string (*)(std::string_view);
using KeyedOp = std::string (*)(std::string_view, std::uint16_t);

void RunText(benchmark::State& state, Kind kind, TextOp op) {
  const std::string& in = Input(kind, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(op(in));
  CountBytes(state, in.size());
}

void RunKeyed(benchmark::State& state, Kind kind, KeyedOp op) {
  const std::string& in = Input(kind, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(op(in, BenchXorKey));
  CountBytes(state, in.size());
}

// The two overloads are told apart by the type of the function passed: one without a key lands
// here, one that takes a 16-bit key in the other. The lambda runs long after this call has
// returned, so it captures kind and op by value; references would dangle.
void Register(const char* name, Kind kind, TextOp op) {
  benchmark::RegisterBenchmark(name, [=](benchmark::State& s) {
    RunText(s, kind, op);
  })->Apply(Sizes);
}

void Register(const char* name, Kind kind, KeyedOp op) {
  benchmark::RegisterBenchmark(name, [=](benchmark::State& s) {
    RunKeyed(s, kind, op);
  })->Apply(Sizes);
}

// The initialiser runs the registrations as a side effect, so they are in place before main asks
// the library to run. The constant itself is never read, hence the maybe_unused. Each decoder
// needs a kind it can read, such as Hex for HexToText.
[[maybe_unused]] const bool kTransformsRegistered = [] {
  Register("BM_TextToHex", Kind::Bytes, TextToHex);
  Register("BM_HexToText", Kind::Hex, HexToText);
  Register("BM_XorEncodeBytes", Kind::Bytes, XorEncodeBytes);
  Register("BM_XorDecodeBytes", Kind::Bytes, XorDecodeBytes);
  Register("BM_NotBytes", Kind::Bytes, NotBytes);
  Register("BM_XorEncodeHex", Kind::Bytes, XorEncodeHex);
  Register("BM_XorDecodeHex", Kind::Hex, XorDecodeHex);
  Register("BM_XorEncodeBase64", Kind::Bytes, XorEncodeBase64);
  Register("BM_XorDecodeBase64", Kind::BitStream, XorDecodeBase64);
  Register("BM_NotEncodeHex", Kind::Bytes, NotEncodeHex);
  Register("BM_NotDecodeHex", Kind::Hex, NotDecodeHex);
  return true;
}();

// ---- CRC-32
// --------------------------------------------------------------------------------------

void BM_Crc32OfText(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  for (auto _ : state) {
    // Declared inside the loop, so each pass starts from 0 and not from the previous checksum.
    std::uint32_t crc = 0;
    Crc32OfText(in, crc);
    benchmark::DoNotOptimize(crc);
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_Crc32OfText)->Apply(Sizes);

// ---- MD5
// -----------------------------------------------------------------------------------------

void BM_DigestText(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  for (auto _ : state) {
    Digest digest;
    DigestText(in, digest);
    benchmark::DoNotOptimize(digest.data());
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_DigestText)->Apply(Sizes);

// DigestStart, then DigestAdd in pieces of 1000 bytes (never block-aligned), then DigestFinish.
void BM_DigestAddPieces(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  for (auto _ : state) {
    // A fresh context for each pass, so no bytes or length carry over from the message before.
    DigestState ctx;
    DigestStart(ctx);
    // As 1000 is 15 blocks of 64 and 40 bytes more, pieces end inside a block: 40 bytes are left
    // over after the first and 16 after the second. The minimum shortens the last piece to what
    // remains.
    for (std::size_t at = 0; at < in.size(); at += 1000)
      DigestAdd(ctx, in.data() + at, std::min<std::size_t>(1000, in.size() - at));
    Digest digest;
    DigestFinish(ctx, digest);
    benchmark::DoNotOptimize(digest.data());
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_DigestAddPieces)->Apply(Sizes);

void BM_DigestBlock(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  for (auto _ : state) {
    // The starting state of MD5, set anew for each pass and then carried from block to block. No
    // padding or length is added, so the result is not the digest of the input.
    std::uint32_t words[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
    for (std::size_t at = 0; at + 64 <= in.size(); at += 64) DigestBlock(words, Bytes(in) + at);
    benchmark::DoNotOptimize(words);
  }
  // The loop skips a tail shorter than 64 bytes, so only whole blocks are counted: 100 bytes count
  // as 64.
  CountBytes(state, in.size() / 64 * 64);
}
BENCHMARK(BM_DigestBlock)->Apply(Sizes);

void BM_DigestToHex(benchmark::State& state) {
  Digest digest;
  // Computed once before the loop, so only the formatting is timed. The bytes counted are those of
  // the digest, not the hexadecimal characters.
  DigestText("abc", digest);
  for (auto _ : state) benchmark::DoNotOptimize(DigestToHex(digest));
  CountBytes(state, digest.size());
}
BENCHMARK(BM_DigestToHex);

}  // namespace
}  // namespace morvane::bench

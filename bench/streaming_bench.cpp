// The piecewise cores that morvane-cli streams through, fed in pieces of the size it reads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/inputs.h"
#include "convbase/ConvBaseCores.h"
#include "crypto/CRC32.h"
#include "crypto/CRC32Testing.h"
#include "crypto/RC4.h"
#include "crypto/UEncrypt.h"
#include "tests/support/VectorPaths.h"

namespace morvane::bench {
namespace {

// At 262144 bytes, a 64 KiB input fits in one short piece, while a 16 MiB input takes 64 full
// ones. The size is no multiple of 3 (262144 = 3 * 87381 + 1), so three-byte groups straddle the
// piece borders.
constexpr std::size_t Piece = 256 << 10;

// Needs a benchmark registered with at least one argument, the first of which is the size in
// bytes.
std::size_t Size(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

// The pointer borrows from s, so s must outlive it and stay unmodified. The strings that Input
// returns by reference meet this, since they are kept.
const std::uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Feeds the input to a fresh core piece by piece into one reused buffer, then finishes it.
template <class Make>
void RunCore(benchmark::State& state, Kind kind, Make make) {
  const std::string& in = Input(kind, Size(state));
  // Declared outside the loop, so that once it has grown to the largest bound asked for, later
  // iterations no longer allocate.
  std::vector<char> out(16);
  for (auto _ : state) {
    // Finish ends a core's run, so every iteration needs a new one. That is why the callers pass a
    // factory and not a core.
    auto core = make();
    std::size_t written = 0;
    for (std::size_t at = 0; at < in.size(); at += Piece) {
      const std::size_t n = std::min(Piece, in.size() - at);
      // The bound has to be asked for and met before Feed, which gets a bare pointer and no
      // capacity.
      const std::size_t bound = core.FeedBound(n);
      if (out.size() < bound) out.resize(bound);
      // Each piece overwrites the output of the one before; only the total length is kept.
      written += core.Feed(in.data() + at, n, out.data());
    }
    if (out.size() < core.FinishBound()) out.resize(core.FinishBound());
    written += core.Finish(out.data());
    benchmark::DoNotOptimize(written);
    benchmark::ClobberMemory();
  }
  // The rate is in input bytes, whatever length the core writes, so an encoder and its decoder are
  // measured on different sides of the conversion.
  CountBytes(state, in.size());
}

void BM_Core_MimeEncoder(benchmark::State& state) {
  RunCore(state, Kind::Bytes, [] { return Base64AlphabetEncoder(MimeAlphabet, true, 4, '='); });
}
BENCHMARK(BM_Core_MimeEncoder)->Apply(Sizes);

void BM_Core_MimeDecoder(benchmark::State& state) {
  ByteSet ignore;
  // The input carries "=" padding, which is not one of the alphabet's characters, so the decoder
  // is told to pass over it.
  ignore.Add('=');
  // The lambda captures ignore by reference, which is sound because RunCore makes its last core
  // before it returns.
  RunCore(state, Kind::Mime, [&] { return Base64AlphabetDecoder(MimeAlphabet, ignore); });
}
BENCHMARK(BM_Core_MimeDecoder)->Apply(Sizes);

void BM_Core_XxDecoder(benchmark::State& state) {
  // The ignore set can stay empty because the input holds alphabet characters alone.
  RunCore(state, Kind::Xx, [] { return Base64AlphabetDecoder(XxAlphabet, ByteSet{}); });
}
BENCHMARK(BM_Core_XxDecoder)->Apply(Sizes);

void BM_Core_BitStreamEncoder(benchmark::State& state) {
  RunCore(state, Kind::Bytes, [] { return BitStreamBase64Encoder(); });
}
BENCHMARK(BM_Core_BitStreamEncoder)->Apply(Sizes);

void BM_Core_BitStreamDecoder(benchmark::State& state) {
  RunCore(state, Kind::BitStream, [] { return BitStreamBase64Decoder(); });
}
BENCHMARK(BM_Core_BitStreamDecoder)->Apply(Sizes);

void BM_Core_BitStreamAllInAlphabet(benchmark::State& state) {
  const std::string& in = Input(Kind::BitStream, Size(state));
  // The whole input goes in as one call, without pieces. Nothing in it lies outside the alphabet,
  // so no early mismatch can cut the scan short.
  for (auto _ : state)
    benchmark::DoNotOptimize(BitStreamBase64Decoder::AllInAlphabet(in.data(), in.size()));
  CountBytes(state, in.size());
}
BENCHMARK(BM_Core_BitStreamAllInAlphabet)->Apply(Sizes);

void BM_Core_UrlEncoder(benchmark::State& state) {
  RunCore(state, Kind::Bytes, [] { return UrlEncoder(); });
}
BENCHMARK(BM_Core_UrlEncoder)->Apply(Sizes);

void BM_Core_UrlEncodedSize(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(UrlEncoder::EncodedSize(in.data(), in.size()));
  CountBytes(state, in.size());
}
BENCHMARK(BM_Core_UrlEncodedSize)->Apply(Sizes);

void BM_Core_UrlDecoder(benchmark::State& state) {
  RunCore(state, Kind::Url, [] { return UrlDecoder(); });
}
BENCHMARK(BM_Core_UrlDecoder)->Apply(Sizes);

void BM_Core_CharCodes64Encoder(benchmark::State& state) {
  RunCore(state, Kind::Bytes, [] { return CharCodes64Encoder(); });
}
BENCHMARK(BM_Core_CharCodes64Encoder)->Apply(Sizes);

void BM_Core_CharCodes64Decoder(benchmark::State& state) {
  RunCore(state, Kind::Spaced, [] { return CharCodes64Decoder(); });
}
BENCHMARK(BM_Core_CharCodes64Decoder)->Apply(Sizes);

// ---- CRC-32: the run-time choice and each of its paths ---------------------------------------

void BM_Crc32Update(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  // Every iteration starts again from 0 and does not chain on the last result, so all of them do
  // the same work.
  for (auto _ : state) benchmark::DoNotOptimize(Crc32Update(0, in.data(), in.size()));
  CountBytes(state, in.size());
}
BENCHMARK(BM_Crc32Update)->Apply(Sizes);

// The path of its argument, 0 portable, 1 Clmul, 2 Vpclmul.
void BM_Crc32UpdateOnPath(benchmark::State& state) {
  const auto paths = Crc32Kernels().Paths();
  const auto at = static_cast<std::size_t>(state.range(1));
  // The range check must come first: a shorter list of paths would otherwise be indexed past its
  // end.
  if (at >= paths.size() || !dispatch::Runs(paths[at])) {
    state.SkipWithError("the processor does not run this path");
    // SkipWithError only marks the run and does not leave the function, hence the return before
    // any path is forced.
    return;
  }
  // A named object, so that it lives until the function returns and covers the whole timing below.
  const kit::PathScope scope(Crc32Kernels(), paths[at]);
  state.SetLabel(std::string(kit::PathName(paths[at])));
  // Reads only range(0), so the path number in range(1) does not disturb it.
  BM_Crc32Update(state);
}
BENCHMARK(BM_Crc32UpdateOnPath)->ArgNames({"size", "path"})->ArgsProduct({{LargeSize}, {0, 1, 2}});

// ---- RC4, hexadecimal, NOT and XOR over caller buffers ---------------------------------------

void BM_Rc4StreamPieces(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  // Room for one piece is enough, as n never exceeds Piece; a 64 KiB input fills only the first
  // quarter.
  std::vector<std::uint8_t> out(Piece);
  Rc4State keyed;
  // The key setup runs once, outside the timing.
  Rc4SetKey(keyed, BenchRc4Key, 5);
  for (auto _ : state) {
    // One stream serves all pieces of an iteration, so they form one continuous message and are
    // not separate encryptions.
    Rc4Stream stream(keyed);
    for (std::size_t at = 0; at < in.size(); at += Piece) {
      const std::size_t n = std::min(Piece, in.size() - at);
      stream.Crypt(Bytes(in) + at, out.data(), static_cast<std::int64_t>(n));
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_Rc4StreamPieces)->Apply(Sizes);

void BM_Rc4CryptContinue(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  std::vector<std::uint8_t> out(in.size());
  Rc4State rc4;
  Rc4SetKey(rc4, BenchRc4Key, 5);
  for (auto _ : state) {
    // The indices restart at 0 each round, but rc4 is not keyed again, which keeps the key setup
    // out of the timing.
    std::uint8_t i = 0, j = 0;
    Rc4CryptContinue(rc4, i, j, Bytes(in), out.data(), static_cast<std::int64_t>(in.size()));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_Rc4CryptContinue)->Apply(Sizes);

void BM_WriteHex(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  // Two digits per byte: 65536 input bytes need 131072 characters.
  std::vector<char> out(2 * in.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteHex(Bytes(in), in.size(), out.data()));
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_WriteHex)->Apply(Sizes);

void BM_WriteNotHex(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  std::vector<char> out(2 * in.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteNotHex(Bytes(in), in.size(), out.data()));
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_WriteNotHex)->Apply(Sizes);

void BM_ReadHexPairs(benchmark::State& state) {
  const std::string& in = Input(Kind::Hex, Size(state));
  // Each pair of digits gives one byte, so 65536 characters fill 32768 bytes.
  std::vector<std::uint8_t> out(in.size() / 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadHexPairs(in.data(), in.size() / 2, out.data()));
    benchmark::ClobberMemory();
  }
  // Counts the digits read, which is twice the number of bytes decoded.
  CountBytes(state, in.size());
}
BENCHMARK(BM_ReadHexPairs)->Apply(Sizes);

void BM_NotBytesInPlace(benchmark::State& state) {
  // A copy, because the string behind Input is shared with the other benchmarks and must not be
  // changed by work in place.
  std::string buffer = Input(Kind::Bytes, Size(state));
  auto* p = reinterpret_cast<std::uint8_t*>(buffer.data());
  for (auto _ : state) {
    // Source and destination are the same buffer, and it is not restored between rounds: each
    // round complements what the last one left.
    NotBytes(p, p, buffer.size());
    benchmark::ClobberMemory();
  }
  CountBytes(state, buffer.size());
}
BENCHMARK(BM_NotBytesInPlace)->Apply(Sizes);

void BM_XorEncoderProcess(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  std::vector<std::uint8_t> out(in.size());
  for (auto _ : state) {
    // Built anew from the key in each round, so no state carries over. The trailing underscore is
    // needed because xor is an operator token in C++.
    XorEncoder xor_(BenchXorKey);
    xor_.Process(Bytes(in), out.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_XorEncoderProcess)->Apply(Sizes);

void BM_XorEncoderProcessToHex(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  // As the result is written as hexadecimal, it needs two characters for each input byte.
  std::vector<char> out(2 * in.size());
  for (auto _ : state) {
    XorEncoder xor_(BenchXorKey);
    benchmark::DoNotOptimize(xor_.ProcessToHex(Bytes(in), in.size(), out.data()));
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_XorEncoderProcessToHex)->Apply(Sizes);

void BM_XorDecoderProcess(benchmark::State& state) {
  // Random bytes, not the output of the encoder: the result is only timed and compared with
  // nothing.
  const std::string& in = Input(Kind::Bytes, Size(state));
  std::vector<std::uint8_t> out(in.size());
  for (auto _ : state) {
    XorDecoder xor_(BenchXorKey);
    xor_.Process(Bytes(in), out.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_XorDecoderProcess)->Apply(Sizes);

}  // namespace
}  // namespace morvane::bench

// Digit alphabets, character codes, number bases and the transfer encodings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/inputs.h"
#include "convbase/BigNat.h"
#include "convbase/BigNatTesting.h"
#include "convbase/ConvBaseX.h"
#include "tests/support/VectorPaths.h"

namespace morvane::bench {
namespace {

// Reads the first registered argument, so a benchmark that calls this must be registered with at
// least one, as Sizes, NumberSizes and MulSizes do. The two single-line UU benchmarks have no
// argument and use a literal length instead.
std::size_t Size(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

// ---- Digit alphabets and positional numbers ---------------------------------------------------

void BM_DigitValue(benchmark::State& state) {
  const std::string& in = Input(Kind::Codes64, Size(state));
  for (auto _ : state) {
    // Summing the values gives every lookup a use. Without the sum and the DoNotOptimize after it,
    // the compiler could drop the calls wherever it can see into them. Handing over one sum per
    // pass also keeps the barrier out of the inner loop.
    std::int32_t sum = 0;
    for (char c : in) sum += DigitValue(c);
    benchmark::DoNotOptimize(sum);
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_DigitValue)->Apply(Sizes);

void BM_DigitChar(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  for (auto _ : state) {
    // The mask maps any byte to 0 to 63, the indices of a 64-digit alphabet, so random input
    // serves without a check: 0xC5 is 197, and 197 & 63 gives 5.
    unsigned sum = 0;
    for (char c : in)
      sum += static_cast<unsigned char>(DigitChar(static_cast<std::uint8_t>(c) & 63));
    benchmark::DoNotOptimize(sum);
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_DigitChar)->Apply(Sizes);

// One call per 32-bit word of the input; the bytes counted are the four of each word.
void BM_IntToRadix(benchmark::State& state, std::uint8_t base, std::uint8_t width,
                   std::string_view alphabet) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  // The words are built before the timed loop, so only the conversions are measured. The division
  // drops a tail of one to three bytes, which is why the count at the end is four times the number
  // of words and not in.size().
  std::vector<std::int32_t> values(in.size() / 4);
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::uint32_t v = 0;
    // The first byte ends up highest. The cast to an unsigned byte matters where char is signed:
    // 0xFF would otherwise widen to 0xFFFFFFFF and the OR would overwrite the bytes already
    // gathered.
    for (int k = 0; k < 4; ++k) v = (v << 8) | static_cast<std::uint8_t>(in[4 * i + k]);
    // Clearing the top bit keeps each value non-negative: the bytes 81 02 03 04 give 0x81020304,
    // which is stored as 0x01020304.
    values[i] = static_cast<std::int32_t>(v & 0x7FFFFFFF);
  }
  for (auto _ : state) {
    for (std::int32_t v : values) benchmark::DoNotOptimize(IntToRadix(v, base, width, alphabet));
  }
  CountBytes(state, values.size() * 4);
}
BENCHMARK_CAPTURE(BM_IntToRadix, base16, 16, 2, Digits16)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_IntToRadix, base64, 64, 2, Digits64)->Apply(Sizes);

void BM_RadixToInt(benchmark::State& state) {
  const std::string& in = Input(Kind::Decimal, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(RadixToInt(in, 10, Digits16));
  CountBytes(state, in.size());
}
BENCHMARK(BM_RadixToInt)->Apply(Sizes);

void BM_StripSpaces(benchmark::State& state) {
  const std::string& in = Input(Kind::Spaced, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(StripSpaces(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_StripSpaces)->Apply(Sizes);

void BM_IsValidCode(benchmark::State& state) {
  const std::string& in = Input(Kind::Spaced, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(IsValidCode(in, 64));
  CountBytes(state, in.size());
}
BENCHMARK(BM_IsValidCode)->Apply(Sizes);

void BM_IsValidNumber(benchmark::State& state) {
  const std::string& in = Input(Kind::Decimal, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(IsValidNumber(in, 10));
  CountBytes(state, in.size());
}
BENCHMARK(BM_IsValidNumber)->Apply(Sizes);

// ---- Character codes -------------------------------------------------------------------------

void BM_EncodeCharCodes(benchmark::State& state, std::uint8_t base) {
  // Only base 64 is given arbitrary bytes; the other bases get prose, so their rates are not
  // measured on the same input as the base 64 one.
  const std::string& in = Input(base == 64 ? Kind::Bytes : Kind::Text, Size(state));
  const auto count = static_cast<std::int64_t>(in.size());
  for (auto _ : state) benchmark::DoNotOptimize(EncodeCharCodes(in, count, base));
  CountBytes(state, in.size());
}
BENCHMARK_CAPTURE(BM_EncodeCharCodes, base64, 64)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_EncodeCharCodes, base8, 8)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_EncodeCharCodes, base16, 16)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_EncodeCharCodes, base32, 32)->Apply(Sizes);

void BM_DecodeCharCodes(benchmark::State& state, std::uint8_t base) {
  // Codes as the encoder writes them, cut to the size.
  const std::string& source = Input(Kind::Text, Size(state) / 2 + 2);
  // The source is sized for codes of at least two digits a character: for a size of 4096 it has
  // 2050 characters, which make 4100 digits or more. The string is local because it depends on the
  // base, and it is built before the timing starts.
  std::string in = EncodeCharCodes(source, static_cast<std::int64_t>(source.size()), base);
  // Taking the minimum lets resize only shorten the text. If the codes came out shorter than the
  // size, a plain resize would append zero bytes, which are no digits.
  in.resize(std::min(in.size(), Size(state)));
  for (auto _ : state) benchmark::DoNotOptimize(DecodeCharCodes(in, base));
  CountBytes(state, in.size());
}
BENCHMARK_CAPTURE(BM_DecodeCharCodes, base64, 64)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_DecodeCharCodes, base8, 8)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_DecodeCharCodes, base16, 16)->Apply(Sizes);

// ---- Number bases ------------------------------------------------------------------------------

void BM_DecimalToBase(benchmark::State& state, std::uint8_t base) {
  const std::string& in = Input(Kind::Decimal, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(DecimalToBase(in, base));
  CountBytes(state, in.size());
}
BENCHMARK_CAPTURE(BM_DecimalToBase, base2, 2)->Apply(NumberSizes);
BENCHMARK_CAPTURE(BM_DecimalToBase, base16, 16)->Apply(NumberSizes);

void BM_BaseToDecimal(benchmark::State& state, std::uint8_t base, Kind kind) {
  // The kind has to hold digits of the given base. Nothing here checks that, so the pairing rests
  // on the registrations below, such as base 8 with Kind::Octal.
  const std::string& in = Input(kind, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(BaseToDecimal(in, base));
  CountBytes(state, in.size());
}
BENCHMARK_CAPTURE(BM_BaseToDecimal, base2, 2, Kind::Binary)->Apply(NumberSizes);
BENCHMARK_CAPTURE(BM_BaseToDecimal, base8, 8, Kind::Octal)->Apply(NumberSizes);
BENCHMARK_CAPTURE(BM_BaseToDecimal, base16, 16, Kind::Hexa)->Apply(NumberSizes);

// The multiplication methods behind them on two numbers of n limbs, for placing the
// thresholds between them.
using MulMethod = void (*)(bignat::Radix, const bignat::Limb*, std::size_t, const bignat::Limb*,
                           std::size_t, bignat::Limb*);
// Times one multiplication method on operands that depend only on n and the radix, so the methods
// of one radix can be compared size by size. The output has 2n limbs because the product of two
// n-limb numbers can need that many. No byte count is set, so the result is read as time per
// multiplication.
void BM_Mul(benchmark::State& state, bignat::Radix radix, MulMethod method) {
  const std::size_t n = Size(state);
  bignat::Limbs a(n), b(n), out(2 * n);
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < n; ++i) {
    // A linear congruential step, wrapping modulo 2^64. It starts from a fixed value, so every run
    // multiplies the same numbers.
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    // A decimal limb has to stay below kChunk, so x is reduced there, while a binary limb takes x
    // as it is. The second operand comes from the complement of x, which gives different limbs
    // without a second generator.
    a[i] = radix == bignat::Radix::kBinary ? x : x % bignat::kChunk;
    b[i] = radix == bignat::Radix::kBinary ? ~x : ~x % bignat::kChunk;
  }
  for (auto _ : state) {
    method(radix, a.data(), n, b.data(), n, out.data());
    benchmark::DoNotOptimize(out.data());
  }
}
void MulSizes(benchmark::internal::Benchmark* b) {
  // Doubles from 32 up to 4096, eight sizes in all. A threshold between two methods lies between
  // the neighbouring sizes where the faster one changes.
  b->RangeMultiplier(2)->Range(32, 4096)->Unit(benchmark::kMicrosecond);
}
BENCHMARK_CAPTURE(BM_Mul, binary_schoolbook, bignat::Radix::kBinary, bignat::MulSchoolbook)
    ->Apply(MulSizes);
BENCHMARK_CAPTURE(BM_Mul, binary_karatsuba, bignat::Radix::kBinary, bignat::MulKaratsuba)
    ->Apply(MulSizes);
BENCHMARK_CAPTURE(BM_Mul, binary_ntt, bignat::Radix::kBinary, bignat::MulNtt)->Apply(MulSizes);
// The transforms on the 64-bit path where the processor would run them on 52-bit lanes.
void MulNtt64(bignat::Radix radix, const bignat::Limb* a, std::size_t na, const bignat::Limb* b,
              std::size_t nb, bignat::Limb* out) {
  // The scope is a named local so that it lasts until MulNtt has returned; an unnamed temporary
  // would be gone at the end of its own statement. It is set up on each call, so its cost is part
  // of the measured time. The signature has to match MulMethod for BM_Mul to take the function.
  const kit::PathScope scope(bignat::TransformKernels(), kit::VectorPath::Portable);
  bignat::MulNtt(radix, a, na, b, nb, out);
}
BENCHMARK_CAPTURE(BM_Mul, binary_ntt_64bit, bignat::Radix::kBinary, MulNtt64)->Apply(MulSizes);
// In doubles (AVX2 and FMA) where the processor would run them on 52-bit lanes; on the 64-bit
// path where it has no FMA.
void MulNttFma(bignat::Radix radix, const bignat::Limb* a, std::size_t na, const bignat::Limb* b,
               std::size_t nb, bignat::Limb* out) {
  const kit::PathScope scope(bignat::TransformKernels(), kit::VectorPath::Fma);
  bignat::MulNtt(radix, a, na, b, nb, out);
}
BENCHMARK_CAPTURE(BM_Mul, binary_ntt_fma, bignat::Radix::kBinary, MulNttFma)->Apply(MulSizes);
BENCHMARK_CAPTURE(BM_Mul, decimal_schoolbook, bignat::Radix::kDecimal, bignat::MulSchoolbook)
    ->Apply(MulSizes);
BENCHMARK_CAPTURE(BM_Mul, decimal_karatsuba, bignat::Radix::kDecimal, bignat::MulKaratsuba)
    ->Apply(MulSizes);
BENCHMARK_CAPTURE(BM_Mul, decimal_ntt, bignat::Radix::kDecimal, bignat::MulNtt)->Apply(MulSizes);

// ---- Alphabet Base64 ---------------------------------------------------------------------------

void BM_Base64EncodeWithAlphabet(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  for (auto _ : state)
    benchmark::DoNotOptimize(Base64EncodeWithAlphabet(in, XxAlphabet, true, 4, '='));
  CountBytes(state, in.size());
}
BENCHMARK(BM_Base64EncodeWithAlphabet)->Apply(Sizes);

void BM_Base64DecodeWithAlphabet(benchmark::State& state) {
  const std::string& in = Input(Kind::Xx, Size(state));
  // The set is filled once before the loop, so the timing covers the decoding and not the building
  // of the set.
  ByteSet ignore;
  ignore.Add('=');
  for (auto _ : state) benchmark::DoNotOptimize(Base64DecodeWithAlphabet(in, XxAlphabet, ignore));
  CountBytes(state, in.size());
}
BENCHMARK(BM_Base64DecodeWithAlphabet)->Apply(Sizes);

void BM_MimeEncode(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(MimeEncode(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_MimeEncode)->Apply(Sizes);

void BM_MimeDecode(benchmark::State& state) {
  // This input is cut to a multiple of four characters, so the bytes counted come from in.size()
  // and can be slightly below the requested size.
  const std::string& in = Input(Kind::Mime, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(MimeDecode(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_MimeDecode)->Apply(Sizes);

void BM_XXDecode(benchmark::State& state) {
  // The same cached string that BM_Base64DecodeWithAlphabet reads at this size, so the two rates
  // can be set side by side.
  const std::string& in = Input(Kind::Xx, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(XXDecode(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_XXDecode)->Apply(Sizes);

// ---- Bit-stream Base64 -------------------------------------------------------------------------

void BM_BytesToBase64(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(in.data());
  for (auto _ : state)
    benchmark::DoNotOptimize(BytesToBase64(bytes, static_cast<std::int64_t>(in.size())));
  CountBytes(state, in.size());
}
BENCHMARK(BM_BytesToBase64)->Apply(Sizes);

void BM_TextToBase64(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(TextToBase64(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_TextToBase64)->Apply(Sizes);

void BM_Base64ToText(benchmark::State& state) {
  // The input is drawn from the first 64 characters of the bit-stream alphabet only, so each
  // character stands for six bits.
  const std::string& in = Input(Kind::BitStream, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(Base64ToText(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_Base64ToText)->Apply(Sizes);

void BM_Base64ToBytes(benchmark::State& state) {
  const std::string& in = Input(Kind::BitStream, Size(state));
  // Each digit carries six bits, so n digits hold at most 3n/4 whole bytes, and one byte is added
  // on top. Ten digits are 60 bits, or 7 whole bytes, and the buffer gets 8. Multiplying before
  // dividing matters: 10 / 4 * 3 would give only 6.
  std::vector<std::uint8_t> buffer(3 * in.size() / 4 + 1);
  const auto count = static_cast<std::int64_t>(in.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(Base64ToBytes(in, buffer.data(), count));
    // DoNotOptimize keeps only the returned value alive. The decoded bytes go to the buffer, which
    // is never read here, so this barrier makes the compiler treat those writes as needed.
    benchmark::ClobberMemory();
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_Base64ToBytes)->Apply(Sizes);

// ---- UUencode: one line carries at most 45 bytes
// -------------------------------------------------

void BM_UUEncode(benchmark::State& state) {
  // Exactly one full line. The length is fixed, so the registration below passes no sizes, and
  // calling Size here would read an argument that does not exist.
  const std::string in = Input(Kind::Bytes, 45);
  for (auto _ : state) benchmark::DoNotOptimize(UUEncode(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_UUEncode);

void BM_UUDecode(benchmark::State& state) {
  // The decoder is fed what the encoder writes for a full line, and the bytes counted are those of
  // the encoded line, not the 45 it decodes to.
  const std::string in = UUEncode(Input(Kind::Bytes, 45));
  for (auto _ : state) benchmark::DoNotOptimize(UUDecode(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_UUDecode);

void BM_UUEncodeBody(benchmark::State& state) {
  const std::string& in = Input(Kind::Bytes, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(UUEncodeBody(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_UUEncodeBody)->Apply(Sizes);

void BM_UUDecodeBody(benchmark::State& state) {
  // Three source bytes become four characters, so the source is three quarters of the size: for
  // 4096 it is 3072 bytes, giving 4096 characters before anything the lines add. The rate uses the
  // real encoded length. Only the source is cached; the encoding is redone whenever the library
  // calls this function, but outside the timed loop.
  const std::string in = UUEncodeBody(Input(Kind::Bytes, Size(state) / 4 * 3));
  for (auto _ : state) benchmark::DoNotOptimize(UUDecodeBody(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_UUDecodeBody)->Apply(Sizes);

// ---- URL encoding ------------------------------------------------------------------------------

// Text is mostly unreserved letters; Bytes are almost all escaped.
void BM_UrlEncode(benchmark::State& state, Kind kind) {
  // The kind decides how much gets escaped, and an escaped byte becomes three characters. The rate
  // counts input bytes, so the two registrations differ in output per counted byte.
  const std::string& in = Input(kind, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(UrlEncode(in));
  CountBytes(state, in.size());
}
BENCHMARK_CAPTURE(BM_UrlEncode, text, Kind::Text)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_UrlEncode, bytes, Kind::Bytes)->Apply(Sizes);

void BM_UrlDecode(benchmark::State& state) {
  const std::string& in = Input(Kind::Url, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(UrlDecode(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_UrlDecode)->Apply(Sizes);

}  // namespace
}  // namespace morvane::bench

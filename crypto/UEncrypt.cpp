#include "crypto/UEncrypt.h"
#include "crypto/UEncryptTesting.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "common/Dispatch.h"
#include "common/HexDigit.h"
#include "convbase/ConvBaseX.h"
#include "crypto/HexPairsSimd.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MORVANE_HEX_X86 1
#endif

// g++ -O3 vectorises the portable hexadecimal loop into code that builds every vector lane by
// lane and spills it to the stack, slower than the plain loop; the vector paths below do that
// work properly where the processor has them.
#if defined(__GNUC__) && !defined(__clang__)
#define MORVANE_HEX_SCALAR __attribute__((optimize("no-tree-vectorize")))
#else
#define MORVANE_HEX_SCALAR
#endif

namespace morvane {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Entry b holds the two digits of byte b as they lie in memory, the high digit first.
constexpr std::array<std::uint16_t, 256> MakeHexPairs() {
  std::array<std::uint16_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const auto high = static_cast<std::uint16_t>(kHexDigits[b >> 4]);
    const auto low = static_cast<std::uint16_t>(kHexDigits[b & 0x0F]);
    t[b] = std::endian::native == std::endian::little ? static_cast<std::uint16_t>(high | low << 8)
                                                      : static_cast<std::uint16_t>(high << 8 | low);
  }
  return t;
}
constexpr std::array<std::uint16_t, 256> kHexPairs = MakeHexPairs();

// Entry b holds the digits of the complement of b.
constexpr std::array<std::uint16_t, 256> MakeNotHexPairs() {
  std::array<std::uint16_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = kHexPairs[255 - b];
  return t;
}
constexpr std::array<std::uint16_t, 256> kNotHexPairs = MakeNotHexPairs();

inline char* PutHex(std::uint8_t b, char* out) {
  std::memcpy(out, &kHexPairs[b], 2);
  return out + 2;
}

// Hexadecimal writing of every byte, or of its complement, eight digits a store.
template <bool kNot>
MORVANE_HEX_SCALAR char* HexScalar(const std::uint8_t* bytes, std::size_t length, char* out) {
  const std::array<std::uint16_t, 256>& pairs = kNot ? kNotHexPairs : kHexPairs;
  std::size_t k = 0;
  for (; k + 4 <= length; k += 4) {
    const std::uint64_t p0 = pairs[bytes[k]], p1 = pairs[bytes[k + 1]], p2 = pairs[bytes[k + 2]],
                        p3 = pairs[bytes[k + 3]];
    const std::uint64_t word = std::endian::native == std::endian::little
                                   ? p0 | p1 << 16 | p2 << 32 | p3 << 48
                                   : p0 << 48 | p1 << 32 | p2 << 16 | p3;
    std::memcpy(out, &word, 8);
    out += 8;
  }
  for (; k < length; ++k) {
    std::memcpy(out, &pairs[bytes[k]], 2);
    out += 2;
  }
  return out;
}

#if MORVANE_HEX_X86

// The sixteen digits in the order of the nibble values. The complement of a nibble n is 15 - n,
// so the complement's digits are the same table read backwards: NOT costs nothing.
template <bool kNot>
__attribute__((target("ssse3"))) inline __m128i DigitTable() {
  return kNot ? _mm_setr_epi8('F', 'E', 'D', 'C', 'B', 'A', '9', '8', '7', '6', '5', '4', '3', '2',
                              '1', '0')
              : _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D',
                              'E', 'F');
}

// 16 bytes at in become 32 digits at out: the high and the low nibbles look up their digits
// in the table, and interleaving them puts every pair in place.
__attribute__((target("ssse3"))) inline void Hex16(const std::uint8_t* in, char* out,
                                                   __m128i digits) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(x, 4), nibble));
  const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(x, nibble));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(high, low));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(high, low));
}

// A length that is no multiple of the step ends with one more step over its last 16 bytes,
// which writes some digits a second time with the same values.
template <bool kNot>
__attribute__((target("ssse3"))) char* HexSsse3(const std::uint8_t* bytes, std::size_t length,
                                                char* out) {
  if (length < 16) return HexScalar<kNot>(bytes, length, out);
  const __m128i digits = DigitTable<kNot>();
  std::size_t k = 0;
  for (; k + 16 <= length; k += 16) Hex16(bytes + k, out + 2 * k, digits);
  if (k < length) Hex16(bytes + length - 16, out + 2 * (length - 16), digits);
  return out + 2 * length;
}

// The same for 32 bytes. The in-lane interleave of AVX2 works on each 16-byte half, so the
// quarters of the input are first ordered 0 2 | 1 3: the low interleave then holds the digits
// of bytes 0 to 15 and the high one those of bytes 16 to 31.
__attribute__((target("avx2"))) inline void Hex32(const std::uint8_t* in, char* out,
                                                  __m256i digits) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i x =
      _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), 0xD8);
  const __m256i high =
      _mm256_shuffle_epi8(digits, _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble));
  const __m256i low = _mm256_shuffle_epi8(digits, _mm256_and_si256(x, nibble));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi8(high, low));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_unpackhi_epi8(high, low));
}

// Ends like HexSsse3, with one more step over the last 32 bytes.
template <bool kNot>
__attribute__((target("avx2"))) char* HexAvx2(const std::uint8_t* bytes, std::size_t length,
                                              char* out) {
  if (length < 32) return HexSsse3<kNot>(bytes, length, out);
  const __m256i digits = _mm256_broadcastsi128_si256(DigitTable<kNot>());
  std::size_t k = 0;
  for (; k + 32 <= length; k += 32) Hex32(bytes + k, out + 2 * k, digits);
  if (k < length) Hex32(bytes + length - 32, out + 2 * (length - 32), digits);
  return out + 2 * length;
}

#endif

// The kernels of WriteHex and WriteNotHex.
struct HexWriting {
  char* (*hex)(const std::uint8_t* bytes, std::size_t length, char* out);
  char* (*notHex)(const std::uint8_t* bytes, std::size_t length, char* out);
};
constexpr dispatch::Entry<HexWriting> kWritingEntries[] = {
    {dispatch::Path::Portable, {HexScalar<false>, HexScalar<true>}},
#if MORVANE_HEX_X86
    {dispatch::Path::Ssse3, {HexSsse3<false>, HexSsse3<true>}},
    {dispatch::Path::Avx2, {HexAvx2<false>, HexAvx2<true>}},
#endif
};
constinit dispatch::Table kWriting(kWritingEntries);

constexpr std::uint16_t kBadDigit = 0x100;

// The value of a hexadecimal digit shifted left by shift, or kBadDigit.
constexpr std::array<std::uint16_t, 256> MakeDigitValues(int shift) {
  std::array<std::uint16_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const int v = HexDigitValue(static_cast<char>(c));
    t[c] = v < 0 ? kBadDigit : static_cast<std::uint16_t>(v << shift);
  }
  return t;
}
constexpr std::array<std::uint16_t, 256> kHighDigit = MakeDigitValues(4);
constexpr std::array<std::uint16_t, 256> kLowDigit = MakeDigitValues(0);

inline std::uint16_t PairValue(const std::uint8_t* pair) {
  return kHighDigit[pair[0]] | kLowDigit[pair[1]];
}

// The key register, held in 32 bits of which only the low 16 count (all arithmetic is modulo
// 65536 in effect). A byte is XORed with the register's high byte; the register then advances
// to (R + c) * XorMultiplier + XorAddend with the scrambled byte c, computed as
// (R * XorMultiplier + XorAddend) + c * XorMultiplier: the first product does not wait for c,
// which leaves one multiply and one add on the dependency chain from one byte to the next.
inline std::uint32_t XorMask(std::uint32_t r) {
  return (r >> 8) & 0xFF;
}
inline std::uint32_t XorAdvance(std::uint32_t r, std::uint32_t scrambled) {
  std::uint32_t ahead = r * XorMultiplier + XorAddend;
#if defined(__GNUC__)
  asm("" : "+r"(ahead));  // keeps the compiler from folding the two products back into one
#endif
  return ahead + scrambled * XorMultiplier;
}

inline const std::uint8_t* Bytes(std::string_view s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}
inline std::uint8_t* Bytes(std::string& s) {
  return reinterpret_cast<std::uint8_t*>(s.data());
}

}  // namespace

dispatch::Choice& HexWritingKernels() {
  return kWriting;
}

char* WriteHex(const std::uint8_t* bytes, std::size_t length, char* out) {
  return kWriting.Active().hex(bytes, length, out);
}

char* WriteNotHex(const std::uint8_t* bytes, std::size_t length, char* out) {
  return kWriting.Active().notHex(bytes, length, out);
}

namespace {

std::size_t ReadHexPairsScalar(const char* hex, std::size_t pairs, std::uint8_t* out) {
  const auto* in = reinterpret_cast<const std::uint8_t*>(hex);
  std::size_t k = 0;
  // Four pairs at a time with one check; a bad one among them is found by the loop below.
  for (; k + 4 <= pairs; k += 4) {
    const std::uint16_t v0 = PairValue(in + 2 * k), v1 = PairValue(in + 2 * k + 2),
                        v2 = PairValue(in + 2 * k + 4), v3 = PairValue(in + 2 * k + 6);
    if ((v0 | v1 | v2 | v3) & kBadDigit) break;
    out[k] = static_cast<std::uint8_t>(v0);
    out[k + 1] = static_cast<std::uint8_t>(v1);
    out[k + 2] = static_cast<std::uint8_t>(v2);
    out[k + 3] = static_cast<std::uint8_t>(v3);
  }
  for (; k < pairs; ++k) {
    const std::uint16_t v = PairValue(in + 2 * k);
    if (v & kBadDigit) return k;
    out[k] = static_cast<std::uint8_t>(v);
  }
  return pairs;
}

using HexPairsBulk = std::size_t (*)(const char*, std::size_t, std::uint8_t*, bool);

// The bulk in whole vector steps, the rest (and a step with a bad pair in it) pair by pair.
std::size_t ReadPairsWith(HexPairsBulk bulk, const char* hex, std::size_t pairs, std::uint8_t* out,
                          bool complement) {
  const std::size_t k = bulk ? bulk(hex, pairs, out, complement) : 0;
  const std::size_t read = k + ReadHexPairsScalar(hex + 2 * k, pairs - k, out + k);
  if (complement) NotBytes(out + k, out + k, read - k);
  return read;
}

// ReadPairsWith's count of good pairs, without writing them.
std::size_t CountPairsWith(HexPairsBulk bulk, const char* hex, std::size_t pairs) {
  std::size_t good = bulk ? bulk(hex, pairs, nullptr, false) : 0;
  std::uint8_t dropped[256];
  while (good < pairs) {
    const std::size_t step = std::min<std::size_t>(pairs - good, sizeof dropped);
    const std::size_t read = ReadHexPairsScalar(hex + 2 * good, step, dropped);
    good += read;
    if (read < step) break;
  }
  return good;
}

// The bulk of ReadHexPairs, ReadNotHexPairs and CountHexPairs: none on the portable path.
constexpr dispatch::Entry<HexPairsBulk> kReadingEntries[] = {
    {dispatch::Path::Portable, nullptr},
#if MORVANE_HEX_X86
    {dispatch::Path::Ssse3, detail::HexPairsBulkSsse3},
    {dispatch::Path::Avx2, detail::HexPairsBulkAvx2},
#endif
};
constinit dispatch::Table kReading(kReadingEntries);

}  // namespace

dispatch::Choice& HexReadingKernels() {
  return kReading;
}

std::size_t ReadHexPairs(const char* hex, std::size_t pairs, std::uint8_t* out) {
  return ReadPairsWith(kReading.Active(), hex, pairs, out, false);
}

std::size_t ReadNotHexPairs(const char* hex, std::size_t pairs, std::uint8_t* out) {
  return ReadPairsWith(kReading.Active(), hex, pairs, out, true);
}

std::size_t CountHexPairs(const char* hex, std::size_t pairs) {
  return CountPairsWith(kReading.Active(), hex, pairs);
}

void ThrowBadHexPair(char first, char second) {
  std::string message = "'$";
  message += first;
  message += second;
  message += "' is not a valid integer value";
  throw EConvertError(std::move(message));
}

void NotBytes(const std::uint8_t* input, std::uint8_t* output, std::size_t length) {
  std::size_t k = 0;
  // Eight bytes a word; each word is read before it is written, so output may be input.
  for (; k + 8 <= length; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, input + k, 8);
    word = ~word;
    std::memcpy(output + k, &word, 8);
  }
  for (; k < length; ++k) output[k] = static_cast<std::uint8_t>(~input[k]);
}

void XorEncoder::Process(const std::uint8_t* input, std::uint8_t* output, std::size_t length) {
  std::uint32_t r = register_;
  for (std::size_t k = 0; k < length; ++k) {
    const std::uint32_t c = input[k] ^ XorMask(r);
    output[k] = static_cast<std::uint8_t>(c);
    r = XorAdvance(r, c);
  }
  register_ = static_cast<std::uint16_t>(r);
}

char* XorEncoder::ProcessToHex(const std::uint8_t* input, std::size_t length, char* out) {
  std::uint32_t r = register_;
  for (std::size_t k = 0; k < length; ++k) {
    const std::uint32_t c = input[k] ^ XorMask(r);
    out = PutHex(static_cast<std::uint8_t>(c), out);
    r = XorAdvance(r, c);
  }
  register_ = static_cast<std::uint16_t>(r);
  return out;
}

void XorDecoder::Process(const std::uint8_t* input, std::uint8_t* output, std::size_t length) {
  // The scrambled bytes are known in advance here, so the register is a plain affine sequence:
  // two steps at once cost one multiply and one add on the dependency chain,
  //   R2 = R * M^2 + ((c0 * M + A) * M + c1 * M + A),
  // and the register between them is worked out beside the chain.
  constexpr std::uint32_t kSquare = std::uint32_t{XorMultiplier} * XorMultiplier;
  std::uint32_t r = register_;
  std::size_t k = 0;
  for (; k + 2 <= length; k += 2) {
    const std::uint32_t c0 = input[k];
    const std::uint32_t c1 = input[k + 1];
    const std::uint32_t r1 = XorAdvance(r, c0);
    output[k] = static_cast<std::uint8_t>(c0 ^ XorMask(r));
    output[k + 1] = static_cast<std::uint8_t>(c1 ^ XorMask(r1));
    r = r * kSquare + (XorAdvance(0, c0) * XorMultiplier + XorAdvance(0, c1));
  }
  for (; k < length; ++k) {
    const std::uint32_t c = input[k];
    output[k] = static_cast<std::uint8_t>(c ^ XorMask(r));
    r = XorAdvance(r, c);
  }
  register_ = static_cast<std::uint16_t>(r);
}

std::string TextToHex(std::string_view text) {
  std::string hex(2 * text.size(), '\0');
  WriteHex(Bytes(text), text.size(), hex.data());
  return hex;
}

std::string HexToText(std::string_view hex) {
  const std::size_t pairs = hex.size() / 2;
  std::string bytes(pairs, '\0');
  const std::size_t bad = ReadHexPairs(hex.data(), pairs, Bytes(bytes));
  if (bad < pairs) ThrowBadHexPair(hex[2 * bad], hex[2 * bad + 1]);
  return bytes;
}

std::string XorEncodeBytes(std::string_view bytes, std::uint16_t key) {
  std::string out(bytes.size(), '\0');
  XorEncoder(key).Process(Bytes(bytes), Bytes(out), bytes.size());
  return out;
}

std::string XorDecodeBytes(std::string_view bytes, std::uint16_t key) {
  std::string out(bytes.size(), '\0');
  XorDecoder(key).Process(Bytes(bytes), Bytes(out), bytes.size());
  return out;
}

std::string NotBytes(std::string_view bytes) {
  std::string out(bytes.size(), '\0');
  NotBytes(Bytes(bytes), Bytes(out), bytes.size());
  return out;
}

std::string XorEncodeHex(std::string_view text, std::uint16_t key) {
  std::string hex(2 * text.size(), '\0');
  XorEncoder(key).ProcessToHex(Bytes(text), text.size(), hex.data());
  return hex;
}

std::string XorDecodeHex(std::string_view hex, std::uint16_t key) {
  std::string bytes = HexToText(hex);
  XorDecoder(key).Process(Bytes(bytes), Bytes(bytes), bytes.size());
  return bytes;
}

std::string XorEncodeBase64(std::string_view text, std::uint16_t key) {
  return TextToBase64(XorEncodeBytes(text, key));
}

std::string XorDecodeBase64(std::string_view base64, std::uint16_t key) {
  std::string bytes = Base64ToText(base64);
  XorDecoder(key).Process(Bytes(bytes), Bytes(bytes), bytes.size());
  return bytes;
}

std::string NotEncodeHex(std::string_view text) {
  std::string hex(2 * text.size(), '\0');
  WriteNotHex(Bytes(text), text.size(), hex.data());
  return hex;
}

std::string NotDecodeHex(std::string_view hex) {
  const std::size_t pairs = hex.size() / 2;
  std::string bytes(pairs, '\0');
  const std::size_t bad = ReadNotHexPairs(hex.data(), pairs, Bytes(bytes));
  if (bad < pairs) ThrowBadHexPair(hex[2 * bad], hex[2 * bad + 1]);
  return bytes;
}

}  // namespace morvane

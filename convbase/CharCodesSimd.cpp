// The kernels of the two-digit base-64 character codes: portable, SSE2 and AVX2.
#include <cstring>

#include "common/Dispatch.h"
#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseCoresTesting.h"
#include "convbase/ConvBaseX.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define MORVANE_CODES_X86 1
#endif

namespace morvane {

namespace {

// Entry b holds the two digits of byte b as they lie in memory.
struct Code64Pairs {
  char pair[256][2];
};

const Code64Pairs& Pairs() {
  static const Code64Pairs t = [] {
    Code64Pairs c{};
    for (unsigned b = 0; b < 256; ++b) {
      c.pair[b][0] = Digits64[b >> 6];
      c.pair[b][1] = Digits64[b & 63];
    }
    return c;
  }();
  return t;
}

char* CodesPortable(const char* in, std::size_t n, char* out) {
  const auto& t = Pairs();
  for (std::size_t i = 0; i < n; ++i)
    std::memcpy(out + 2 * i, t.pair[static_cast<unsigned char>(in[i])], 2);
  return out + 2 * n;
}

#if MORVANE_CODES_X86

// The digit of every lane value 0 to 63: "0" to "9", "A" to "Z", "a" to "z", "+", "/". Each
// range boundary the value passes adds the step to the next range.
inline __m128i Digit16(__m128i v) {
  __m128i d = _mm_add_epi8(v, _mm_set1_epi8('0'));
  d = _mm_add_epi8(d, _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(9)), _mm_set1_epi8(7)));
  d = _mm_add_epi8(d, _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(35)), _mm_set1_epi8(6)));
  d = _mm_add_epi8(d, _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(61)), _mm_set1_epi8(-80)));
  return _mm_add_epi8(d, _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(62)), _mm_set1_epi8(3)));
}

// 16 bytes to 32 digits: the top two bits give "0" to "3", the low six the second digit.
inline void Codes16(const char* in, char* out) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i high =
      _mm_add_epi8(_mm_and_si128(_mm_srli_epi16(x, 6), _mm_set1_epi8(3)), _mm_set1_epi8('0'));
  const __m128i low = Digit16(_mm_and_si128(x, _mm_set1_epi8(63)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(high, low));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(high, low));
}

__attribute__((target("avx2"))) inline __m256i Digit32(__m256i v) {
  __m256i d = _mm256_add_epi8(v, _mm256_set1_epi8('0'));
  d = _mm256_add_epi8(
      d, _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(9)), _mm256_set1_epi8(7)));
  d = _mm256_add_epi8(
      d, _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(35)), _mm256_set1_epi8(6)));
  d = _mm256_add_epi8(
      d, _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(61)), _mm256_set1_epi8(-80)));
  return _mm256_add_epi8(
      d, _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(62)), _mm256_set1_epi8(3)));
}

// 32 bytes to 64 digits; the quarters are first ordered 0 2 | 1 3 so that the in-lane
// interleaves give the digits of bytes 0 to 15 and 16 to 31.
__attribute__((target("avx2"))) inline void Codes32(const char* in, char* out) {
  const __m256i x =
      _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), 0xD8);
  const __m256i high = _mm256_add_epi8(
      _mm256_and_si256(_mm256_srli_epi16(x, 6), _mm256_set1_epi8(3)), _mm256_set1_epi8('0'));
  const __m256i low = Digit32(_mm256_and_si256(x, _mm256_set1_epi8(63)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_unpacklo_epi8(high, low));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_unpackhi_epi8(high, low));
}

// A length that is no multiple of the step ends with one more step over its last bytes, which
// writes some digits a second time with the same values.
char* CodesSse2(const char* in, std::size_t n, char* out) {
  if (n < 16) return CodesPortable(in, n, out);
  std::size_t k = 0;
  for (; k + 16 <= n; k += 16) Codes16(in + k, out + 2 * k);
  if (k < n) Codes16(in + n - 16, out + 2 * (n - 16));
  return out + 2 * n;
}

__attribute__((target("avx2"))) char* CodesAvx2(const char* in, std::size_t n, char* out) {
  if (n < 32) return CodesSse2(in, n, out);
  std::size_t k = 0;
  for (; k + 32 <= n; k += 32) Codes32(in + k, out + 2 * k);
  if (k < n) Codes32(in + n - 32, out + 2 * (n - 32));
  return out + 2 * n;
}

#endif

using Writer = char* (*)(const char* in, std::size_t n, char* out);
constexpr dispatch::Entry<Writer> kEntries[] = {
    {dispatch::Path::Portable, CodesPortable},
#if MORVANE_CODES_X86
    {dispatch::Path::Sse2, CodesSse2},
    {dispatch::Path::Avx2, CodesAvx2},
#endif
};
constinit dispatch::Table kKernels(kEntries);

}  // namespace

dispatch::Choice& Codes64Kernels() {
  return kKernels;
}

char* WriteCodes64(const char* in, std::size_t n, char* out) {
  return kKernels.Active()(in, n, out);
}

}  // namespace morvane

#include "crypto/HexPairsSimd.h"

#include "common/HexDigitSimd.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MORVANE_PAIRS_X86 1
#endif

namespace morvane::detail {

#if MORVANE_PAIRS_X86
namespace {

// 32 characters to 16 bytes; false when any of them is no digit (nothing is written then).
// Without kWrite the characters are only judged.
template <bool kWrite>
__attribute__((target("ssse3"))) inline bool Pairs16(const char* in, std::uint8_t* out,
                                                     __m128i flip) {
  __m128i bad0, bad1;
  const __m128i v0 = simd::HexDigits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), bad0);
  const __m128i v1 =
      simd::HexDigits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16)), bad1);
  if (_mm_movemask_epi8(_mm_or_si128(bad0, bad1)) != 0) return false;
  if constexpr (!kWrite) return true;
  // Each 16-bit lane holds the high digit in its low byte: high * 16 + low.
  const __m128i weights = _mm_set1_epi16(0x0110);
  const __m128i w0 = _mm_maddubs_epi16(v0, weights);
  const __m128i w1 = _mm_maddubs_epi16(v1, weights);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(_mm_packus_epi16(w0, w1), flip));
  return true;
}

// 64 characters to 32 bytes. The in-lane pack leaves the quarters in the order 0 2 1 3, which
// the permutation puts right.
template <bool kWrite>
__attribute__((target("avx2"))) inline bool Pairs32(const char* in, std::uint8_t* out,
                                                    __m256i flip) {
  __m256i bad0, bad1;
  const __m256i v0 =
      simd::HexDigits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), bad0);
  const __m256i v1 =
      simd::HexDigits(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32)), bad1);
  if (_mm256_movemask_epi8(_mm256_or_si256(bad0, bad1)) != 0) return false;
  if constexpr (!kWrite) return true;
  const __m256i weights = _mm256_set1_epi16(0x0110);
  const __m256i packed =
      _mm256_packus_epi16(_mm256_maddubs_epi16(v0, weights), _mm256_maddubs_epi16(v1, weights));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                      _mm256_xor_si256(_mm256_permute4x64_epi64(packed, 0xD8), flip));
  return true;
}

// Where the pairs are only judged, out is null and no position in it is formed.
template <bool kWrite>
inline std::uint8_t* At(std::uint8_t* out, std::size_t k) {
  if constexpr (kWrite) return out + k;
  return nullptr;
}

template <bool kWrite>
__attribute__((target("ssse3"))) std::size_t BulkSsse3(const char* hex, std::size_t pairs,
                                                       std::uint8_t* out, bool complement) {
  const __m128i flip = complement ? _mm_set1_epi8(-1) : _mm_setzero_si128();
  std::size_t k = 0;
  for (; k + 16 <= pairs; k += 16)
    if (!Pairs16<kWrite>(hex + 2 * k, At<kWrite>(out, k), flip)) break;
  return k;
}

template <bool kWrite>
__attribute__((target("avx2"))) std::size_t BulkAvx2(const char* hex, std::size_t pairs,
                                                     std::uint8_t* out, bool complement) {
  const __m256i flip = complement ? _mm256_set1_epi8(-1) : _mm256_setzero_si256();
  std::size_t k = 0;
  for (; k + 32 <= pairs; k += 32)
    if (!Pairs32<kWrite>(hex + 2 * k, At<kWrite>(out, k), flip)) return k;
  // A last step of 16 pairs where they remain.
  const __m128i flip16 = _mm256_castsi256_si128(flip);
  if (k + 16 <= pairs && Pairs16<kWrite>(hex + 2 * k, At<kWrite>(out, k), flip16)) k += 16;
  return k;
}

}  // namespace

std::size_t HexPairsBulkSsse3(const char* hex, std::size_t pairs, std::uint8_t* out,
                              bool complement) {
  return out ? BulkSsse3<true>(hex, pairs, out, complement)
             : BulkSsse3<false>(hex, pairs, out, complement);
}

std::size_t HexPairsBulkAvx2(const char* hex, std::size_t pairs, std::uint8_t* out,
                             bool complement) {
  return out ? BulkAvx2<true>(hex, pairs, out, complement)
             : BulkAvx2<false>(hex, pairs, out, complement);
}

#else

std::size_t HexPairsBulkSsse3(const char*, std::size_t, std::uint8_t*, bool) {
  return 0;
}
std::size_t HexPairsBulkAvx2(const char*, std::size_t, std::uint8_t*, bool) {
  return 0;
}

#endif

}  // namespace morvane::detail

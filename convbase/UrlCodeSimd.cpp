#include "convbase/UrlCodeSimd.h"

#include <array>
#include <bit>
#include <cstdint>

#include "common/HexDigitSimd.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define MORVANE_URL_X86 1
#endif

namespace morvane::detail {

#if MORVANE_URL_X86

namespace {

// Entry m packs the lanes of the set bits of m (0 to 7) to the front, in order.
constexpr std::array<std::uint64_t, 256> MakePack() {
  std::array<std::uint64_t, 256> t{};
  for (unsigned m = 0; m < 256; ++m) {
    std::uint64_t v = 0;
    unsigned k = 0;
    for (unsigned lane = 0; lane < 8; ++lane)
      if (m >> lane & 1) v |= std::uint64_t{lane} << (8 * k++);
    for (; k < 8; ++k) v |= std::uint64_t{0x80} << (8 * k);  // zero the rest
    t[m] = v;
  }
  return t;
}
constexpr std::array<std::uint64_t, 256> kPack = MakePack();

constexpr std::array<std::uint8_t, 256> MakeCount() {
  std::array<std::uint8_t, 256> t{};
  for (unsigned m = 0; m < 256; ++m) t[m] = static_cast<std::uint8_t>(std::popcount(m));
  return t;
}
// The number of set bits of every byte (without asking for the processor's popcount).
constexpr std::array<std::uint8_t, 256> kCount = MakeCount();

// "0" (48) to "f" (102): the digits of an escape that writes its byte.
inline __m128i InRange(__m128i c) {
  return simd::AtMost(_mm_sub_epi8(c, _mm_set1_epi8('0')), 'f' - '0');
}

}  // namespace

// Every lane of a step holds what its position writes: the escape's byte at a "%", a space for
// "+", the character itself elsewhere. The lanes kept are those that begin an escape with both
// digits in range, and those outside any escape; packing them to the front gives the output.
__attribute__((target("ssse3"))) const unsigned char* UrlDecodeBulk(const unsigned char* p,
                                                                    const unsigned char* end,
                                                                    char*& w) {
  char* o = w;
  while (end - p >= 18) {
    const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    const __m128i isEscape = _mm_cmpeq_epi8(c0, _mm_set1_epi8('%'));
    const unsigned escapes = static_cast<unsigned>(_mm_movemask_epi8(isEscape));
    const unsigned digits = escapes << 1 | escapes << 2;
    if (escapes & digits) break;
    const __m128i byte = _mm_add_epi8(
        _mm_and_si128(_mm_slli_epi16(simd::HexDigitsOrMinusOne(c1), 4), _mm_set1_epi8(-16)),
        simd::HexDigitsOrMinusOne(c2));
    const __m128i isPlus = _mm_cmpeq_epi8(c0, _mm_set1_epi8('+'));
    const __m128i plain =
        _mm_or_si128(_mm_andnot_si128(isPlus, c0), _mm_and_si128(isPlus, _mm_set1_epi8(' ')));
    const __m128i value =
        _mm_or_si128(_mm_and_si128(isEscape, byte), _mm_andnot_si128(isEscape, plain));
    const unsigned good =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(InRange(c1), InRange(c2))));
    const unsigned keep = ~digits & ~(escapes & ~good) & 0xFFFF;
    const unsigned low = keep & 0xFF, high = keep >> 8;
    const __m128i packLow = _mm_cvtsi64_si128(static_cast<long long>(kPack[low]));
    const __m128i packHigh =
        _mm_add_epi8(_mm_cvtsi64_si128(static_cast<long long>(kPack[high])), _mm_set1_epi8(8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(value, packLow));
    o += kCount[low];
    // Lanes that pack to 0x88 and above read as zero: those of the high half past its count.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_shuffle_epi8(value, packHigh));
    o += kCount[high];
    // The digits of an escape at 14 or 15 reach into the next step.
    p += 16 + kCount[digits >> 16];
  }
  w = o;
  return p;
}

#endif

}  // namespace morvane::detail

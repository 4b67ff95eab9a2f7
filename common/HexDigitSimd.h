// Reading hexadecimal digits 16 or 32 at a time in vector registers, for the units' vector paths:
// the same digits as HexDigitValue ("0" to "9", "A" to "F", "a" to "f"). x86 only.
#pragma once

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace morvane::simd {

// Unsigned x <= top in every lane: min(x, top) == x.
inline __m128i AtMost(__m128i x, char top) {
  return _mm_cmpeq_epi8(_mm_min_epu8(x, _mm_set1_epi8(top)), x);
}

// The digit value of every lane, and in bad all bits of the lanes that hold no digit (their
// value is of no use). "0" to "9" count from "0"; a letter folded to lower case counts from "a"
// and must lie in "a" to "f".
inline __m128i HexDigits(__m128i c, __m128i& bad) {
  const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
  const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
  const __m128i isDigit = AtMost(digit, 9);
  bad = _mm_andnot_si128(_mm_or_si128(isDigit, AtMost(letter, 5)), _mm_set1_epi8(-1));
  const __m128i letterValue = _mm_add_epi8(letter, _mm_set1_epi8(10));
  return _mm_or_si128(_mm_and_si128(isDigit, digit), _mm_andnot_si128(isDigit, letterValue));
}

// The digit value of every lane, -1 (all bits set) where the lane holds no digit.
inline __m128i HexDigitsOrMinusOne(__m128i c) {
  __m128i bad;
  const __m128i value = HexDigits(c, bad);
  return _mm_or_si128(value, bad);
}

__attribute__((target("avx2"))) inline __m256i AtMost(__m256i x, char top) {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(x, _mm256_set1_epi8(top)), x);
}

__attribute__((target("avx2"))) inline __m256i HexDigits(__m256i c, __m256i& bad) {
  const __m256i digit = _mm256_sub_epi8(c, _mm256_set1_epi8('0'));
  const __m256i letter =
      _mm256_sub_epi8(_mm256_or_si256(c, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
  const __m256i isDigit = AtMost(digit, 9);
  bad = _mm256_andnot_si256(_mm256_or_si256(isDigit, AtMost(letter, 5)), _mm256_set1_epi8(-1));
  const __m256i letterValue = _mm256_add_epi8(letter, _mm256_set1_epi8(10));
  return _mm256_or_si256(_mm256_and_si256(isDigit, digit),
                         _mm256_andnot_si256(isDigit, letterValue));
}

__attribute__((target("avx2"))) inline __m256i HexDigitsOrMinusOne(__m256i c) {
  __m256i bad;
  const __m256i value = HexDigits(c, bad);
  return _mm256_or_si256(value, bad);
}

}  // namespace morvane::simd

#endif

// The checked decoders' checks and bulk decoding on each path (CheckedScan.h), and their tables
// of kernels.
#include "convbase/CheckedScan.h"

#include <algorithm>

#include "common/Dispatch.h"
#include "convbase/ConvBaseCoresTesting.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define MORVANE_CHECKED_X86 1
#endif

namespace morvane::detail {
namespace {

// A failing check ends after at most this many more bytes.
constexpr std::size_t kCheckStretch = 512;

bool AllInPortable(const NibbleSet& set, const char* in, std::size_t n) {
  for (std::size_t at = 0; at < n; at += kCheckStretch) {
    const std::size_t stop = std::min(n, at + kCheckStretch);
    bool all = true;
    for (std::size_t i = at; i < stop; ++i) all &= set.Contains(static_cast<unsigned char>(in[i]));
    if (!all) return false;
  }
  return true;
}

#if MORVANE_CHECKED_X86

// The digit values of the bytes of each row of 16 (high half of the byte) is the byte plus the
// row's entry here, for the digits of MimeAlphabet ("A" to "Z", "a" to "z", "0" to "9", "+") and
// of Digits64 ("0" to "9", "A" to "Z", "a" to "z", "+"). "/", the last digit of both, is looked
// up one row up, at entry 1 (no digit lies in that row).
constexpr std::int8_t kMimeShift[16] = {0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::int8_t kDigitShift[16] = {0, 16, 19, -48, -55, -55, -61, -61,
                                         0, 0,  0,  0,   0,   0,   0,   0};

constexpr NibbleSet kMimeSet = MakeNibbleSet(MakeByteSet(MimeAlphabet));
constexpr NibbleSet kDigitSet = MakeNibbleSet(MakeByteSet(Digits64));

// Nonzero in every lane whose byte is a member.
__attribute__((target("ssse3"))) inline __m128i Members(__m128i low, __m128i high, __m128i c) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  return _mm_and_si128(_mm_shuffle_epi8(low, _mm_and_si128(c, nibble)),
                       _mm_shuffle_epi8(high, _mm_and_si128(_mm_srli_epi16(c, 4), nibble)));
}

__attribute__((target("ssse3"))) inline bool AnyZero(__m128i x) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())) != 0;
}

__attribute__((target("ssse3"))) bool AllInSsse3(const NibbleSet& set, const char* in,
                                                 std::size_t n) {
  if (n < 16) return AllInPortable(set, in, n);
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(set.low.data()));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(set.high.data()));
  // The last 16 bytes first: a length that is no multiple of 16 is covered with them.
  __m128i all = Members(low, high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 16)));
  for (std::size_t at = 0; at + 16 <= n; at += kCheckStretch) {
    const std::size_t stop = std::min(n - 15, at + kCheckStretch);
    for (std::size_t i = at; i < stop; i += 16)
      all = _mm_min_epu8(
          all, Members(low, high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))));
    if (AnyZero(all)) return false;
  }
  return true;
}

__attribute__((target("avx2"))) inline __m256i Members(__m256i low, __m256i high, __m256i c) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  return _mm256_and_si256(
      _mm256_shuffle_epi8(low, _mm256_and_si256(c, nibble)),
      _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(c, 4), nibble)));
}

__attribute__((target("avx2"))) inline __m256i Table(const std::uint8_t* t) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
}

__attribute__((target("avx2"))) inline __m256i Table(const std::int8_t* t) {
  return Table(reinterpret_cast<const std::uint8_t*>(t));
}

__attribute__((target("avx2"))) inline bool AnyZero(__m256i x) {
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(x, _mm256_setzero_si256())) != 0;
}

__attribute__((target("avx2"))) bool AllInAvx2(const NibbleSet& set, const char* in,
                                               std::size_t n) {
  if (n < 32) return AllInSsse3(set, in, n);
  const __m256i low = Table(set.low.data());
  const __m256i high = Table(set.high.data());
  __m256i all =
      Members(low, high, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + n - 32)));
  for (std::size_t at = 0; at + 32 <= n; at += kCheckStretch) {
    const std::size_t stop = std::min(n - 31, at + kCheckStretch);
    for (std::size_t i = at; i < stop; i += 32)
      all = _mm256_min_epu8(
          all, Members(low, high, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i))));
    if (AnyZero(all)) return false;
  }
  return true;
}

// The rows of the 32 bytes at c (their high halves).
__attribute__((target("avx2"))) inline __m256i Rows(__m256i c) {
  return _mm256_and_si256(_mm256_srli_epi16(c, 4), _mm256_set1_epi8(0x0F));
}

// Nonzero in every lane whose byte is a member, given the bytes' rows.
__attribute__((target("avx2"))) inline __m256i Members(__m256i low, __m256i high, __m256i c,
                                                       __m256i rows) {
  return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(c, _mm256_set1_epi8(0x0F))),
                          _mm256_shuffle_epi8(high, rows));
}

// The digit values of the 32 bytes at c, given their rows and the rows' shifts: c plus the
// shift of its row, "/" that of the row above.
__attribute__((target("avx2"))) inline __m256i DigitValues(__m256i c, __m256i rows,
                                                           __m256i shifts) {
  const __m256i slash = _mm256_cmpeq_epi8(c, _mm256_set1_epi8('/'));  // -1 there
  return _mm256_add_epi8(c, _mm256_shuffle_epi8(shifts, _mm256_add_epi8(rows, slash)));
}

__attribute__((target("avx2"))) std::size_t BitStreamBlocksAvx2(const char* in, std::size_t n,
                                                                char* out) {
  const __m256i low = Table(kMimeSet.low.data()), high = Table(kMimeSet.high.data());
  const __m256i shifts = Table(kMimeShift);
  // Four 6-bit values to a 24-bit word, its three bytes gathered in order, the two halves'
  // twelve bytes joined.
  const __m256i pairWeights = _mm256_set1_epi32(0x01400140);
  const __m256i wordWeights = _mm256_set1_epi32(0x00011000);
  const __m256i gather = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2,
                                          1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    const __m256i rows = Rows(c);
    if (AnyZero(Members(low, high, c, rows))) break;
    const __m256i v = DigitValues(c, rows, shifts);
    const __m256i words = _mm256_madd_epi16(_mm256_maddubs_epi16(v, pairWeights), wordWeights);
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, gather), join);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(packed, 1));
    out += 24;
  }
  return i;
}

// The 32 bytes at c as 16 pairs of digits, each pair's value in the low byte of a 16-bit lane;
// false (and nothing else) when they hold a space. A byte outside Digits64 is the digit -1:
// all bits set, which modulo 256 sums the same; it sets foreign.
__attribute__((target("avx2"), always_inline)) inline bool PairValues(__m256i c, __m256i low,
                                                                      __m256i high, __m256i shifts,
                                                                      __m256i& pairs,
                                                                      __m256i& foreign) {
  const __m256i rows = Rows(c);
  const __m256i outside = _mm256_cmpeq_epi8(Members(low, high, c, rows), _mm256_setzero_si256());
  if (!_mm256_testz_si256(outside, outside)) {  // rare: a space, or a byte outside Digits64
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, _mm256_set1_epi8(' '))) != 0) return false;
    foreign = _mm256_or_si256(foreign, outside);
  }
  const __m256i v = _mm256_or_si256(DigitValues(c, rows, shifts), outside);
  pairs = _mm256_and_si256(_mm256_maddubs_epi16(v, _mm256_set1_epi16(0x0140)),  // 64 a, 1 b
                           _mm256_set1_epi16(0x00FF));
  return true;
}

__attribute__((target("avx2"))) std::size_t CodePairBlocksAvx2(const char* in, std::size_t n,
                                                               char* out, bool& anyForeign) {
  const __m256i low = Table(kDigitSet.low.data()), high = Table(kDigitSet.high.data());
  const __m256i shifts = Table(kDigitShift);
  __m256i foreign = _mm256_setzero_si256();
  std::size_t i = 0;
  // 64 characters a step, their 32 bytes stored at once (the halves' packs put in order).
  for (; i + 64 <= n; i += 64) {
    __m256i a, b;
    if (!PairValues(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), low, high, shifts,
                    a, foreign) ||
        !PairValues(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 32)), low, high,
                    shifts, b, foreign))
      break;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8));
    out += 32;
  }
  for (; i + 32 <= n; i += 32) {
    __m256i a;
    if (!PairValues(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), low, high, shifts,
                    a, foreign))
      break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1)));
    out += 16;
  }
  anyForeign |= !_mm256_testz_si256(foreign, foreign);
  return i;
}

#endif

// The check: Portable, Ssse3 and Avx2.
using Check = bool (*)(const NibbleSet& set, const char* in, std::size_t n);
constexpr dispatch::Entry<Check> kCheckEntries[] = {
    {dispatch::Path::Portable, AllInPortable},
#if MORVANE_CHECKED_X86
    {dispatch::Path::Ssse3, AllInSsse3},
    {dispatch::Path::Avx2, AllInAvx2},
#endif
};
constinit dispatch::Table kCheck(kCheckEntries);

// The decoders' blocks: none on the portable path.
constexpr dispatch::Entry<BitStreamBlocks> kBitStreamEntries[] = {
    {dispatch::Path::Portable, nullptr},
#if MORVANE_CHECKED_X86
    {dispatch::Path::Avx2, BitStreamBlocksAvx2},
#endif
};
constinit dispatch::Table kBitStream(kBitStreamEntries);

constexpr dispatch::Entry<CodePairBlocks> kCodePairEntries[] = {
    {dispatch::Path::Portable, nullptr},
#if MORVANE_CHECKED_X86
    {dispatch::Path::Avx2, CodePairBlocksAvx2},
#endif
};
constinit dispatch::Table kCodePairs(kCodePairEntries);

}  // namespace

bool AllIn(const NibbleSet& set, const char* in, std::size_t n) {
  return kCheck.Active()(set, in, n);
}

BitStreamBlocks BitStreamDecodeBlocks() {
  return kBitStream.Active();
}

CodePairBlocks Codes64DecodeBlocks() {
  return kCodePairs.Active();
}

}  // namespace morvane::detail

namespace morvane {

dispatch::Choice& CheckedScanKernels() {
  return detail::kCheck;
}

dispatch::Choice& BitStreamDecodeKernels() {
  return detail::kBitStream;
}

dispatch::Choice& Codes64DecodeKernels() {
  return detail::kCodePairs;
}

}  // namespace morvane

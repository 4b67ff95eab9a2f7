// Base64 over a caller-given alphabet: the encoder and decoder cores and the whole-text
// operations built on them.
#include <cstring>

#include "common/Dispatch.h"
#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseCoresTesting.h"
#include "convbase/ConvBaseX.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
// Only says that the compiler can build the AVX2 functions below, by their target attribute.
// Whether the processor runs them is asked at run time through the dispatch table.
#define MORVANE_BASE64_AVX2 1
#include <immintrin.h>
#else
#define MORVANE_BASE64_AVX2 0
#endif

namespace morvane {

namespace {

constexpr int kEncodeAssertLine = 571;
constexpr int kDecodeAssertLine = 640;

// The one check of the alphabet's length. Both constructors run it before they copy or index 64
// characters, and line is only the number put into the exception's text.
void CheckAlphabet(std::string_view alphabet, int line) {
  if (alphabet.size() != 64)
    throw EAssertionFailed("Alphabet must contain 64 characters.", "ConvBaseX", line);
}

// pairs needs 4096 entries, one for each 12-bit value: entry x holds the characters of its upper
// and lower six bits. They are copied as bytes, so storing an entry puts them out in order
// whatever the machine's byte order. With the MIME alphabet, entry 16 is "AQ".
void FillPairs(std::string_view alphabet, std::uint16_t* pairs) {
  for (unsigned x = 0; x < 4096; ++x) {
    char two[2] = {alphabet[x >> 6], alphabet[x & 63]};
    std::memcpy(&pairs[x], two, 2);
  }
}

// Filled at the first call and then shared by the encoders of the MIME alphabet. The static's
// initialisation is thread-safe, so encoders on several threads may ask for it at once.
const std::uint16_t* MimePairs() {
  static const auto table = [] {
    std::array<std::uint16_t, 4096> t{};
    FillPairs(MimeAlphabet, t.data());
    return t;
  }();
  return table.data();
}

// Two groups (six bytes) from an eight-byte read; only the first six bytes are used.
inline char* EncodeTwoGroups(const std::uint16_t* pairs, const unsigned char* p, char* w) {
  // Big-endian read; compilers turn this into one load and a byte swap.
  std::uint64_t x = (std::uint64_t{p[0]} << 56) | (std::uint64_t{p[1]} << 48) |
                    (std::uint64_t{p[2]} << 40) | (std::uint64_t{p[3]} << 32) |
                    (std::uint64_t{p[4]} << 24) | (std::uint64_t{p[5]} << 16) |
                    (std::uint64_t{p[6]} << 8) | std::uint64_t{p[7]};
  // The 48 bits in use are the upper ones, so the four 12-bit indexes start at bits 52, 40, 28 and
  // 16; the lowest 16 bits of the read are dropped.
  std::memcpy(w, &pairs[(x >> 52) & 4095], 2);
  std::memcpy(w + 2, &pairs[(x >> 40) & 4095], 2);
  std::memcpy(w + 4, &pairs[(x >> 28) & 4095], 2);
  std::memcpy(w + 6, &pairs[(x >> 16) & 4095], 2);
  return w + 8;
}

// Reads exactly three bytes, so it serves the end of a piece, where an eight-byte read would run
// over. "Man" is 0x4D616E: 0x4D6 gives fields 19 and 22, "TW", and 0x16E gives 5 and 46, "Fu".
inline char* EncodeGroup(const std::uint16_t* pairs, const unsigned char* p, char* w) {
  std::uint32_t x = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  std::memcpy(w, &pairs[x >> 12], 2);
  std::memcpy(w + 2, &pairs[x & 4095], 2);
  return w + 4;
}

#if MORVANE_BASE64_AVX2

// The constants of the encoding steps below.
struct MimeAvx2Constants {
  // Per 128-bit half: the three bytes of each group as [b1 b0 b2 b1], so that every 32-bit
  // word holds its group's four 6-bit fields within reach of one 16-bit shift each. spread
  // takes each half's 12 bytes from its start; spreadAfter4 takes the low half's from byte 4,
  // for a 32-byte read that starts 4 bytes before the groups.
  __m256i spread, spreadAfter4, maskHigh, mulHigh, maskLow, mulLow, offsets, c51, c26, c13;
};

__attribute__((target("avx2"))) MimeAvx2Constants MakeMimeAvx2Constants() {
  MimeAvx2Constants k;
  k.spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0, 2, 1, 4, 3,
                              5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  k.spreadAfter4 = _mm256_setr_epi8(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14, 1, 0, 2,
                                    1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  // In each spread 32-bit word the low half is b0:b1, with field 0 in bits 10 to 15 and field 1 in
  // bits 4 to 9; the high half is b1:b2, with field 2 in bits 6 to 11 and field 3 in bits 0 to 5.
  // The high multiplies shift right by 10 and 6, the low ones left by 4 and 8, which leaves fields
  // 0 to 3 in bytes 0 to 3.
  k.maskHigh = _mm256_set1_epi32(0x0fc0fc00);
  k.mulHigh = _mm256_set1_epi32(0x04000040);
  k.maskLow = _mm256_set1_epi32(0x003f03f0);
  k.mulLow = _mm256_set1_epi32(0x01000010);
  // Offset to add to a 6-bit value, indexed by the class worked out below: 0 for 26..51,
  // 1..10 for 52..61, 11 for 62, 12 for 63, 13 for 0..25.
  k.offsets =
      _mm256_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                       '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,
                       'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                       '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  k.c51 = _mm256_set1_epi8(51);
  k.c26 = _mm256_set1_epi8(26);
  k.c13 = _mm256_set1_epi8(13);
  return k;
}

// The 32 characters of eight groups spread as above.
__attribute__((target("avx2"), always_inline)) inline __m256i EncodeMimeSpread(
    const MimeAvx2Constants& k, __m256i in) {
  // Fields 0 and 2 by a high multiply (shift right), 1 and 3 by a low multiply (shift left).
  const __m256i hi = _mm256_mulhi_epu16(_mm256_and_si256(in, k.maskHigh), k.mulHigh);
  const __m256i lo = _mm256_mullo_epi16(_mm256_and_si256(in, k.maskLow), k.mulLow);
  const __m256i idx = _mm256_or_si256(hi, lo);
  // The saturating subtraction gives 0 for values up to 51 and 1 to 12 for 52 to 63; the compare
  // then turns the 0 of values below 26 into 13. So 30 has class 0 and becomes 'a' + 4 = 'e',
  // while 62 has class 11 and becomes '+'.
  __m256i cls = _mm256_subs_epu8(idx, k.c51);
  cls = _mm256_or_si256(cls, _mm256_and_si256(_mm256_cmpgt_epi8(k.c26, idx), k.c13));
  return _mm256_add_epi8(idx, _mm256_shuffle_epi8(k.offsets, cls));
}

// The 24 bytes at p as 32 characters, read in one 32-byte load from p - 4.
__attribute__((target("avx2"), always_inline)) inline __m256i EncodeMimeAfter4(
    const MimeAvx2Constants& k, const unsigned char* p) {
  // Touches p - 4 up to p + 28, so four bytes before p must belong to the input and 28 must be
  // left from p on.
  const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 4));
  return EncodeMimeSpread(k, _mm256_shuffle_epi8(in, k.spreadAfter4));
}

// 24 bytes to 32 characters of the MIME alphabet a step, while 28 bytes can be read. The first
// step reads its halves apart (16 bytes each, 12 used); every later one reads 32 bytes from 4
// before its groups, inside what the steps before took, two steps a turn. Returns the end of
// the output; *p is advanced.
__attribute__((target("avx2"))) char* EncodeMimeAvx2(const unsigned char*& p,
                                                     const unsigned char* end, char* w) {
  // With fewer than 28 bytes nothing is taken, and p and w stay as they are for the table loops in
  // Feed.
  if (end - p < 28) return w;
  const MimeAvx2Constants k = MakeMimeAvx2Constants();
  // The input may begin at p, so nothing before it may be read yet; once 24 bytes are taken, the
  // load from p - 4 stays inside the input.
  __m256i in = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  in = _mm256_inserti128_si256(in, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(w),
                      EncodeMimeSpread(k, _mm256_shuffle_epi8(in, k.spread)));
  p += 24;
  w += 32;
  // The second load covers p + 20 up to p + 52, hence 52 although only 48 bytes are taken. For 100
  // bytes the first step leaves 76, one turn leaves 28 and the last step leaves 4, with 128
  // characters written.
  while (end - p >= 52) {
    const __m256i a = EncodeMimeAfter4(k, p);
    const __m256i b = EncodeMimeAfter4(k, p + 24);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), a);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + 32), b);
    p += 48;
    w += 64;
  }
  if (end - p >= 28) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), EncodeMimeAfter4(k, p));
    p += 24;
    w += 32;
  }
  return w;
}

// n (a multiple of 32) characters of the MIME alphabet to 3n/4 bytes; a byte outside the
// alphabet is the value 0.
__attribute__((target("avx2"))) char* DecodeMimeAvx2(const unsigned char* p, std::size_t n,
                                                     char* w) {
  const __m256i cA = _mm256_set1_epi8('A');
  const __m256i ca = _mm256_set1_epi8('a');
  const __m256i c0 = _mm256_set1_epi8('0');
  const __m256i c25 = _mm256_set1_epi8(25);
  const __m256i c9 = _mm256_set1_epi8(9);
  const __m256i c26 = _mm256_set1_epi8(26);
  const __m256i c52 = _mm256_set1_epi8(52);
  const __m256i cPlus = _mm256_set1_epi8('+');
  const __m256i cSlash = _mm256_set1_epi8('/');
  const __m256i c62 = _mm256_set1_epi8(62);
  const __m256i c63 = _mm256_set1_epi8(63);
  // Weights 64 and 1 join two values to 12 bits, then 4096 and 1 join two of those to 24. For
  // "TWFu", 19 * 64 + 22 = 0x4D6 and 5 * 64 + 46 = 0x16E, together 0x4D616E, which is "Man".
  const __m256i pairWeights = _mm256_set1_epi32(0x01400140);
  const __m256i wordWeights = _mm256_set1_epi32(0x00011000);
  // Each 24-bit word lies lowest byte first, so its three bytes are turned round and packed to 12
  // at the start of each half; join then closes the gap between the halves.
  const __m256i gather = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2,
                                          1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  for (const unsigned char* end = p + n; p < end; p += 32) {
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    // d lies in 0..k exactly when min(d, k) == d (unsigned), so bytes of any value are safe.
    const __m256i dUpper = _mm256_sub_epi8(c, cA);
    const __m256i dLower = _mm256_sub_epi8(c, ca);
    const __m256i dDigit = _mm256_sub_epi8(c, c0);
    const __m256i inUpper = _mm256_cmpeq_epi8(_mm256_min_epu8(dUpper, c25), dUpper);
    const __m256i inLower = _mm256_cmpeq_epi8(_mm256_min_epu8(dLower, c25), dLower);
    const __m256i inDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(dDigit, c9), dDigit);
    // The ranges do not overlap, so at most one of these masks is set in a lane and the values can
    // be ORed. A lane with none set stays 0, as value_ has it for bytes outside the alphabet.
    __m256i v = _mm256_and_si256(inUpper, dUpper);
    v = _mm256_or_si256(v, _mm256_and_si256(inLower, _mm256_add_epi8(dLower, c26)));
    v = _mm256_or_si256(v, _mm256_and_si256(inDigit, _mm256_add_epi8(dDigit, c52)));
    v = _mm256_or_si256(v, _mm256_and_si256(_mm256_cmpeq_epi8(c, cPlus), c62));
    v = _mm256_or_si256(v, _mm256_and_si256(_mm256_cmpeq_epi8(c, cSlash), c63));
    // Four 6-bit values to one 24-bit word: pairs to 12 bits, then pairs of those.
    const __m256i pairs = _mm256_maddubs_epi16(v, pairWeights);
    const __m256i words = _mm256_madd_epi16(pairs, wordWeights);
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, gather), join);
    // Stored as 16 and 8 bytes so that exactly 24 are written; a 32-byte store would run 8 past
    // the end of an output sized to fit.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(w + 16), _mm256_extracti128_si256(packed, 1));
    w += 24;
  }
  return w;
}

#endif

// The bulk of the MIME alphabet's encoding and decoding: none on the portable path.
struct MimeBulk {
  // Takes as many whole groups as it can, advances p past them and leaves the rest to the caller.
  // Null means the caller's table loops do all the work.
  char* (*encode)(const unsigned char*& p, const unsigned char* end, char* w);
  // Must start on a group boundary with n a multiple of 32, since it knows nothing of a decoder's
  // phase.
  char* (*decode)(const unsigned char* p, std::size_t n, char* w);
};
constexpr dispatch::Entry<MimeBulk> kEntries[] = {
    {dispatch::Path::Portable, {nullptr, nullptr}},
#if MORVANE_BASE64_AVX2
    {dispatch::Path::Avx2, {EncodeMimeAvx2, DecodeMimeAvx2}},
#endif
};
// Initialised at compile time, so it is ready even for a static constructor in another unit.
constinit dispatch::Table kMimeBulk(kEntries);

}  // namespace

// The choice is shared by the whole process: forcing a path changes what every encoder and decoder
// of the MIME alphabet runs from its next Feed on.
dispatch::Choice& Base64Kernels() {
  return kMimeBulk;
}

// ---- Encoder ----------------------------------------------------------------------------------

Base64AlphabetEncoder::Base64AlphabetEncoder(std::string_view alphabet, bool pad,
                                             std::int32_t blockWidth, char padChar)
    : pad_(pad), blockWidth_(blockWidth), padChar_(padChar) {
  CheckAlphabet(alphabet, kEncodeAssertLine);
  std::memcpy(alphabet_, alphabet.data(), 64);
  // Only another alphabet pays for filling its own 4096 entries. The flag also keeps such an
  // alphabet off the vector path, whose offsets fit the MIME characters alone.
  ownTable_ = alphabet != MimeAlphabet;
  if (ownTable_) FillPairs(alphabet, ownPairs_.data());
}

// ownPairs_ is filled only when ownTable_ is set, so the table has to be reached through here.
const std::uint16_t* Base64AlphabetEncoder::Pairs() const {
  return ownTable_ ? ownPairs_.data() : MimePairs();
}

// One or two bytes left over take two or three characters. blockWidth is the multiple that padding
// fills up to, not a line length, and 1 or less means no padding. Four bytes give 6 characters, or
// 8 when padded to a width of 4.
std::uint64_t Base64AlphabetEncoder::EncodedSize(std::uint64_t n, bool pad,
                                                 std::int32_t blockWidth) {
  if (n == 0) return 0;
  std::uint64_t len = 4 * (n / 3) + n % 3 + (n % 3 > 0 ? 1 : 0);
  if (pad && blockWidth > 1) {
    std::uint64_t r = len % static_cast<std::uint64_t>(blockWidth);
    if (r > 0) len += static_cast<std::uint64_t>(blockWidth) - r;
  }
  return len;
}

// Between calls zero to two bytes of an unfinished group wait in held_, so the characters do not
// depend on where the input is cut. Writes four characters for each group completed, counting the
// held bytes; out must have room for them.
std::size_t Base64AlphabetEncoder::Feed(const char* in, std::size_t n, char* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* end = p + n;
  char* w = out;
  total_ += n;
  if (nHeld_ > 0) {
    while (nHeld_ < 2 && p < end) held_[nHeld_++] = *p++;
    // The input ran out before the group's third byte, so what there is stays held for the next
    // Feed or Finish.
    if (p == end) return 0;
    unsigned char group[3] = {held_[0], held_[1], *p++};
    w = EncodeGroup(Pairs(), group, w);
    nHeld_ = 0;
  }
  const std::uint16_t* pairs = Pairs();
  if (!ownTable_) {
    // The vector kernel advances p itself and leaves a short rest; without a kernel the loops
    // below take everything.
    if (const auto bulk = kMimeBulk.Active().encode) w = bulk(p, end, w);
  }
  // The second call reads eight bytes from p + 6, up to p + 14, though a turn takes only 12.
  while (end - p >= 14) {
    w = EncodeTwoGroups(pairs, p, w);
    w = EncodeTwoGroups(pairs, p + 6, w);
    p += 12;
  }
  while (end - p >= 3) {
    w = EncodeGroup(pairs, p, w);
    p += 3;
  }
  while (p < end) held_[nHeld_++] = *p++;
  return static_cast<std::size_t>(w - out);
}

// What Finish will still write: the full size less the four characters Feed gave for each whole
// group. After five bytes padded to a width of 4 that is 8 - 4 = 4. Ask before Finish, which sets
// total_ back to 0.
std::uint64_t Base64AlphabetEncoder::FinishBound() const {
  std::uint64_t full = EncodedSize(total_, pad_, blockWidth_);
  std::uint64_t fed = 4 * ((total_ - nHeld_) / 3);
  return full - fed;
}

// The held bytes are filled up with zero bits: a lone 'M' (0x4D) gives the values 19 and 16, "TQ"
// in the MIME alphabet, and a width of 4 then adds two pad characters.
std::size_t Base64AlphabetEncoder::Finish(char* out) {
  char* w = out;
  if (nHeld_ == 1) {
    *w++ = alphabet_[held_[0] >> 2];
    *w++ = alphabet_[(held_[0] & 3) << 4];
  } else if (nHeld_ == 2) {
    *w++ = alphabet_[held_[0] >> 2];
    *w++ = alphabet_[((held_[0] & 3) << 4) | (held_[1] >> 4)];
    *w++ = alphabet_[(held_[1] & 15) << 2];
  }
  if (total_ > 0) {
    // The padding follows from the length of the whole text, not of the last piece, which is why
    // Feed keeps adding to total_.
    std::uint64_t unpadded = EncodedSize(total_, false, 0);
    std::uint64_t padCount = EncodedSize(total_, pad_, blockWidth_) - unpadded;
    std::memset(w, padChar_, padCount);
    w += padCount;
  }
  // Leaves the encoder ready for a new text with the same alphabet and padding.
  nHeld_ = 0;
  total_ = 0;
  return static_cast<std::size_t>(w - out);
}

std::string Base64EncodeWithAlphabet(std::string_view input, std::string_view alphabet, bool pad,
                                     std::int32_t blockWidth, char padChar) {
  Base64AlphabetEncoder enc(alphabet, pad, blockWidth, padChar);
  // Sized exactly: Feed and Finish together write this many characters, so nothing is cut off
  // afterwards.
  std::string out(Base64AlphabetEncoder::EncodedSize(input.size(), pad, blockWidth), '\0');
  if (out.empty()) return out;
  std::size_t n = enc.Feed(input.data(), input.size(), out.data());
  enc.Finish(out.data() + n);
  return out;
}

std::string MimeEncode(std::string_view input) {
  const AlphabetEncoding& e = MimeEncoding;
  return Base64EncodeWithAlphabet(input, e.alphabet, e.pad, e.blockWidth, e.padChar);
}

// ---- Decoder ----------------------------------------------------------------------------------

Base64AlphabetDecoder::Base64AlphabetDecoder(std::string_view alphabet, const ByteSet& ignore)
    : ignore_(ignore) {
  CheckAlphabet(alphabet, kDecodeAssertLine);
  mime_ = alphabet == MimeAlphabet;
  // A byte outside the alphabet decodes as the value 0; it is neither skipped nor refused. If the
  // alphabet repeats a character, its last position counts, because the loop below overwrites the
  // earlier one.
  value_.fill(0);
  for (std::size_t j = 0; j < 64; ++j)
    value_[static_cast<unsigned char>(alphabet[j])] = static_cast<std::uint8_t>(j);
  // The same values shifted to each of a group's four places, so that DecodeRun joins a group with
  // three ORs.
  for (unsigned c = 0; c < 256; ++c) {
    std::uint32_t v = value_[c];
    t0_[c] = v << 18;
    t1_[c] = v << 12;
    t2_[c] = v << 6;
    t3_[c] = v;
  }
  // If the bytes of the ignore set share one value, a held run can be kept as a mere count,
  // however long it grows. If they differ, as with '=' (0) and 'B' (1) under the MIME alphabet,
  // the bytes themselves must be kept.
  bool first = true;
  for (unsigned c = 0; c < 256; ++c) {
    if (!ignore_.Contains(static_cast<std::uint8_t>(c))) continue;
    if (first) {
      uniformValue_ = value_[c];
      first = false;
    } else if (value_[c] != uniformValue_) {
      uniform_ = false;
    }
  }
}

// Takes one 6-bit value; the second, third and fourth of a group each complete a byte. Bits
// already written stay in acc_ above the new ones and are cut off by the cast to char, until the
// fourth value clears it.
inline char* Base64AlphabetDecoder::Step(std::uint32_t v, char* out) {
  acc_ = (acc_ << 6) | v;
  switch (++phase_) {
    case 2:
      *out++ = static_cast<char>(acc_ >> 4);
      break;
    case 3:
      *out++ = static_cast<char>(acc_ >> 2);
      break;
    case 4:
      *out++ = static_cast<char>(acc_);
      acc_ = 0;
      phase_ = 0;
      break;
    default:
      break;
  }
  return out;
}

// Decodes every byte given, those of the ignore set included; holding back a trailing run is
// Feed's work. An open group is first finished with Step, because the loop of eight characters
// must start on a group boundary.
char* Base64AlphabetDecoder::DecodeRun(const unsigned char* p, std::size_t n, char* out) {
  const unsigned char* end = p + n;
  while (phase_ != 0 && p < end) out = Step(value_[*p++], out);
  const std::uint32_t *t0 = t0_.data(), *t1 = t1_.data(), *t2 = t2_.data(), *t3 = t3_.data();
  while (end - p >= 8) {
    std::uint32_t x = t0[p[0]] | t1[p[1]] | t2[p[2]] | t3[p[3]];
    std::uint32_t y = t0[p[4]] | t1[p[5]] | t2[p[6]] | t3[p[7]];
    out[0] = static_cast<char>(x >> 16);
    out[1] = static_cast<char>(x >> 8);
    out[2] = static_cast<char>(x);
    out[3] = static_cast<char>(y >> 16);
    out[4] = static_cast<char>(y >> 8);
    out[5] = static_cast<char>(y);
    out += 6;
    p += 8;
  }
  while (p < end) out = Step(value_[*p++], out);
  return out;
}

// Gives what DecodeRun would for n characters of value v, without needing them in memory. For v =
// 1, x is 0x041041, so every four characters give the bytes 04 10 41.
char* Base64AlphabetDecoder::DecodeRepeated(std::uint32_t v, std::size_t n, char* out) {
  while (phase_ != 0 && n > 0) {
    out = Step(v, out);
    --n;
  }
  std::uint32_t x = (v << 18) | (v << 12) | (v << 6) | v;
  for (; n >= 4; n -= 4) {
    out[0] = static_cast<char>(x >> 16);
    out[1] = static_cast<char>(x >> 8);
    out[2] = static_cast<char>(x);
    out += 3;
  }
  for (; n > 0; --n) out = Step(v, out);
  return out;
}

// Bytes of the ignore set are dropped only at the end of the whole input, which a piece cannot
// tell, so its trailing run is held. If data follows, the run is decoded after all: with '='
// ignored, "TQ==" gives 'M' and holds two, and a following "TQ==" first releases them as two zero
// bytes.
std::size_t Base64AlphabetDecoder::Feed(const char* in, std::size_t n, char* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  std::size_t trailing = 0;
  while (trailing < n && ignore_.Contains(p[n - 1 - trailing])) ++trailing;
  // Nothing but ignored bytes, or an empty piece: the run grows and the phase stays as it was.
  if (trailing == n) {
    held_ += n;
    if (!uniform_) heldBytes_.append(in, n);
    return 0;
  }
  char* w = out;
  // The run stands before this piece's data and must be decoded first. out needs room for it too;
  // a caller with a small buffer can empty a long run beforehand through ReleaseHeld.
  if (held_ > 0) w += ReleaseHeld(held_, w);
  std::size_t m = n - trailing;
  if (const auto bulk = mime_ && m >= 32 ? kMimeBulk.Active().decode : nullptr) {
    while (phase_ != 0 && m > 0) {
      w = Step(value_[*p++], w);
      --m;
    }
    // Closing the open group may have brought m below 32; whole is then 0 and the kernel writes
    // nothing.
    const std::size_t whole = m & ~std::size_t{31};
    w = bulk(p, whole, w);
    p += whole;
    m -= whole;
  }
  w = DecodeRun(p, m, w);
  held_ = trailing;
  if (!uniform_) heldBytes_.assign(in + n - trailing, trailing);
  return static_cast<std::size_t>(w - out);
}

// True exactly when Feed on this piece would release the held run. It changes nothing, so a caller
// can ask first and then take the run out in parts.
bool Base64AlphabetDecoder::EndsHeldRun(const char* in, std::size_t n) const {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  // From the end: a piece usually ends in data.
  for (std::size_t i = n; i > 0; --i)
    if (!ignore_.Contains(p[i - 1])) return true;
  return false;
}

// Decodes up to maxChars held characters and returns the bytes written, which may be 0 while a
// group is still open. Call it only once data is known to follow, since a run at the end of the
// input must be dropped.
std::size_t Base64AlphabetDecoder::ReleaseHeld(std::size_t maxChars, char* out) {
  const std::size_t k = maxChars < held_ ? maxChars : held_;
  char* w;
  if (uniform_) {
    w = DecodeRepeated(uniformValue_, k, out);
  } else {
    const auto* run = reinterpret_cast<const unsigned char*>(heldBytes_.data());
    // heldBytes_ keeps the whole run until it is used up, and held_ counts what is left at its
    // end: with 10 held and 4 released, the next call starts at index 4.
    w = DecodeRun(run + (heldBytes_.size() - held_), k, out);
  }
  held_ -= k;
  if (held_ == 0) heldBytes_.clear();
  return static_cast<std::size_t>(w - out);
}

std::size_t Base64AlphabetDecoder::Finish(char* out) {
  std::size_t written = 0;
  // Leftover bits count only if the input ended in data; a held run means they are dropped with
  // it. Shifting by twice the phase moves the unwritten bits to the top of a byte, written only if
  // not zero: "TR" leaves 0x10 after 'M', "TQ" leaves nothing.
  if (held_ == 0 && phase_ != 0) {
    auto pending = static_cast<std::uint8_t>(acc_ << (2 * phase_));
    if (pending != 0) {
      *out = static_cast<char>(pending);
      written = 1;
    }
  }
  held_ = 0;
  heldBytes_.clear();
  acc_ = 0;
  phase_ = 0;
  return written;
}

std::string Base64DecodeWithAlphabet(std::string_view input, std::string_view alphabet,
                                     const ByteSet& ignore) {
  Base64AlphabetDecoder dec(alphabet, ignore);
  // Measures the text without its trailing ignored bytes, only to size the output; Feed gets the
  // whole input and holds back the same tail.
  std::size_t m = input.size();
  while (m > 0 && ignore.Contains(static_cast<std::uint8_t>(input[m - 1]))) --m;
  if (m == 0) return {};
  // m characters complete at most 3m/4 bytes, and Finish may add one more.
  std::string out((3 * m) / 4 + 1, '\0');
  std::size_t n = dec.Feed(input.data(), input.size(), out.data());
  n += dec.Finish(out.data() + n);
  out.resize(n);
  return out;
}

std::string MimeDecode(std::string_view input) {
  return Base64DecodeWithAlphabet(input, MimeDecoding.alphabet, MimeDecoding.ignore);
}

std::string XXDecode(std::string_view input) {
  return Base64DecodeWithAlphabet(input, XxDecoding.alphabet, XxDecoding.ignore);
}

}  // namespace morvane

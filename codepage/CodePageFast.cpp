// The hot loops of the code page layer: code page 949 text to percent-encoded UTF-8 in one
// pass, and the common characters of UTF-8 to the code page.
//
// One table entry per pair of bytes holds what the character that starts with the first byte
// writes, already percent encoded, and how many bytes it takes. It is derived once from the code
// page layer and the URL encoder, so it holds no conversion of its own. Deriving the loops'
// tables takes longer than a short input takes through the cores, so a piece shorter than
// kCodePageTablesFrom bytes goes through the cores, and the tables are made for the first longer
// one.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "codepage/CodePage.h"
#include "codepage/CodePageDetail.h"
#include "codepage/CodePageTables.h"
#include "codepage/CodePageTesting.h"
#include "common/Dispatch.h"
#include "common/HexDigit.h"
#include "common/HexDigitSimd.h"
#include "convbase/ConvBaseCores.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define MORVANE_CODEPAGE_X86 1
#endif

namespace morvane {
namespace {

struct alignas(16) UrlChar {
  char text[14];  // the percent-encoded UTF-8 (length bytes of it count)
  std::uint8_t length;
  std::uint8_t step;  // input bytes taken: 1, or 2 for a pair; kNoPair is added for a lead byte
                      // whose pair is no character (it writes "?" and takes one byte)
};
constexpr std::uint8_t kNoPair = 4;
constexpr std::uint8_t kStepMask = 3;

struct UrlTable {
  // [Index(first, second)]: the character that starts with first (a one-byte character's entry
  // is the same for every second byte).
  std::vector<UrlChar> entries = std::vector<UrlChar>(65536);
  bool single[256];
  // The vector path knows a byte of more than one byte's character by its top bit: every byte
  // below 0x80 must be a character of its own, and at most kMaxHighSingles above.
  static constexpr int kMaxHighSingles = 4;
  bool vectorOk = true;
  int highSingles = 0;
  unsigned char highSingle[kMaxHighSingles] = {};
  UrlChar unpaired;  // what a lead byte cut off at the end writes: "?"

  // The two bytes as they lie in memory, read as one 16-bit number.
  static unsigned Index(unsigned first, unsigned second) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(first),
                                    static_cast<unsigned char>(second)};
    std::uint16_t v;
    std::memcpy(&v, bytes, 2);
    return v;
  }

  UrlTable() {
    UrlEncoder url;
    auto fill = [&](UrlChar& e, const char* utf8, std::size_t n, std::uint8_t step) {
      char text[3 * 3];
      e.length = static_cast<std::uint8_t>(url.Feed(utf8, n, text));
      std::memcpy(e.text, text, e.length);
      e.step = step;
    };
    fill(unpaired, "?", 1, 1);
    for (int b = 0; b < 256; ++b) {
      const unsigned char one[1] = {static_cast<unsigned char>(b)};
      char16_t c;
      single[b] = DecodeAnsi(one, 1, c) == 1;
      if (single[b]) {
        char utf8[3];
        fill(entries[Index(b, 0)], utf8, detail::PutUtf8(utf8, c) - utf8, 1);
        for (int t = 1; t < 256; ++t) entries[Index(b, t)] = entries[Index(b, 0)];
        if (b < 0x80) continue;
        if (highSingles == kMaxHighSingles) vectorOk = false;
        if (highSingles < kMaxHighSingles) highSingle[highSingles++] = one[0];
        continue;
      }
      if (b < 0x80) vectorOk = false;
      for (int t = 0; t < 256; ++t) {
        const unsigned char two[2] = {one[0], static_cast<unsigned char>(t)};
        UrlChar& e = entries[Index(b, t)];
        if (DecodeAnsi(two, 2, c) == 2) {
          char utf8[3];
          fill(e, utf8, detail::PutUtf8(utf8, c) - utf8, 2);
        } else {
          e = unpaired;
          e.step = 1 | kNoPair;
        }
      }
    }
  }
};

const UrlTable& Table() {
  static const std::unique_ptr<const UrlTable> table = std::make_unique<UrlTable>();
  return *table;
}

// The entry index of the two bytes at p (UrlTable::Index of them): one 16-bit load.
inline unsigned PairAt(const unsigned char* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Writes the whole entry (16 bytes); the caller advances by its length.
inline char* Put(const UrlChar& e, char* w) {
  std::memcpy(w, &e, sizeof e);
  return w + e.length;
}

// Characters one at a time while a second byte follows; returns where it stopped.
const unsigned char* Portable(const UrlTable& t, const unsigned char* p, const unsigned char* end,
                              char*& w) {
  const UrlChar* entries = t.entries.data();
  while (end - p >= 2) {
    const UrlChar& e = entries[PairAt(p)];
    w = Put(e, w);
    p += e.step & kStepMask;
  }
  return p;
}

#if MORVANE_CODEPAGE_X86

// Bit i is set where byte i of the 64 at p is no character of its own.
inline std::uint64_t MultiByteMask(const UrlTable& t, const unsigned char* p) {
  std::uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(x));
    for (int s = 0; s < t.highSingles; ++s)
      m &= ~static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(t.highSingle[s])))));
    mask |= std::uint64_t{m} << (16 * k);
  }
  return mask;
}

// The bytes that the lead byte before them takes as its second byte, from the mask of bytes
// that are no character of their own: a lead byte not so taken takes the next byte, whatever it
// is. carry says that byte 0 is taken by the last byte before the block. Runs of lead bytes are
// paired off from their start, even- and odd-started runs told apart by one addition.
inline std::uint64_t SecondBytes(std::uint64_t multi, std::uint64_t carry) {
  multi &= ~carry;
  const std::uint64_t follows = multi << 1 | carry;
  constexpr std::uint64_t kEven = 0x5555555555555555ULL;
  const std::uint64_t oddStarts = multi & ~kEven & ~follows;
  const std::uint64_t evenStarted = oddStarts + multi;
  return (kEven ^ (evenStarted << 1)) & follows;
}

// Blocks of 64 bytes while a 65th follows (the second byte of a lead byte at 63). A lead byte
// whose pair is no character ends the block: the bytes after it are found anew.
const unsigned char* Vector(const UrlTable& t, const unsigned char* p, const unsigned char* end,
                            char*& w) {
  const UrlChar* entries = t.entries.data();
  std::uint64_t carry = 0;
  while (end - p >= 65) {
    const std::uint64_t multi = MultiByteMask(t, p);
    const std::uint64_t second = SecondBytes(multi, carry);
    std::uint64_t starts = ~second;
    char* o = w;
    const unsigned char* restart = nullptr;
    while (starts) {
      const auto i = static_cast<unsigned>(std::countr_zero(starts));
      starts &= starts - 1;
      const UrlChar& e = entries[PairAt(p + i)];
      o = Put(e, o);
      if (e.step & kNoPair) {
        restart = p + i + 1;
        break;
      }
    }
    w = o;
    if (restart) {
      p = restart;
      carry = 0;
      continue;
    }
    carry = (multi & ~second) >> 63;
    p += 64;
  }
  return p + carry;
}

#endif

// The 64-byte windows of AnsiToUrlUtf8Encoder::Feed: none on the portable path.
using Windows = const unsigned char* (*)(const UrlTable& t, const unsigned char* p,
                                         const unsigned char* end, char*& w);
constexpr dispatch::Entry<Windows> kWindowsEntries[] = {
    {dispatch::Path::Portable, nullptr},
#if MORVANE_CODEPAGE_X86
    {dispatch::Path::Sse2, Vector},
#endif
};
constinit dispatch::Table kWindows(kWindowsEntries);

}  // namespace

namespace detail {

namespace {

// What every UTF-16 unit writes in the code page: its bytes in memory order in the low 16 bits
// and their number above them ("?" for a unit the code page lacks).
std::vector<std::uint32_t> MakeAnsiOut(const std::uint16_t* ansi, std::uint16_t noAnsi) {
  std::vector<std::uint32_t> out(65536);
  for (std::uint32_t u = 0; u < 65536; ++u) {
    const std::uint16_t a = ansi[u];
    std::uint8_t bytes[2] = {static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a)};
    std::uint32_t length = 2;
    if (a == noAnsi || a < 0x100) {
      bytes[0] = a == noAnsi ? '?' : static_cast<std::uint8_t>(a);
      bytes[1] = 0;
      length = 1;
    }
    std::uint16_t inMemory;
    std::memcpy(&inMemory, bytes, 2);
    out[u] = inMemory | length << 16;
  }
  return out;
}

// The length of the character a byte begins: 1 to 3, or 0 for a byte that begins none of
// those (a continuation, a four-byte lead, or a byte never seen in UTF-8).
constexpr std::array<std::uint8_t, 256> MakeLeadLengths() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[c] = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : 0;
  return t;
}
constexpr std::array<std::uint8_t, 256> kLeadLength = MakeLeadLengths();

// How a character of each length (1 to 3; 0 for none) puts its bits together: the masks of the
// lead, second and third byte and the shifts of the first two.
struct Assembly {
  std::uint32_t lead, leadShift, second, secondShift, third;
};
constexpr Assembly kAssembly[4] = {
    {0, 0, 0, 0, 0}, {0x7F, 0, 0, 0, 0}, {0x1F, 6, 0x3F, 0, 0}, {0x0F, 12, 0x3F, 6, 0x3F}};

}  // namespace

const std::uint32_t* AnsiOut() {
  static const std::vector<std::uint32_t> table = [] {
    std::uint16_t noAnsi;
    const std::uint16_t* ansi = AnsiTable(noAnsi);
    return MakeAnsiOut(ansi, noAnsi);
  }();
  return table.data();
}

// Windows of 64 bytes: the bytes that are no continuation begin the characters, so the distance
// from one to the next is a character's length, without a branch per character. The characters
// that begin in the first 48 bytes of a window are written; a window of ASCII is copied whole.
// A character that does not match its lead byte, an overlong form or a surrogate ends the loop.
const unsigned char* Utf8ToAnsiBulk(const unsigned char* p, const unsigned char* end, char*& w) {
  char* o = w;
#if MORVANE_CODEPAGE_X86
  const std::uint32_t* ansiOut = AnsiOut();
  while (end - p >= 64) {
    std::uint64_t ascii = 0, continuation = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      ascii |= static_cast<unsigned>(_mm_movemask_epi8(x));
      continuation |= std::uint64_t{static_cast<unsigned>(
                          _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(-64), x)))}
                      << (16 * k);
    }
    if (ascii == 0) {
      std::memcpy(o, p, 64);
      o += 64;
      p += 64;
      continue;
    }
    std::uint64_t starts = ~continuation;
    if (continuation & 1) break;  // a continuation where a character should begin
    std::size_t i = 0;
    bool stopped = false;
    while (i < 48) {
      const std::uint64_t rest = starts & (starts - 1);
      const auto next = static_cast<std::size_t>(std::countr_zero(rest));
      const std::size_t length = next - i;
      std::uint32_t v;
      std::memcpy(&v, p + i, 4);
      if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
      const std::uint32_t c = v & 0xFF;
      // Selected by table rather than by branches, which the mix of lengths would mislead.
      const Assembly& a = kAssembly[length < 4 ? length : 0];
      const std::uint32_t cp = (c & a.lead) << a.leadShift |
                               ((v >> 8 & a.second) << a.secondShift) | (v >> 16 & a.third);
      const unsigned bad =
          (kLeadLength[c] != length) | ((length == 3) & ((cp < 0x800) | ((cp & 0xF800) == 0xD800)));
      if (bad) {
        stopped = true;
        break;
      }
      const std::uint32_t e = ansiOut[cp];
      std::memcpy(o, &e, 4);  // the bytes past the character's are written over next
      o += e >> 16;
      starts = rest;
      i = next;
    }
    p += i;
    if (stopped) break;
  }
#endif
  w = o;
  return p;
}

// The value of every two characters read as hexadecimal digits (as they lie in memory), or
// kNotHex when either is no digit.
constexpr std::uint16_t kNotHex = 0x100;
const std::uint16_t* HexPairValues() {
  static const std::vector<std::uint16_t> table = [] {
    std::vector<std::uint16_t> t(65536, kNotHex);
    auto digit = [](int c) { return HexDigitValue(static_cast<char>(c)); };
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) {
        if (digit(a) < 0 || digit(b) < 0) continue;
        const unsigned char pair[2] = {static_cast<unsigned char>(a),
                                       static_cast<unsigned char>(b)};
        std::uint16_t at;
        std::memcpy(&at, pair, 2);
        t[at] = static_cast<std::uint16_t>(digit(a) * 16 + digit(b));
      }
    return t;
  }();
  return table.data();
}

// Characters that need no state of either core: "+", ASCII other than "%", and escapes "%XY" of
// one UTF-8 byte, of the two of a two-byte character or of the three of a three-byte one, all
// with both digits hexadecimal. Stops at anything else, where the cores take over. Without
// kWrite it only finds where it stops, and writes nothing.
template <bool kWrite>
const unsigned char* UrlUtf8Bulk(const unsigned char* p, const unsigned char* end, char*& w) {
  const std::uint32_t* ansiOut = kWrite ? AnsiOut() : nullptr;
  const std::uint16_t* hex = HexPairValues();
  auto escape = [&](const unsigned char* at) {  // the byte of "%XY" at at, or kNotHex
    std::uint16_t digits;
    std::memcpy(&digits, at + 1, 2);
    return at[0] == '%' ? hex[digits] : kNotHex;
  };
  char* o = w;
  while (end - p >= 16) {
    const unsigned c = p[0];
    if (c != '%') {  // ASCII stands for itself in the code page, as the UTF-8 reader writes it
      if (c >= 0x80) break;
      if constexpr (kWrite) *o++ = c == '+' ? ' ' : static_cast<char>(c);
      p += 1;
      continue;
    }
    const unsigned b0 = escape(p);
    std::uint32_t cp;
    std::size_t length;
    if (b0 < 0x80) {
      if constexpr (kWrite) *o++ = static_cast<char>(b0);
      p += 3;
      continue;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      const unsigned b1 = escape(p + 3), b2 = escape(p + 6);
      if ((b1 & 0x1C0) != 0x80 || (b2 & 0x1C0) != 0x80) break;  // no continuation, or kNotHex
      cp = (b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
      if (cp < 0x800 || (cp & 0xF800) == 0xD800) break;
      length = 9;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      const unsigned b1 = escape(p + 3);
      if ((b1 & 0x1C0) != 0x80) break;
      cp = (b0 & 0x1F) << 6 | (b1 & 0x3F);
      length = 6;
    } else {
      break;
    }
    if constexpr (kWrite) {
      const std::uint32_t e = ansiOut[cp];
      std::memcpy(o, &e, 4);  // the bytes past the character's are written over next
      o += e >> 16;
    }
    p += length;
  }
  w = o;
  return p;
}

}  // namespace detail

namespace {

#if MORVANE_CODEPAGE_X86

// What a block of 64 bytes of percent-encoded text holds, a bit per position: "%", a byte with
// its top bit set, and at every "%" what the escape there stands for, read from the two
// positions after it: no byte (a position that is no hexadecimal digit), or a UTF-8 byte that
// continues a character (and whether it lies in 80 to 9F), begins one of two bytes (C2 to DF),
// begins one of three bytes (E0 to EF; E0 and ED also told apart, their second bytes having
// narrower ranges), or begins any other character (C0, C1, F0 to FF, which the loop leaves to
// the cores).
struct EscapeMasks {
  std::uint64_t percent = 0, high = 0, noByte = 0, continuation = 0, low = 0, lead2 = 0, lead3 = 0,
                e0 = 0, ed = 0, otherLead = 0;
};

inline std::uint64_t Bits(__m128i m, int k) {
  return std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(m))} << (16 * k);
}

// Reads the 66 bytes from p.
inline EscapeMasks ReadEscapes(const unsigned char* p) {
  EscapeMasks m;
  for (int k = 0; k < 4; ++k) {
    const auto* q = p + 16 * k;
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i hi =
        simd::HexDigitsOrMinusOne(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1)));
    const __m128i lo =
        simd::HexDigitsOrMinusOne(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 2)));
    const __m128i byte = _mm_or_si128(
        _mm_and_si128(_mm_slli_epi16(hi, 4), _mm_set1_epi8(static_cast<char>(0xF0))), lo);
    m.percent |= Bits(_mm_cmpeq_epi8(c, _mm_set1_epi8('%')), k);
    m.high |= Bits(c, k);
    m.noByte |= Bits(_mm_or_si128(hi, lo), k);
    m.continuation |= Bits(_mm_cmplt_epi8(byte, _mm_set1_epi8(-64)), k);
    const __m128i lead2 =
        simd::AtMost(_mm_sub_epi8(byte, _mm_set1_epi8(static_cast<char>(0xC2))), 0x1D);
    const __m128i lead3 =
        simd::AtMost(_mm_sub_epi8(byte, _mm_set1_epi8(static_cast<char>(0xE0))), 0x0F);
    const __m128i lead =
        simd::AtMost(_mm_sub_epi8(byte, _mm_set1_epi8(static_cast<char>(0xC0))), 0x3F);
    m.low |=
        Bits(simd::AtMost(_mm_sub_epi8(byte, _mm_set1_epi8(static_cast<char>(0x80))), 0x1F), k);
    m.e0 |= Bits(_mm_cmpeq_epi8(byte, _mm_set1_epi8(static_cast<char>(0xE0))), k);
    m.ed |= Bits(_mm_cmpeq_epi8(byte, _mm_set1_epi8(static_cast<char>(0xED))), k);
    m.lead2 |= Bits(lead2, k);
    m.lead3 |= Bits(lead3, k);
    m.otherLead |= Bits(_mm_andnot_si128(_mm_or_si128(lead2, lead3), lead), k);
  }
  return m;
}

__attribute__((target("avx2"))) inline std::uint64_t Bits(__m256i m, int k) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(m))} << (32 * k);
}

__attribute__((target("avx2"))) inline EscapeMasks ReadEscapesAvx2(const unsigned char* p) {
  EscapeMasks m;
  for (int k = 0; k < 2; ++k) {
    const auto* q = p + 32 * k;
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i hi =
        simd::HexDigitsOrMinusOne(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1)));
    const __m256i lo =
        simd::HexDigitsOrMinusOne(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 2)));
    const __m256i byte = _mm256_or_si256(
        _mm256_and_si256(_mm256_slli_epi16(hi, 4), _mm256_set1_epi8(static_cast<char>(0xF0))), lo);
    m.percent |= Bits(_mm256_cmpeq_epi8(c, _mm256_set1_epi8('%')), k);
    m.high |= Bits(c, k);
    m.noByte |= Bits(_mm256_or_si256(hi, lo), k);
    m.continuation |= Bits(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), byte), k);
    const __m256i lead2 =
        simd::AtMost(_mm256_sub_epi8(byte, _mm256_set1_epi8(static_cast<char>(0xC2))), 0x1D);
    const __m256i lead3 =
        simd::AtMost(_mm256_sub_epi8(byte, _mm256_set1_epi8(static_cast<char>(0xE0))), 0x0F);
    const __m256i lead =
        simd::AtMost(_mm256_sub_epi8(byte, _mm256_set1_epi8(static_cast<char>(0xC0))), 0x3F);
    m.low |= Bits(
        simd::AtMost(_mm256_sub_epi8(byte, _mm256_set1_epi8(static_cast<char>(0x80))), 0x1F), k);
    m.e0 |= Bits(_mm256_cmpeq_epi8(byte, _mm256_set1_epi8(static_cast<char>(0xE0))), k);
    m.ed |= Bits(_mm256_cmpeq_epi8(byte, _mm256_set1_epi8(static_cast<char>(0xED))), k);
    m.lead2 |= Bits(lead2, k);
    m.lead3 |= Bits(lead3, k);
    m.otherLead |= Bits(_mm256_andnot_si256(_mm256_or_si256(lead2, lead3), lead), k);
  }
  return m;
}

// Blocks of 64 bytes from p, which begins a character while both cores are idle, as long as the
// two cores would take them without a fault: every escape with two hexadecimal digits and no
// "%" among them, every other byte ASCII, and the escaped bytes well-formed UTF-8 of one to
// three bytes (a four-byte character stops it). What a block's lead bytes ask of the next block
// is carried into it. Returns the start of the last character that begins in the last block
// taken (it may reach into the block that stopped the loop), or p; 66 bytes are read a block.
template <bool kAvx2>
__attribute__((always_inline)) inline const unsigned char* SkipRegularBlocks(
    const unsigned char* p, const unsigned char* end) {
  const unsigned char* resume = p;
  std::uint64_t carriedDigits = 0, carriedNeed = 0, carriedE0 = 0, carriedEd = 0;
  while (end - p >= 66) {
    EscapeMasks m;
    if constexpr (kAvx2)
      m = ReadEscapesAvx2(p);
    else
      m = ReadEscapes(p);
    const std::uint64_t percent = m.percent;
    const std::uint64_t digits = percent << 1 | percent << 2 | carriedDigits;
    const std::uint64_t continuation = percent & m.continuation;
    const std::uint64_t lead2 = percent & m.lead2, lead3 = percent & m.lead3;
    // The positions that must hold a continuation: three after a lead, and six after a lead of
    // three bytes. Each continuation must be one of them.
    const std::uint64_t need = lead2 << 3 | lead3 << 3 | lead3 << 6 | carriedNeed;
    const std::uint64_t e0 = (m.e0 & lead3) << 3 | carriedE0;
    const std::uint64_t ed = (m.ed & lead3) << 3 | carriedEd;
    const std::uint64_t bad = (percent & (digits | m.noByte | m.otherLead)) |
                              (m.high & ~percent & ~digits) | (need ^ continuation) | (e0 & m.low) |
                              (ed & ~m.low);
    if (bad) break;
    const std::uint64_t begins = ~digits & ~continuation;
    if (begins) resume = p + (63 - std::countl_zero(begins));
    carriedDigits = percent >> 62 | percent >> 63;  // the digits of "%" at 62 and 63
    carriedNeed = (lead2 | lead3) >> 61 | lead3 >> 58;
    carriedE0 = (m.e0 & lead3) >> 61;
    carriedEd = (m.ed & lead3) >> 61;
    p += 64;
  }
  return resume;
}

const unsigned char* SkipRegular(const unsigned char* p, const unsigned char* end) {
  return SkipRegularBlocks<false>(p, end);
}

__attribute__((target("avx2"))) const unsigned char* SkipRegularAvx2(const unsigned char* p,
                                                                     const unsigned char* end) {
  return SkipRegularBlocks<true>(p, end);
}

// A stretch of at most this many bytes goes through the character-by-character loop before the
// block loop is tried again.
constexpr std::size_t kCharacterStretch = 128;

#endif

// The block path of UrlUtf8ToAnsiDecoder::Scan: none on the portable path.
using Skip = const unsigned char* (*)(const unsigned char* p, const unsigned char* end);
constexpr dispatch::Entry<Skip> kSkipEntries[] = {
    {dispatch::Path::Portable, nullptr},
#if MORVANE_CODEPAGE_X86
    {dispatch::Path::Sse2, SkipRegular},
    {dispatch::Path::Avx2, SkipRegularAvx2},
#endif
};
constinit dispatch::Table kSkip(kSkipEntries);

}  // namespace

namespace {
std::atomic<std::size_t> tablesFrom{kCodePageTablesFrom};
}  // namespace

void CodePageSetTablesFrom(std::size_t bytes) {
  tablesFrom.store(bytes, std::memory_order_relaxed);
}

std::size_t CodePageTablesFrom() {
  return tablesFrom.load(std::memory_order_relaxed);
}

bool detail::TablesPay(std::size_t n) {
  return n >= CodePageTablesFrom();
}

dispatch::Choice& Utf8CheckKernels() {
  return kSkip;
}

dispatch::Choice& AnsiToUrlUtf8Kernels() {
  return kWindows;
}

template <bool kWrite>
std::size_t UrlUtf8ToAnsiDecoder::Run(const char* in, std::size_t n, char* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* end = p + n;
  char* w = out;
  const bool fast = detail::TablesPay(n);
  const Skip skip = kWrite ? nullptr : kSkip.Active();
  while (p != end && !utf8_.Malformed()) {
    if (fast && url_.Idle() && utf8_.Idle()) {
      const unsigned char* limit = end;
#if MORVANE_CODEPAGE_X86
      if (skip) {
        p = skip(p, end);
        if (static_cast<std::size_t>(end - p) > kCharacterStretch) limit = p + kCharacterStretch;
      }
#endif
      p = detail::UrlUtf8Bulk<kWrite>(p, limit, w);
      if (p == end) break;
      if (limit != end && limit - p < 16) continue;  // the stretch's end, not a character
    }
    // A stretch through the two cores; the fast loop goes on once both are between characters.
    char middle[64];
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(end - p), 32);
    const std::size_t m = url_.Feed(reinterpret_cast<const char*>(p), k, middle);
    if constexpr (kWrite) {
      w += utf8_.Feed(middle, m, w);
    } else {
      char dropped[Utf8ToAnsiConverter::FeedBound(sizeof middle)];
      utf8_.Feed(middle, m, dropped);
    }
    p += k;
  }
  return static_cast<std::size_t>(w - out);
}

void UrlUtf8ToAnsiDecoder::Prepare(std::size_t n) {
  if (!detail::TablesPay(n)) return;
  detail::AnsiOut();
  detail::HexPairValues();
}

std::size_t UrlUtf8ToAnsiDecoder::Feed(const char* in, std::size_t n, char* out) {
  return Run<true>(in, n, out);
}

void UrlUtf8ToAnsiDecoder::Scan(const char* in, std::size_t n) {
  Run<false>(in, n, nullptr);
}

std::size_t UrlUtf8ToAnsiDecoder::LastCut(const char* in, std::size_t n) {
  // After an ASCII byte that is no part of an escape, the UTF-8 reader is between characters,
  // or has already found the input malformed.
  for (std::size_t k = UrlDecoder::LastCut(in, n); k > 0; k = UrlDecoder::LastCut(in, k - 1))
    if (static_cast<unsigned char>(in[k - 1]) < 0x80) return k;
  return 0;
}

std::size_t UrlUtf8ToAnsiDecoder::Finish(char* out) {
  url_.Finish(out);
  return utf8_.Finish(out);
}

namespace {

// AnsiToUtf8Converter and UrlEncoder one after the other, a character at a time, over the code
// page's own tables: the encoder on a short piece. held and lead are the encoder's.
std::size_t EncodeThroughCores(const unsigned char* p, std::size_t n, char* out, bool& held,
                               unsigned char& lead) {
  const unsigned char* end = p + n;
  char* w = out;
  UrlEncoder url;
  // The UTF-8 of up to 64 characters at a time, then their percent encoding.
  char utf8[3 * 64];
  char* u = utf8;
  auto flush = [&] {
    w += url.Feed(utf8, static_cast<std::size_t>(u - utf8), w);
    u = utf8;
  };
  auto put = [&](char16_t c) {
    u = detail::PutUtf8(u, c);
    if (u - utf8 > 3 * 63) flush();
  };
  if (held && p != end) {
    held = false;
    if (const char16_t c = detail::kAnsiPair[lead << 8 | *p]; c != detail::kNoPair) {
      put(c);
      ++p;
    } else {
      put(u'?');
    }
  }
  while (p != end) {
    const unsigned char b = *p;
    if (detail::kAnsiSingle[b] >= 0) {
      put(static_cast<char16_t>(detail::kAnsiSingle[b]));
      ++p;
    } else if (p + 1 == end) {  // may begin a pair that the next piece completes
      held = true;
      lead = b;
      ++p;
    } else if (const char16_t c = detail::kAnsiPair[b << 8 | p[1]]; c != detail::kNoPair) {
      put(c);
      p += 2;
    } else {
      put(u'?');
      ++p;
    }
  }
  flush();
  return static_cast<std::size_t>(w - out);
}

}  // namespace

void AnsiToUrlUtf8Encoder::Prepare(std::size_t n) {
  if (detail::TablesPay(n)) Table();
}

std::size_t AnsiToUrlUtf8Encoder::Feed(const char* in, std::size_t n, char* out) {
  if (!detail::TablesPay(n))
    return EncodeThroughCores(reinterpret_cast<const unsigned char*>(in), n, out, held_, lead_);
  const UrlTable& t = Table();
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* end = p + n;
  char* w = out;
  if (held_ && p != end) {
    held_ = false;
    const UrlChar& e = t.entries[UrlTable::Index(lead_, *p)];
    w = Put(e, w);
    p += (e.step & kStepMask) - 1;
  }
  if (t.vectorOk) {
    if (const Windows windows = kWindows.Active()) p = windows(t, p, end, w);
  }
  p = Portable(t, p, end, w);
  if (p != end) {  // the last byte: a character of its own, or a lead byte the next piece pairs
    if (t.single[*p]) {
      w = Put(t.entries[UrlTable::Index(*p, 0)], w);
    } else {
      held_ = true;
      lead_ = *p;
    }
  }
  return static_cast<std::size_t>(w - out);
}

std::size_t AnsiToUrlUtf8Encoder::LastCut(const char* in, std::size_t n) {
  // A lead byte held before such a byte either pairs with it or is written on its own first;
  // either way nothing is held after it.
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  for (std::size_t k = n; k > 0; --k)
    if (detail::kAnsiSingle[p[k - 1]] >= 0) return k;
  return 0;
}

std::size_t AnsiToUrlUtf8Encoder::Finish(char* out) {
  if (!held_) return 0;
  held_ = false;
  return UrlEncoder().Feed("?", 1, out);  // a lead byte cut off at the end
}

}  // namespace morvane

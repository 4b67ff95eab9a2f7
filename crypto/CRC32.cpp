#include "crypto/CRC32.h"

#include "common/Dispatch.h"
#include "crypto/CRC32Testing.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define MORVANE_CRC32_X86 1
#endif

namespace morvane {

namespace {

constexpr std::uint32_t kPolynomial = 0xEDB88320;  // 0x04C11DB7 reflected

// Table k advances the register over a byte followed by k zero bytes; table 0 is the classic
// byte-at-a-time table.
using SliceTables = std::array<std::array<std::uint32_t, 256>, 16>;

constexpr SliceTables MakeTables() {
  SliceTables t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
    t[0][n] = c;
  }
  for (std::size_t k = 1; k < t.size(); ++k) {
    for (std::uint32_t n = 0; n < 256; ++n) {
      t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    }
  }
  return t;
}

constexpr SliceTables kTables = MakeTables();
static_assert(kTables[0][1] == 0x77073096 && kTables[0][255] == 0x2D02EF8D);

inline std::uint32_t LoadLe32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  return v;
}

// Works on the raw register (the running value before the final complement).
std::uint32_t AdvancePortable(std::uint32_t reg, const std::uint8_t* p, std::size_t n) {
  const auto& t = kTables;
  while (n >= 16) {
    const std::uint32_t a = LoadLe32(p) ^ reg;
    const std::uint32_t b = LoadLe32(p + 4);
    const std::uint32_t c = LoadLe32(p + 8);
    const std::uint32_t d = LoadLe32(p + 12);
    reg = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
          t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
          t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
          t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
    p += 16;
    n -= 16;
  }
  while (n > 0) {
    reg = t[0][(*p ^ reg) & 0xFF] ^ (reg >> 8);
    ++p;
    --n;
  }
  return reg;
}

#if MORVANE_CRC32_X86

// Folding constants: x^e mod P, bit-reflected and shifted left by one, for e = 4*128 + 32 and
// 4*128 - 32 (four blocks at a time) and 128 + 32 and 128 - 32 (one block at a time).
constexpr long long kFold4Lo = 0x154442bd4;
constexpr long long kFold4Hi = 0x1c6e41596;
constexpr long long kFold1Lo = 0x1751997d0;
constexpr long long kFold1Hi = 0x0ccaa009e;

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

// Folds all whole 16-byte blocks of at least 64 bytes into one block that leaves the same
// remainder, then runs the register over that block. Returns the bytes consumed through used.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t AdvanceClmul(std::uint32_t reg,
                                                                    const std::uint8_t* p,
                                                                    std::size_t n,
                                                                    std::size_t& used) {
  const std::uint8_t* const start = p;
  auto load = [](const std::uint8_t* q) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
  };
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x1 = load(p + 16);
  __m128i x2 = load(p + 32);
  __m128i x3 = load(p + 48);
  p += 64;
  n -= 64;
  const __m128i k4 = _mm_set_epi64x(kFold4Hi, kFold4Lo);
  while (n >= 64) {
    x0 = Fold(x0, k4, load(p));
    x1 = Fold(x1, k4, load(p + 16));
    x2 = Fold(x2, k4, load(p + 32));
    x3 = Fold(x3, k4, load(p + 48));
    p += 64;
    n -= 64;
  }
  const __m128i k1 = _mm_set_epi64x(kFold1Hi, kFold1Lo);
  x1 = Fold(x0, k1, x1);
  x2 = Fold(x1, k1, x2);
  x3 = Fold(x2, k1, x3);
  while (n >= 16) {
    x3 = Fold(x3, k1, load(p));
    p += 16;
    n -= 16;
  }
  alignas(16) std::uint8_t last[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), x3);
  used = static_cast<std::size_t>(p - start);
  return AdvancePortable(0, last, sizeof last);
}

// The same over 256-bit registers where the processor multiplies in them: eight blocks in four
// registers, 128 bytes a step, folded over 8 * 128 bits; the eight blocks are then folded into
// one as above.
constexpr long long kFold8Lo = 0x1e88ef372;  // e = 8*128 + 32
constexpr long long kFold8Hi = 0x14a7fe880;  // e = 8*128 - 32

__attribute__((target("vpclmulqdq,avx2"))) inline __m256i Fold256(__m256i x, __m256i k,
                                                                  __m256i next) {
  const __m256i lo = _mm256_clmulepi64_epi128(x, k, 0x00);
  const __m256i hi = _mm256_clmulepi64_epi128(x, k, 0x11);
  return _mm256_xor_si256(_mm256_xor_si256(lo, hi), next);
}

__attribute__((target("avx2"))) inline __m256i Load256(const std::uint8_t* q) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
}

// As AdvanceClmul, for at least 128 bytes.
__attribute__((target("vpclmulqdq,avx2,pclmul,sse4.1"))) std::uint32_t AdvanceVpclmul(
    std::uint32_t reg, const std::uint8_t* p, std::size_t n, std::size_t& used) {
  const std::uint8_t* const start = p;
  __m256i x0 = _mm256_xor_si256(Load256(p),
                                _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(reg))));
  __m256i x1 = Load256(p + 32);
  __m256i x2 = Load256(p + 64);
  __m256i x3 = Load256(p + 96);
  p += 128;
  n -= 128;
  const __m256i k8 = _mm256_set_epi64x(kFold8Hi, kFold8Lo, kFold8Hi, kFold8Lo);
  while (n >= 128) {
    x0 = Fold256(x0, k8, Load256(p));
    x1 = Fold256(x1, k8, Load256(p + 32));
    x2 = Fold256(x2, k8, Load256(p + 64));
    x3 = Fold256(x3, k8, Load256(p + 96));
    p += 128;
    n -= 128;
  }
  const __m128i k1 = _mm_set_epi64x(kFold1Hi, kFold1Lo);
  const __m256i regs[4] = {x0, x1, x2, x3};
  __m128i acc = _mm256_castsi256_si128(regs[0]);
  for (int r = 0; r < 4; ++r) {
    if (r > 0) acc = Fold(acc, k1, _mm256_castsi256_si128(regs[r]));
    acc = Fold(acc, k1, _mm256_extracti128_si256(regs[r], 1));
  }
  while (n >= 16) {
    acc = Fold(acc, k1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    p += 16;
    n -= 16;
  }
  alignas(16) std::uint8_t last[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), acc);
  used = static_cast<std::size_t>(p - start);
  return AdvancePortable(0, last, sizeof last);
}

#endif

// The kernels: each continues a finished CRC-32 value over a piece.
using Update = std::uint32_t (*)(std::uint32_t crc, const void* data, std::size_t length);

std::uint32_t UpdatePortable(std::uint32_t crc, const void* data, std::size_t length) {
  return ~AdvancePortable(~crc, static_cast<const std::uint8_t*>(data), length);
}

#if MORVANE_CRC32_X86

// A vector kernel: Fold over the piece, the rest of it byte by byte; a piece shorter than
// kMin bytes, too short for the fold, through Shorter.
template <std::size_t kMin,
          std::uint32_t (*Fold)(std::uint32_t, const std::uint8_t*, std::size_t, std::size_t&),
          Update Shorter>
std::uint32_t UpdateFolding(std::uint32_t crc, const void* data, std::size_t length) {
  if (length < kMin) return Shorter(crc, data, length);
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::size_t used = 0;
  const std::uint32_t reg = Fold(~crc, p, length, used);
  return ~AdvancePortable(reg, p + used, length - used);
}

constexpr Update UpdateClmul = UpdateFolding<64, AdvanceClmul, UpdatePortable>;
constexpr Update UpdateVpclmul = UpdateFolding<128, AdvanceVpclmul, UpdateClmul>;

#endif

using dispatch::Path;
constexpr dispatch::Entry<Update> kEntries[] = {
    {Path::Portable, UpdatePortable},
#if MORVANE_CRC32_X86
    {Path::Clmul, UpdateClmul},
    {Path::Vpclmul, UpdateVpclmul},
#endif
};
constinit dispatch::Table kKernels(kEntries);

}  // namespace

dispatch::Choice& Crc32Kernels() {
  return kKernels;
}

std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length) {
  return kKernels.Active()(crc, data, length);
}

void Crc32OfText(std::string_view text, std::uint32_t& crc) {
  crc = Crc32Update(0, text.data(), text.size());
}

}  // namespace morvane

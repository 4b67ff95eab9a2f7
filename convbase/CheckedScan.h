// The checks of the checked decoders (BitStreamBase64Decoder::AllInAlphabet, IsValidCode) and
// the bulk of their decoders, in vector registers where the processor has them: each from a
// table of kernels (their choices in ConvBaseCoresTesting.h). Internal to the unit; the tests
// of the byte sets include it too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "convbase/Alphabets.h"
#include "convbase/ConvBaseX.h"

namespace morvane::detail {

// A set of bytes as two tables of 16: byte c is a member when
// low[c & 15] & high[c >> 4] != 0. Every row of 16 bytes that share their high half holds one
// of at most eight patterns of members; high gives the row its pattern's bit and low sets that
// bit for the low halves that the pattern holds. Two table lookups a byte, in vector registers
// 16 or 32 bytes at a time.
struct NibbleSet {
  std::array<std::uint8_t, 16> low{}, high{};

  constexpr bool Contains(unsigned char c) const { return (low[c & 15] & high[c >> 4]) != 0; }
};

// The set as a NibbleSet. More than eight different rows cannot be written so: the call is
// then no constant expression (and raises at run time).
constexpr NibbleSet MakeNibbleSet(const ByteSet& set) {
  NibbleSet t;
  std::uint16_t patterns[8] = {};
  int count = 0;
  for (unsigned h = 0; h < 16; ++h) {
    std::uint16_t row = 0;
    for (unsigned l = 0; l < 16; ++l)
      if (set.Contains(static_cast<std::uint8_t>(h << 4 | l))) row |= std::uint16_t(1u << l);
    if (row == 0) continue;
    int k = 0;
    while (k < count && patterns[k] != row) ++k;
    if (k == count) {
      if (count == 8) throw "more than eight different rows";
      patterns[count++] = row;
    }
    t.high[h] = static_cast<std::uint8_t>(1u << k);
  }
  for (int k = 0; k < count; ++k)
    for (unsigned l = 0; l < 16; ++l)
      if (patterns[k] >> l & 1) t.low[l] = static_cast<std::uint8_t>(t.low[l] | 1u << k);
  return t;
}

constexpr ByteSet MakeByteSet(std::string_view members) {
  ByteSet s;
  for (char c : members) s.Add(static_cast<std::uint8_t>(c));
  return s;
}

// The bytes of BitStreamAlphabet.
inline constexpr NibbleSet kBitStreamSet = MakeNibbleSet(MakeByteSet(BitStreamAlphabet));

// IsValidCode's bytes in base b (at most 64): the space and the digits of Digits64 below b.
constexpr NibbleSet MakeCodeSet(unsigned base) {
  ByteSet s = MakeByteSet(" ");
  for (unsigned d = 0; d < base && d < Digits64.size(); ++d)
    s.Add(static_cast<std::uint8_t>(Digits64[d]));
  return MakeNibbleSet(s);
}

inline constexpr std::array<NibbleSet, 65> kCodeSets = [] {
  std::array<NibbleSet, 65> sets{};
  for (unsigned b = 0; b <= 64; ++b) sets[b] = MakeCodeSet(b);
  return sets;
}();

// True when every byte of in[0, n) is a member of set, on the path of CheckedScanKernels.
bool AllIn(const NibbleSet& set, const char* in, std::size_t n);

// Bit-stream Base64 between groups: whole blocks of 32 characters of MimeAlphabet (no "=") to 24
// bytes each, up to the first block that holds any other byte. Returns the number of characters
// taken (a multiple of 32); out must hold 3/4 of n rounded up to 24 bytes.
using BitStreamBlocks = std::size_t (*)(const char* in, std::size_t n, char* out);
// The blocks on the path of BitStreamDecodeKernels: null on the portable one, which has none.
BitStreamBlocks BitStreamDecodeBlocks();

// Two-digit base-64 codes at the start of a pair: whole blocks of 32 characters without a space
// to 16 bytes each, a byte outside Digits64 counting as the digit -1 (and setting foreign), up
// to the first block with a space. Returns the number of characters taken (a multiple of 32).
using CodePairBlocks = std::size_t (*)(const char* in, std::size_t n, char* out, bool& foreign);
// The blocks on the path of Codes64DecodeKernels: null on the portable one, which has none.
CodePairBlocks Codes64DecodeBlocks();

}  // namespace morvane::detail

// The code page as constant lookup tables, written at build time by codepage_tablegen
// (CodePageTableGen.cpp) from the platform's conversion of every byte, byte pair and UTF-16
// unit (CodePagePlatform.h). Internal to the code page layer.
#pragma once

#include <cstdint>

namespace morvane::detail {

// A pair of bytes that is no character is NoPair in kAnsiPair: no pair decodes to U+0000.
inline constexpr char16_t kNoPair = 0;
// A unit that the code page lacks is kNoAnsi in kAnsiOf: no lead byte 0xFF pairs with trail
// 0xFF.
inline constexpr std::uint16_t kNoAnsi = 0xFFFF;

// [byte]: the UTF-16 unit of a one-byte character, or -1.
extern const std::int32_t kAnsiSingle[256];
// [lead << 8 | trail]: the UTF-16 unit of a two-byte character, or kNoPair. Only the entries
// of a lead byte that is no character on its own (kAnsiSingle -1) are read.
extern const char16_t kAnsiPair[65536];
// [UTF-16 unit]: its byte, lead << 8 | trail, or kNoAnsi (also for every surrogate).
extern const std::uint16_t kAnsiOf[65536];

}  // namespace morvane::detail

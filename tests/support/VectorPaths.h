// Choosing the vector path of a unit, for the tests, fuzz targets and benchmarks that compare
// the paths with each other: every path a unit has, whether this processor runs it, and the
// unit's operation forced onto it. A forced vector path the processor does not run answers
// through the portable path, so every path can be called everywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>

namespace morvane::kit {

enum class VectorPath { Portable, Sse2, Ssse3, Avx2, Clmul, Vpclmul };

// "Portable", "Sse2", "Ssse3", "Avx2", "Clmul", "Vpclmul".
std::string_view PathName(VectorPath path);
// Prints the name (GoogleTest's printer finds it here).
inline void PrintTo(VectorPath path, std::ostream* os) {
  *os << PathName(path);
}

// ---- Hexadecimal writing (WriteHex, WriteNotHex) ----------------------------------------------

using HexWriter = char* (*)(const std::uint8_t* bytes, std::size_t length, char* out);
// Portable, Ssse3, Avx2.
std::span<const VectorPath> HexPaths();
// WriteHex, or WriteNotHex when complement is set, on the path.
HexWriter HexWriterOn(VectorPath path, bool complement);

// ---- CRC-32 (Crc32Update) --------------------------------------------------------------------

using Crc32Function = std::uint32_t (*)(std::uint32_t crc, const void* data, std::size_t length);
// Portable, Clmul (128-bit carry-less multiply), Vpclmul (256-bit).
std::span<const VectorPath> Crc32Paths();
bool Crc32Runs(VectorPath path);
Crc32Function Crc32On(VectorPath path);

// ---- Alphabet Base64 cores under MimeAlphabet -------------------------------------------------

// Portable and Avx2.
bool Base64Runs(VectorPath path);
// For its lifetime, every core of the process takes the path from its next Feed on (Avx2 only
// where it runs); at its end the cores choose for themselves again.
class Base64PathScope {
 public:
  explicit Base64PathScope(VectorPath path);
  ~Base64PathScope();
  Base64PathScope(const Base64PathScope&) = delete;
  Base64PathScope& operator=(const Base64PathScope&) = delete;
};

}  // namespace morvane::kit

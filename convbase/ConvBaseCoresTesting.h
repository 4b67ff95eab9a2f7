// Entry points of the alphabet Base64 cores that exist only so that tests, fuzz targets and
// benchmarks can pin down which path runs. Not part of the unit's interface: nothing outside
// those three includes this header.
#pragma once

#include <cstddef>

namespace morvane {

// WriteCodes64's paths: the portable one, one on SSE2 (16 bytes a step) and one on AVX2 (32
// bytes a step), which answers through the SSE2 one, or off x86-64 the portable one, where it
// cannot run. All give the same digits.
char* WriteCodes64Portable(const char* in, std::size_t n, char* out);
char* WriteCodes64Sse2(const char* in, std::size_t n, char* out);
char* WriteCodes64Avx2(const char* in, std::size_t n, char* out);

// The encoder and decoder of ConvBaseCores.h take an AVX2 path for the bulk of a piece when the
// alphabet is MimeAlphabet and the processor runs AVX2; the output is the same byte for byte.
// Whether this processor runs that path.
bool Base64HasAvx2();
// false makes the cores take the portable path even where AVX2 runs, true (the default) lets
// them take the AVX2 path where it runs. Affects every core from its next Feed.
void Base64AllowAvx2(bool allow);

}  // namespace morvane

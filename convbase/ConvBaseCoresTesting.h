// Entry points of the alphabet Base64 cores that exist only so that tests, fuzz targets and
// benchmarks can pin down which path runs. Not part of the unit's interface: nothing outside
// those three includes this header.
#pragma once

namespace morvane {

// The encoder and decoder of ConvBaseCores.h take an AVX2 path for the bulk of a piece when the
// alphabet is MimeAlphabet and the processor runs AVX2; the output is the same byte for byte.
// Whether this processor runs that path.
bool Base64HasAvx2();
// false makes the cores take the portable path even where AVX2 runs, true (the default) lets
// them take the AVX2 path where it runs. Affects every core from its next Feed.
void Base64AllowAvx2(bool allow);

}  // namespace morvane

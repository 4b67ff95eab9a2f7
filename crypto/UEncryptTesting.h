// The choice of the kernels of the hexadecimal pair text, for the tests, fuzz targets and
// benchmarks that force each of them in turn. Not part of the unit's interface.
#pragma once

#include "common/Dispatch.h"

namespace morvane {

// WriteHex and WriteNotHex: Portable, Ssse3 (16 bytes a step) and Avx2 (32 bytes a step).
dispatch::Choice& HexWritingKernels();
// ReadHexPairs, ReadNotHexPairs and CountHexPairs: Portable, Ssse3 (16 pairs a step) and Avx2
// (32 pairs a step).
dispatch::Choice& HexReadingKernels();

}  // namespace morvane

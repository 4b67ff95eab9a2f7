// The choice of Crc32Update's kernel, for the tests, fuzz targets and benchmarks that force
// each of them in turn. Not part of the unit's interface.
#pragma once

#include "common/Dispatch.h"

namespace morvane {

// Portable, Clmul (carry-less multiplication in 128-bit registers) and Vpclmul (in 256-bit
// registers), each with Crc32Update's contract.
dispatch::Choice& Crc32Kernels();

}  // namespace morvane

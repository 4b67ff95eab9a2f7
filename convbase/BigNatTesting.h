// The choice of the kernels of the number-theoretic transforms of BigNat.h, for the tests and
// benchmarks that force each of them in turn. Not part of the unit's interface.
#pragma once

#include "common/Dispatch.h"

namespace morvane::bignat {

// Portable (the 64-bit path, one value at a time, at every size); Fma (doubles, four values a
// step, with AVX2 and fused multiply-add) and, outside Windows builds, Ifma (52-bit lanes, eight
// values a step), both for the transforms of 64 to 2^22 values, the others taking the 64-bit
// path. All give the same limbs. Read once a product or conversion.
dispatch::Choice& TransformKernels();

}  // namespace morvane::bignat

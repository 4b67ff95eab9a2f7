// Choosing the path of the checked decoders' checks and bulk decoding (convbase/CheckedScan.h),
// as VectorPaths.h does for the other units.
#pragma once

#include <span>

#include "convbase/CheckedScan.h"
#include "tests/support/VectorPaths.h"

namespace morvane::kit {

// Portable, Ssse3 and Avx2.
inline std::span<const VectorPath> CheckedPaths() {
  static constexpr VectorPath kPaths[] = {VectorPath::Portable, VectorPath::Ssse3,
                                          VectorPath::Avx2};
  return kPaths;
}

inline detail::CheckedPath ToCheckedPath(VectorPath path) {
  switch (path) {
    case VectorPath::Ssse3:
      return detail::CheckedPath::kSsse3;
    case VectorPath::Avx2:
      return detail::CheckedPath::kAvx2;
    default:
      return detail::CheckedPath::kPortable;
  }
}

inline bool CheckedRuns(VectorPath path) {
  return detail::CheckedRuns(ToCheckedPath(path));
}

// For its lifetime every check and decoder takes the path (where it runs); at its end they take
// the processor's own again.
class CheckedPathScope {
 public:
  explicit CheckedPathScope(VectorPath path) { detail::ForceCheckedPath(ToCheckedPath(path)); }
  ~CheckedPathScope() { detail::UnforceCheckedPath(); }
  CheckedPathScope(const CheckedPathScope&) = delete;
  CheckedPathScope& operator=(const CheckedPathScope&) = delete;
};

}  // namespace morvane::kit

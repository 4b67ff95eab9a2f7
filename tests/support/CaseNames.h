// Names of the cases of parameterised tests, for GoogleTest's name generator and printer, so
// that a test reads "Codecs/CoreSplits.OneBytePieces/MimeDecode" rather than a dump of bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/VectorPaths.h"

namespace morvane::kit {

// A valid test name made of text: letters and digits stay, every other run of bytes becomes
// one "_" (none at either end); "Empty" when nothing is left.
inline std::string CaseName(std::string_view text) {
  std::string name;
  bool gap = false;
  for (unsigned char c : text) {
    const bool keep = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!keep) {
      gap = !name.empty();
      continue;
    }
    if (gap) name += '_';
    gap = false;
    name += static_cast<char>(c);
  }
  return name.empty() ? "Empty" : name;
}

// Name generator for cases that carry a name member: INSTANTIATE_TEST_SUITE_P(..., ByName()).
struct ByName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return CaseName(info.param.name);
  }
};

// Name generator for cases that are vector paths: "Portable", "Avx2", ...
struct ByPath {
  std::string operator()(const ::testing::TestParamInfo<VectorPath>& info) const {
    return std::string(PathName(info.param));
  }
};

}  // namespace morvane::kit

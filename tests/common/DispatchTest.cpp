// The choice of a kernel: the best path the processor runs, a forced path and what stands in
// for one it does not run, and the tables of every unit with vector paths.
#include "common/Dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codepage/CodePageTesting.h"
#include "convbase/BigNatTesting.h"
#include "convbase/ConvBaseCoresTesting.h"
#include "crypto/CRC32Testing.h"
#include "crypto/UEncryptTesting.h"
#include "tests/support/VectorPaths.h"

namespace morvane {
namespace {

using dispatch::Path;

int Portable() {
  return 0;
}
int Ssse3() {
  return 1;
}
int Avx2() {
  return 2;
}
int Clmul() {
  return 3;
}

constexpr dispatch::Entry<int (*)()> kEntries[] = {
    {Path::Portable, Portable}, {Path::Ssse3, Ssse3}, {Path::Avx2, Avx2}, {Path::Clmul, Clmul}};

// The last path of the table that the processor runs.
Path Best() {
  Path best = Path::Portable;
  for (const auto& e : kEntries)
    if (dispatch::Runs(e.path)) best = e.path;
  return best;
}

int KernelOf(Path path) {
  for (const auto& e : kEntries)
    if (e.path == path) return e.kernel();
  return -1;
}

TEST(Dispatch, TheChoiceIsTheLastPathTheProcessorRuns) {
  static constinit dispatch::Table table(kEntries);
  EXPECT_FALSE(table.Forced());
  EXPECT_EQ(table.ActivePath(), Best());
  EXPECT_EQ(table.Active()(), KernelOf(Best()));
  EXPECT_EQ(std::vector<Path>(table.Paths().begin(), table.Paths().end()),
            (std::vector<Path>{Path::Portable, Path::Ssse3, Path::Avx2, Path::Clmul}));
}

// A forced path runs where the processor runs it; elsewhere the last path before it that the
// processor runs stands in, and a path the table lacks gives the portable one.
TEST(Dispatch, AForcedPathRunsOrTheBestOneBeforeIt) {
  static constinit dispatch::Table table(kEntries);
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    Path expected = Path::Portable;
    for (std::size_t j = 0; j <= i; ++j)
      if (dispatch::Runs(kEntries[j].path)) expected = kEntries[j].path;
    SCOPED_TRACE(std::string(dispatch::PathName(kEntries[i].path)));
    EXPECT_EQ(table.Force(kEntries[i].path), expected);
    EXPECT_TRUE(table.Forced());
    EXPECT_EQ(table.ActivePath(), expected);
    EXPECT_EQ(table.Active()(), KernelOf(expected));
  }
  EXPECT_EQ(table.Force(Path::Vpclmul), Path::Portable);
  table.Unforce();
  EXPECT_FALSE(table.Forced());
  EXPECT_EQ(table.ActivePath(), Best());
}

// A scope inside another gives the unit back the outer scope's path, and the last one its own
// choice.
TEST(Dispatch, NestedScopesRestoreWhatRanBefore) {
  static constinit dispatch::Table table(kEntries);
  {
    const kit::PathScope outer(table, Path::Portable);
    EXPECT_EQ(table.ActivePath(), Path::Portable);
    {
      const kit::PathScope inner(table, Path::Clmul);
      EXPECT_EQ(inner.Runs(), table.ActivePath());
    }
    EXPECT_EQ(table.ActivePath(), Path::Portable);
    EXPECT_TRUE(table.Forced());
  }
  EXPECT_FALSE(table.Forced());
  EXPECT_EQ(table.ActivePath(), Best());
}

// Every unit's table starts with its portable path, runs its best path unforced, and can be
// forced onto each of its paths that the processor runs.
TEST(Dispatch, EveryUnitCanBeForcedOntoEachOfItsPaths) {
  struct Unit {
    const char* name;
    dispatch::Choice& choice;
    std::size_t paths;  // on x86-64
  };
#if defined(_WIN32) || defined(MORVANE_NO_IFMA_TRANSFORMS)
  constexpr std::size_t kTransformPaths = 2;  // Windows builds leave the IFMA lanes out
#else
  constexpr std::size_t kTransformPaths = 3;
#endif
  const Unit units[] = {
      {"Crc32", Crc32Kernels(), 3},
      {"HexWriting", HexWritingKernels(), 3},
      {"HexReading", HexReadingKernels(), 3},
      {"Codes64", Codes64Kernels(), 3},
      {"Base64", Base64Kernels(), 2},
      {"UrlDecode", UrlDecodeKernels(), 2},
      {"Utf8Check", Utf8CheckKernels(), 3},
      {"AnsiToUrlUtf8", AnsiToUrlUtf8Kernels(), 2},
      {"Transforms", bignat::TransformKernels(), kTransformPaths},
      {"CheckedScan", CheckedScanKernels(), 3},
      {"BitStreamDecode", BitStreamDecodeKernels(), 2},
      {"Codes64Decode", Codes64DecodeKernels(), 2},
  };
  for (const Unit& u : units) {
    SCOPED_TRACE(u.name);
    const auto paths = u.choice.Paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), Path::Portable);
#if defined(__x86_64__)
    EXPECT_EQ(paths.size(), u.paths);
#endif
    Path best = Path::Portable;
    for (Path p : paths)
      if (dispatch::Runs(p)) best = p;
    EXPECT_EQ(u.choice.ActivePath(), best);
    for (Path p : paths) {
      if (!dispatch::Runs(p)) continue;
      const kit::PathScope scope(u.choice, p);
      EXPECT_EQ(u.choice.ActivePath(), p);
    }
    EXPECT_FALSE(u.choice.Forced());
  }
}

}  // namespace
}  // namespace morvane

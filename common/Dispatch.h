// How every unit with vector paths chooses one: a table of kernels, one per path, each with
// the instructions it needs; the best one the processor runs is chosen once, at first use, and
// every call of the unit's operations runs the chosen one.
//
//   constexpr dispatch::Entry<Kernel> kEntries[] = {{Path::Portable, ...}, {Path::Avx2, ...}};
//   constinit dispatch::Table kKernels(kEntries);
//   ... kKernels.Active().write(in, n, out) ...
//
// The table is the unit's one test hook as well: its *Testing.h header gives it out as a
// Choice, which tests, fuzz targets and benchmarks Force onto each of its paths in turn.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <span>
#include <string_view>

#if defined(__x86_64__)
#include "common/CpuFeatures.h"
#endif

namespace morvane::dispatch {

// The kinds of path. Sse2 is part of every x86-64 processor; Clmul is carry-less
// multiplication of 64-bit halves in 128-bit registers (with SSE4.1), Vpclmul the same in
// 256-bit registers (with AVX2 and Clmul); Ifma is multiplication of 52-bit lanes in 512-bit
// registers (AVX-512F with AVX-512IFMA); Fma is fused multiply-add of doubles in 256-bit
// registers (with AVX2).
enum class Path : unsigned char { Portable, Sse2, Ssse3, Avx2, Clmul, Vpclmul, Ifma, Fma };

// "Portable", "Sse2", "Ssse3", "Avx2", "Clmul", "Vpclmul", "Ifma", "Fma".
constexpr std::string_view PathName(Path path) {
  switch (path) {
    case Path::Portable:
      return "Portable";
    case Path::Sse2:
      return "Sse2";
    case Path::Ssse3:
      return "Ssse3";
    case Path::Avx2:
      return "Avx2";
    case Path::Clmul:
      return "Clmul";
    case Path::Vpclmul:
      return "Vpclmul";
    case Path::Ifma:
      return "Ifma";
    case Path::Fma:
      return "Fma";
  }
  return "Unknown";
}

// Whether this processor runs the instructions of path.
inline bool Runs(Path path) {
#if defined(__x86_64__)
  switch (path) {
    case Path::Portable:
    case Path::Sse2:
      return true;
    case Path::Ssse3:
      return cpu::HasSsse3();
    case Path::Avx2:
      return cpu::HasAvx2();
    case Path::Clmul:
      return cpu::HasClmul();
    case Path::Vpclmul:
      return cpu::HasClmul() && cpu::HasVpclmul();
    case Path::Ifma:
      return cpu::HasAvx512Ifma();
    case Path::Fma:
      return cpu::HasAvx2() && cpu::HasFma();
  }
  return false;
#else
  return path == Path::Portable;
#endif
}

// The choice of path of one unit, without its kernels: what tests see of a Table.
class Choice {
 public:
  Choice(const Choice&) = delete;
  Choice& operator=(const Choice&) = delete;

  // The unit's paths in this build, the portable one first.
  std::span<const Path> Paths() const { return {paths_.data(), count_}; }
  // The path the unit runs now.
  Path ActivePath() const { return paths_[Index()]; }
  // True while a Force holds.
  bool Forced() const { return forced_.load(std::memory_order_relaxed); }
  // From the next call on, the unit runs path; where the processor does not run it, the last
  // of the unit's paths before it that the processor runs; where the unit has no such path,
  // the portable one. Returns the path it runs.
  Path Force(Path path) {
    std::size_t i = 0;
    while (i < count_ && paths_[i] != path) ++i;
    const std::size_t chosen = i < count_ ? Best(i) : 0;
    forced_.store(true, std::memory_order_relaxed);
    index_.store(static_cast<int>(chosen), std::memory_order_relaxed);
    return paths_[chosen];
  }
  // From the next call on, the unit runs the best path the processor runs, as it does unforced.
  void Unforce() {
    forced_.store(false, std::memory_order_relaxed);
    index_.store(static_cast<int>(Best(count_ - 1)), std::memory_order_relaxed);
  }

 protected:
  constexpr Choice() = default;
  // The index of the kernel to run: chosen at the first call, unless forced.
  std::size_t Index() const {
    const int i = index_.load(std::memory_order_relaxed);
    if (i >= 0) return static_cast<std::size_t>(i);
    const std::size_t best = Best(count_ - 1);
    index_.store(static_cast<int>(best), std::memory_order_relaxed);
    return best;
  }

  static constexpr std::size_t kMaxPaths = 6;
  std::array<Path, kMaxPaths> paths_{};
  std::size_t count_ = 0;

 private:
  // The last of the paths up to index upTo that the processor runs.
  std::size_t Best(std::size_t upTo) const {
    std::size_t i = upTo;
    while (i > 0 && !Runs(paths_[i])) --i;
    return i;
  }
  mutable std::atomic<int> index_{-1};
  std::atomic<bool> forced_{false};
};

template <class Kernel>
struct Entry {
  Path path;
  Kernel kernel;
};

// A unit's kernels, the portable one first and the others in the order of preference, the
// best last: the processor's choice is the last one it runs.
template <class Kernel, std::size_t N>
class Table final : public Choice {
  static_assert(N >= 1 && N <= kMaxPaths);

 public:
  constexpr explicit Table(const Entry<Kernel> (&entries)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
      paths_[i] = entries[i].path;
      kernels_[i] = entries[i].kernel;
    }
    count_ = N;
  }
  // The kernel to run.
  const Kernel& Active() const { return kernels_[Index()]; }

 private:
  std::array<Kernel, N> kernels_{};
};

}  // namespace morvane::dispatch

// Forcing the vector path of a unit, for the tests, fuzz targets and benchmarks that compare
// the paths with each other. Every unit with vector paths gives out the choice of its kernel
// (a dispatch::Choice, from its *Testing.h header); PathScope forces that choice onto one of
// its paths, and the unit's own operations then run that path. A path the processor does not
// run answers through the best one before it that it runs, so every path can be asked for
// everywhere. The code page layer's fast loops and its cores are chosen the same way, by a
// scope (CodePageTablesScope).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "codepage/CodePageTesting.h"
#include "common/Dispatch.h"

namespace morvane::dispatch {

// Prints the path's name (GoogleTest's printer finds it beside the type).
inline void PrintTo(Path path, std::ostream* os) {
  *os << PathName(path);
}

}  // namespace morvane::dispatch

namespace morvane::kit {

using VectorPath = dispatch::Path;
using dispatch::PathName;

// For its lifetime the unit runs path (or the path Force gives for it); at its end the unit
// runs what it ran before: the path of an enclosing scope, or its own choice.
// Without a path it leaves the unit's choice alone.
class PathScope {
 public:
  PathScope(dispatch::Choice& unit, std::optional<VectorPath> path) : unit_(unit), given_(path) {
    runs_ = unit.ActivePath();
    if (!path) return;
    if (unit.Forced()) before_ = unit.ActivePath();
    runs_ = unit.Force(*path);
  }
  ~PathScope() {
    if (!given_) return;
    if (before_)
      unit_.Force(*before_);
    else
      unit_.Unforce();
  }
  PathScope(const PathScope&) = delete;
  PathScope& operator=(const PathScope&) = delete;
  // The path the unit runs: the one asked for where the processor runs it.
  VectorPath Runs() const { return runs_; }

 private:
  dispatch::Choice& unit_;
  std::optional<VectorPath> given_, before_;
  VectorPath runs_;
};

// For its lifetime every piece of the code page layer's one-pass encoder and decoder and of its
// UTF-8 reader takes their fast loops (tables true), or none does (false); at its end a piece
// takes them from the length it took them from before again (kCodePageTablesFrom bytes outside
// any scope). Without it, a short test text never reaches the fast loops.
class CodePageTablesScope {
 public:
  explicit CodePageTablesScope(bool tables) : before_(CodePageTablesFrom()) {
    CodePageSetTablesFrom(tables ? 0 : SIZE_MAX);
  }
  ~CodePageTablesScope() { CodePageSetTablesFrom(before_); }
  CodePageTablesScope(const CodePageTablesScope&) = delete;
  CodePageTablesScope& operator=(const CodePageTablesScope&) = delete;

 private:
  std::size_t before_;
};

// The fast loops and the cores, for a loop over both.
inline constexpr bool kCodePageTableChoices[] = {true, false};

// A path to force, or none (the unit's own choice), with its name.
struct NamedPath {
  std::string name;
  std::optional<VectorPath> path;
};

// Every vector path of the unit (all but the portable one), then its own choice, "chosen".
inline std::vector<NamedPath> VectorPathsAndChoice(const dispatch::Choice& unit) {
  std::vector<NamedPath> paths;
  for (VectorPath path : unit.Paths())
    if (path != VectorPath::Portable) paths.push_back({std::string(PathName(path)), path});
  paths.push_back({"chosen", std::nullopt});
  return paths;
}

}  // namespace morvane::kit

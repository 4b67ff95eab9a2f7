// Choosing the path of the code page layer's check of percent-encoded UTF-8
// (UrlUtf8ToAnsiDecoder::Scan), as VectorPaths.h does for the units: its block path on AVX2
// or on SSE2, or the character loop alone (Portable). For the tests and fuzz targets that link
// the command layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codepage/CodePageTesting.h"
#include "tests/support/VectorPaths.h"

namespace morvane::kit {

// Avx2, Sse2 and Portable.
inline std::span<const VectorPath> CodePageCheckPaths() {
  static constexpr VectorPath kPaths[] = {VectorPath::Avx2, VectorPath::Sse2, VectorPath::Portable};
  return kPaths;
}

// For its lifetime the block path of every decoder takes AVX2 (where it runs) or SSE2 from its
// next Feed or Scan on; at its end it chooses for itself again. The character loop alone is the
// decoder's own choice: make it with Vector().
class CodePagePathScope {
 public:
  explicit CodePagePathScope(VectorPath path) : vector_(path != VectorPath::Portable) {
    CodePageAllowAvx2(path == VectorPath::Avx2);
  }
  ~CodePagePathScope() { CodePageAllowAvx2(true); }
  CodePagePathScope(const CodePagePathScope&) = delete;
  CodePagePathScope& operator=(const CodePagePathScope&) = delete;
  // The argument of UrlUtf8ToAnsiDecoder's constructor for the path.
  bool Vector() const { return vector_; }

 private:
  bool vector_;
};

// For its lifetime every piece of the one-pass encoder and decoder and of the UTF-8 reader takes
// their fast loops (tables true), or none does (false); at its end a piece takes them from
// kCodePageTablesFrom bytes on again. Without it, a short test text never reaches the fast loops.
class CodePageTablesScope {
 public:
  explicit CodePageTablesScope(bool tables) { CodePageSetTablesFrom(tables ? 0 : SIZE_MAX); }
  ~CodePageTablesScope() { CodePageSetTablesFrom(kCodePageTablesFrom); }
  CodePageTablesScope(const CodePageTablesScope&) = delete;
  CodePageTablesScope& operator=(const CodePageTablesScope&) = delete;
};

// The fast loops and the cores, for a loop over both.
inline constexpr bool kCodePageTableChoices[] = {true, false};

}  // namespace morvane::kit

// The choice of the kernels of the code page layer's fast loops, and of the piece length from
// which they run, for the tests, fuzz targets and benchmarks that force each of them in turn.
// Not part of the layer's interface: nothing outside those three (and the layer itself)
// includes this header.
#pragma once

#include <cstddef>

#include "common/Dispatch.h"

namespace morvane {

// The one-pass percent-encoding encoder and decoder and the UTF-8 reader take their fast loops,
// whose tables are made when first needed, for a piece of at least this many bytes; a shorter
// piece goes through the character-by-character cores, with the same result.
inline constexpr std::size_t kCodePageTablesFrom = 16 * 1024;
// The piece length from which the fast loops run: 0 for every piece, SIZE_MAX for none.
// Affects every encoder and decoder from its next Feed or Scan.
void CodePageSetTablesFrom(std::size_t bytes);
// The piece length from which the fast loops run now.
std::size_t CodePageTablesFrom();

// The block path of UrlUtf8ToAnsiDecoder::Scan: Portable (the character loop alone), Sse2 and
// Avx2, which judge the same blocks. Read at every Scan.
dispatch::Choice& Utf8CheckKernels();
// The 64-byte windows of AnsiToUrlUtf8Encoder: Portable (none) and Sse2. Read at every Feed.
dispatch::Choice& AnsiToUrlUtf8Kernels();

}  // namespace morvane

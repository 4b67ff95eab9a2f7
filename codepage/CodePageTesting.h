// Entry points of the code page layer's fast loops that exist only so that tests, fuzz targets
// and benchmarks can pin down which path runs. Not part of the layer's interface: nothing
// outside those three includes this header.
#pragma once

#include <cstddef>

namespace morvane {

// The one-pass percent-encoding encoder and decoder and the UTF-8 reader take their fast loops,
// whose tables are made when first needed, for a piece of at least this many bytes; a shorter
// piece goes through the character-by-character cores, with the same result.
inline constexpr std::size_t kCodePageTablesFrom = 16 * 1024;
// The piece length from which the fast loops run: 0 for every piece, SIZE_MAX for none.
// Affects every encoder and decoder from its next Feed or Scan.
void CodePageSetTablesFrom(std::size_t bytes);

// UrlUtf8ToAnsiDecoder's block path runs on AVX2 where the processor has it, else on SSE2;
// both judge the same blocks. Whether this processor runs the AVX2 one.
bool CodePageHasAvx2();
// false makes the block path take SSE2 even where AVX2 runs, true (the default) lets it take
// AVX2 where it runs. Affects every decoder from its next Feed or Scan.
void CodePageAllowAvx2(bool allow);

}  // namespace morvane

// Entry points of the code page layer's fast loops that exist only so that tests, fuzz targets
// and benchmarks can pin down which path runs. Not part of the layer's interface: nothing
// outside those three includes this header.
#pragma once

namespace morvane {

// UrlUtf8ToAnsiDecoder's block path runs on AVX2 where the processor has it, else on SSE2;
// both judge the same blocks. Whether this processor runs the AVX2 one.
bool CodePageHasAvx2();
// false makes the block path take SSE2 even where AVX2 runs, true (the default) lets it take
// AVX2 where it runs. Affects every decoder from its next Feed or Scan.
void CodePageAllowAvx2(bool allow);

}  // namespace morvane

// The choice of the kernels of the code page layer's fast loops, for the tests, fuzz targets
// and benchmarks that force each of them in turn. Not part of the layer's interface: nothing
// outside those three (and the layer itself) includes this header.
#pragma once

#include "common/Dispatch.h"

namespace morvane {

// The block path of UrlUtf8ToAnsiDecoder::Scan: Portable (the character loop alone), Sse2 and
// Avx2, which judge the same blocks. Read at every Scan.
dispatch::Choice& Utf8CheckKernels();
// The 64-byte windows of AnsiToUrlUtf8Encoder: Portable (none) and Sse2. Read at every Feed.
dispatch::Choice& AnsiToUrlUtf8Kernels();

}  // namespace morvane

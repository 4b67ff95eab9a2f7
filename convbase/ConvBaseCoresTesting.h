// The choice of the kernels of the cores of ConvBaseCores.h, for the tests, fuzz targets and
// benchmarks that force each of them in turn. Not part of the unit's interface: nothing
// outside those three (and the unit itself) includes this header.
#pragma once

#include "common/Dispatch.h"

namespace morvane {

// WriteCodes64 (the two-digit base-64 codes): Portable, Sse2 (16 bytes a step) and Avx2 (32
// bytes a step), which gives a piece of fewer than 32 bytes to the SSE2 one.
dispatch::Choice& Codes64Kernels();
// The bulk of a piece of the alphabet Base64 encoder and decoder under MimeAlphabet: Portable
// (none) and Avx2. Read at every Feed.
dispatch::Choice& Base64Kernels();
// The bulk of UrlDecoder: Portable (none) and Ssse3 (16 positions a step). Read at every Feed.
dispatch::Choice& UrlDecodeKernels();
// The check of the checked decoders (BitStreamBase64Decoder::AllInAlphabet, IsValidCode):
// Portable, Ssse3 (16 bytes a step) and Avx2 (32 bytes a step), which gives a piece of fewer
// than 32 bytes to the SSSE3 one. Read at every check.
dispatch::Choice& CheckedScanKernels();
// The blocks of BitStreamBase64Decoder (32 characters of MimeAlphabet to 24 bytes): Portable
// (none) and Avx2. Read at every Feed.
dispatch::Choice& BitStreamDecodeKernels();
// The blocks of CharCodes64Decoder (32 characters without a space to 16 bytes): Portable (none)
// and Avx2. Read at every Feed.
dispatch::Choice& Codes64DecodeKernels();

}  // namespace morvane

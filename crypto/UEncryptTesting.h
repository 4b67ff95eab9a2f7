// The implementations that WriteHex and WriteNotHex choose between at run time, for the tests,
// fuzz targets and benchmarks that compare them. Not part of the unit's interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// Each keeps the contract of WriteHex or WriteNotHex: the portable one, one on SSSE3 (16 bytes
// a step) and one on AVX2 (32 bytes a step). A vector path answers through the portable one on
// a processor without it.
char* WriteHexPortable(const std::uint8_t* bytes, std::size_t length, char* out);
char* WriteNotHexPortable(const std::uint8_t* bytes, std::size_t length, char* out);
char* WriteHexSsse3(const std::uint8_t* bytes, std::size_t length, char* out);
char* WriteNotHexSsse3(const std::uint8_t* bytes, std::size_t length, char* out);
char* WriteHexAvx2(const std::uint8_t* bytes, std::size_t length, char* out);
char* WriteNotHexAvx2(const std::uint8_t* bytes, std::size_t length, char* out);
// Whether this processor runs the SSSE3 path and the AVX2 path.
bool HexHasSsse3();
bool HexHasAvx2();

}  // namespace morvane

// The implementations that Crc32Update chooses between at run time, for the tests, fuzz targets
// and benchmarks that compare them. Not part of the unit's interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// Each keeps Crc32Update's contract: the portable one, carry-less multiplication of 128-bit
// registers, and of 256-bit registers. Each vector path answers through the one before it on a
// processor without it.
std::uint32_t Crc32UpdatePortable(std::uint32_t crc, const void* data, std::size_t length);
std::uint32_t Crc32UpdateClmul(std::uint32_t crc, const void* data, std::size_t length);
std::uint32_t Crc32UpdateVpclmul(std::uint32_t crc, const void* data, std::size_t length);
// Whether this processor runs the carry-less multiply paths.
bool Crc32HasClmul();
bool Crc32HasVpclmul();

}  // namespace morvane

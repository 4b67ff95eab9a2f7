// The implementations that Crc32Update chooses between at run time, for the tests, fuzz targets
// and benchmarks that compare them. Not part of the unit's interface.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane {

// Both keep Crc32Update's contract. The carry-less multiply path answers through the portable
// one on a processor without it.
std::uint32_t Crc32UpdatePortable(std::uint32_t crc, const void* data, std::size_t length);
std::uint32_t Crc32UpdateClmul(std::uint32_t crc, const void* data, std::size_t length);
// Whether this processor runs the carry-less multiply path.
bool Crc32HasClmul();

}  // namespace morvane

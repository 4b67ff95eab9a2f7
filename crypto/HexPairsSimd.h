// Vector bulk of the hexadecimal pair reader (ReadHexPairs, ReadNotHexPairs).
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane::detail {

// Reads whole steps of pairs (16 pairs a step on SSSE3, 32 on AVX2) from hex into out,
// complemented when complement is set, and stops before the first step that holds a character
// that is no hexadecimal digit. Returns the number of pairs written; the caller reads the rest.
// With out null they only judge the pairs and write nothing. Only where the processor runs
// their instructions. Only where the processor runs their instructions.
std::size_t HexPairsBulkSsse3(const char* hex, std::size_t pairs, std::uint8_t* out,
                              bool complement);
std::size_t HexPairsBulkAvx2(const char* hex, std::size_t pairs, std::uint8_t* out,
                             bool complement);

}  // namespace morvane::detail

// The implementations that WriteHex, WriteNotHex, ReadHexPairs and ReadNotHexPairs choose
// between at run time, for the tests, fuzz targets and benchmarks that compare them. Not part of
// the unit's interface.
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
// The implementations ReadHexPairs and ReadNotHexPairs choose between at run time (complement
// chooses which of the two), with their contract: the portable one, one on SSSE3 (16 pairs a
// step) and one on AVX2 (32 pairs a step). A vector path answers through the portable one on a
// processor without it.
std::size_t ReadHexPairsPortable(const char* hex, std::size_t pairs, std::uint8_t* out,
                                 bool complement);
std::size_t ReadHexPairsSsse3(const char* hex, std::size_t pairs, std::uint8_t* out,
                              bool complement);
std::size_t ReadHexPairsAvx2(const char* hex, std::size_t pairs, std::uint8_t* out,
                             bool complement);
// CountHexPairs through the portable path (variant 0), the SSSE3 one (1) or the AVX2 one (2).
std::size_t CountHexPairsWith(int variant, const char* hex, std::size_t pairs);
// Whether this processor runs the SSSE3 path and the AVX2 path (of writing and of reading).
bool HexHasSsse3();
bool HexHasAvx2();

}  // namespace morvane

// Hexadecimal pair text, the keyed XOR scrambler and the bitwise NOT.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Exceptions.h"

namespace morvane {

inline constexpr std::uint16_t XorMultiplier = 52845;
inline constexpr std::uint16_t XorAddend = 22719;

std::string TextToHex(std::string_view text);
// Raises EConvertError "'$XY' is not a valid integer value" at the first bad pair XY.
std::string HexToText(std::string_view hex);

std::string XorEncodeBytes(std::string_view bytes, std::uint16_t key);
std::string XorDecodeBytes(std::string_view bytes, std::uint16_t key);
std::string NotBytes(std::string_view bytes);

std::string XorEncodeHex(std::string_view text, std::uint16_t key);
std::string XorDecodeHex(std::string_view hex, std::uint16_t key);
std::string XorEncodeBase64(std::string_view text, std::uint16_t key);
std::string XorDecodeBase64(std::string_view base64, std::uint16_t key);
std::string NotEncodeHex(std::string_view text);
std::string NotDecodeHex(std::string_view hex);

// ---- Cores over caller buffers, for working through a message in pieces ----------------------

// Writes the 2 * length upper-case digits of the bytes to out and returns the end of them.
// out must not overlap the bytes.
char* WriteHex(const std::uint8_t* bytes, std::size_t length, char* out);
// The same for the complement of every byte: NOT and hexadecimal writing in one pass.
char* WriteNotHex(const std::uint8_t* bytes, std::size_t length, char* out);
// The implementations WriteHex and WriteNotHex choose between at run time, with their
// contract: the portable one, one on SSSE3 (16 bytes a step) and one on AVX2 (32 bytes a step).
// A vector path answers through the portable one on a processor without it.
char* WriteHexPortable(const std::uint8_t* bytes, std::size_t length, char* out);
char* WriteNotHexPortable(const std::uint8_t* bytes, std::size_t length, char* out);
char* WriteHexSsse3(const std::uint8_t* bytes, std::size_t length, char* out);
char* WriteNotHexSsse3(const std::uint8_t* bytes, std::size_t length, char* out);
char* WriteHexAvx2(const std::uint8_t* bytes, std::size_t length, char* out);
char* WriteNotHexAvx2(const std::uint8_t* bytes, std::size_t length, char* out);
// Whether this processor runs the SSSE3 path and the AVX2 path.
bool HexHasSsse3();
bool HexHasAvx2();
// Reads pairs two-character pairs from hex into out. Returns the 0-based number of the first
// pair that is not two hexadecimal digits (the bytes before it are written), or pairs.
std::size_t ReadHexPairs(const char* hex, std::size_t pairs, std::uint8_t* out);
// The same, writing the complement of every byte: hexadecimal reading and NOT in one pass.
std::size_t ReadNotHexPairs(const char* hex, std::size_t pairs, std::uint8_t* out);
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
// Raises the EConvertError that HexToText raises for the bad pair first, second.
[[noreturn]] void ThrowBadHexPair(char first, char second);
// The bitwise complement of length bytes; output may equal input.
void NotBytes(const std::uint8_t* input, std::uint8_t* output, std::size_t length);

// The XOR scrambler with its key register carried from one piece of a message to the next.
class XorEncoder {
 public:
  explicit XorEncoder(std::uint16_t key) : register_(key) {}
  // output may equal input.
  void Process(const std::uint8_t* input, std::uint8_t* output, std::size_t length);
  // Scrambles and writes the scrambled bytes as hexadecimal digits in one pass; returns the end.
  char* ProcessToHex(const std::uint8_t* input, std::size_t length, char* out);
  std::uint16_t Register() const { return register_; }

 private:
  std::uint16_t register_;
};

class XorDecoder {
 public:
  explicit XorDecoder(std::uint16_t key) : register_(key) {}
  // output may equal input.
  void Process(const std::uint8_t* input, std::uint8_t* output, std::size_t length);
  std::uint16_t Register() const { return register_; }

 private:
  std::uint16_t register_;
};

}  // namespace morvane

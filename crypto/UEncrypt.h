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
// Reads pairs of hexadecimal digits (either case). Raises EConvertError "'$XY' is not a valid
// integer value" at the first pair XY that is not two digits; an odd last byte is dropped.
std::string HexToText(std::string_view hex);

std::string XorEncodeBytes(std::string_view bytes, std::uint16_t key);
std::string XorDecodeBytes(std::string_view bytes, std::uint16_t key);
std::string NotBytes(std::string_view bytes);

std::string XorEncodeHex(std::string_view text, std::uint16_t key);
// HexToText's rules for the pairs, then unscrambled.
std::string XorDecodeHex(std::string_view hex, std::uint16_t key);
std::string XorEncodeBase64(std::string_view text, std::uint16_t key);
// Base64ToText's rules (decoding stops at the first byte outside its alphabet), then
// unscrambled.
std::string XorDecodeBase64(std::string_view base64, std::uint16_t key);
std::string NotEncodeHex(std::string_view text);
// HexToText's rules for the pairs, then every byte inverted.
std::string NotDecodeHex(std::string_view hex);

// ---- Cores over caller buffers, for working through a message in pieces ----------------------

// Writes the 2 * length upper-case digits of the bytes to out and returns the end of them.
// out must not overlap the bytes.
char* WriteHex(const std::uint8_t* bytes, std::size_t length, char* out);
// The same for the complement of every byte: NOT and hexadecimal writing in one pass.
char* WriteNotHex(const std::uint8_t* bytes, std::size_t length, char* out);
// Reads pairs two-character pairs from hex into out. Returns the 0-based number of the first
// pair that is not two hexadecimal digits (the bytes before it are written), or pairs.
std::size_t ReadHexPairs(const char* hex, std::size_t pairs, std::uint8_t* out);
// The same, writing the complement of every byte: hexadecimal reading and NOT in one pass.
std::size_t ReadNotHexPairs(const char* hex, std::size_t pairs, std::uint8_t* out);
// ReadHexPairs' answer for the same pairs, without writing them.
std::size_t CountHexPairs(const char* hex, std::size_t pairs);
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

// Hexadecimal pair text, the keyed XOR scrambler and the bitwise NOT.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Exceptions.h"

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

}  // namespace morvane

// Digit alphabets of the transfer encodings and the byte set of their ignore rules.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace morvane {

inline constexpr std::string_view MimeAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr std::string_view XxAlphabet =
    "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A set of byte values: value k is a member when bit (k mod 8) of byte (k div 8) is set.
struct ByteSet {
  std::array<std::uint8_t, 32> bits{};

  constexpr bool Contains(std::uint8_t k) const { return (bits[k >> 3] >> (k & 7)) & 1; }
  constexpr void Add(std::uint8_t k) {
    bits[k >> 3] = static_cast<std::uint8_t>(bits[k >> 3] | (1u << (k & 7)));
  }
  bool Empty() const {
    for (auto b : bits)
      if (b) return false;
    return true;
  }
};

inline constexpr std::string_view BitStreamAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

}  // namespace morvane

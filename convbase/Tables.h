// Lookup tables shared by the sources of the unit (not part of its interface).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace morvane::detail {

inline constexpr std::array<std::int8_t, 256> MakeDigitValues() {
  std::array<std::int8_t, 256> t{};
  for (auto& e : t) e = -1;
  constexpr std::string_view digits =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
  for (std::size_t j = 0; j < digits.size(); ++j)
    t[static_cast<unsigned char>(digits[j])] = static_cast<std::int8_t>(j);
  return t;
}

// Position of each byte in Digits64, or -1.
inline constexpr std::array<std::int8_t, 256> kDigitValue = MakeDigitValues();

}  // namespace morvane::detail

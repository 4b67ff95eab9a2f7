/*
 * Builds byte strings for tests; the random ones draw from the caller's generator, so the same
 * seed and the same order of calls give the same data.
 */
#include "tests/support/Bytes.h"

#include <stdexcept>

namespace morvane::kit {

std::vector<std::uint8_t> FromHex(std::string_view hex) {
  auto value = [](char c) -> unsigned {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    throw std::invalid_argument("not a hexadecimal digit in a test vector");
  };
  // Must come before the loop, which reads hex[k + 1] unchecked.
  if (hex.size() % 2) throw std::invalid_argument("odd number of digits in a test vector");
  std::vector<std::uint8_t> bytes;
  // "4D" gives 4 * 16 + 13 = 77.
  for (std::size_t k = 0; k < hex.size(); k += 2)
    bytes.push_back(static_cast<std::uint8_t>(value(hex[k]) * 16 + value(hex[k + 1])));
  return bytes;
}

std::string AllByteValues() {
  std::string text;
  // An int counter, since an 8-bit one could never reach 256.
  for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
  return text;
}

std::string RandomText(std::mt19937& rng, std::size_t length) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text(length, '\0');
  for (auto& c : text) c = static_cast<char>(byte(rng));
  return text;
}

std::string RandomBytes(std::mt19937& rng, std::size_t maxLength) {
  // The + 1 lets maxLength itself be drawn.
  std::string s(rng() % (maxLength + 1), '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

std::string RandomFrom(std::mt19937& rng, std::string_view chars, std::size_t maxLength) {
  std::string s(rng() % (maxLength + 1), '\0');
  // chars must not be empty: the remainder would divide by zero.
  for (auto& c : s) c = chars[rng() % chars.size()];
  return s;
}

}  // namespace morvane::kit

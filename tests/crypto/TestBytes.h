// Helpers shared by the cipher and digest tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace morvane::testing {

inline std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
  }
  return bytes;
}

inline std::string AllByteValues() {
  std::string text;
  for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
  return text;
}

inline std::string RandomText(std::mt19937& rng, std::size_t length) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string text(length, '\0');
  for (auto& c : text) c = static_cast<char>(byte(rng));
  return text;
}

// Cut points that split [0, length) into pieces of random sizes, empty pieces included.
inline std::vector<std::size_t> RandomSplit(std::mt19937& rng, std::size_t length) {
  std::vector<std::size_t> cuts{0};
  std::uniform_int_distribution<std::size_t> step(0, length < 200 ? length / 3 + 1 : 150);
  while (cuts.back() < length) cuts.push_back(std::min(length, cuts.back() + step(rng)));
  return cuts;
}

}  // namespace morvane::testing

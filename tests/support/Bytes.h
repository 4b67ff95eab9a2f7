// Test data: byte strings written out, every byte value, and random texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::kit {

// The bytes of a string of hexadecimal digit pairs.
std::vector<std::uint8_t> FromHex(std::string_view hex);
// The 256 byte values in order.
std::string AllByteValues();
// length random bytes.
std::string RandomText(std::mt19937& rng, std::size_t length);
// Up to maxLength random bytes (the length is random too).
std::string RandomBytes(std::mt19937& rng, std::size_t maxLength);
// Up to maxLength bytes drawn from chars (the length is random too).
std::string RandomFrom(std::mt19937& rng, std::string_view chars, std::size_t maxLength);

}  // namespace morvane::kit

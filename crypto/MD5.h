// The MD5 message digest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane {

struct DigestState {
  std::uint32_t state[4];
  std::uint32_t count[2];  // message bits, low word first
  std::uint8_t buffer[64];
};

using Digest = std::array<std::uint8_t, 16>;

void DigestStart(DigestState& ctx);
void DigestAdd(DigestState& ctx, const void* data, std::size_t length);
// Writes the digest, then clears the whole state to zero bytes.
void DigestFinish(DigestState& ctx, Digest& digest);
void DigestBlock(std::uint32_t state[4], const std::uint8_t block[64]);
void DigestText(std::string_view text, Digest& digest);
// 32 lower-case hexadecimal digits.
std::string DigestToHex(const Digest& digest);

}  // namespace morvane

// CRC-32/ISO-HDLC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvane {

// The CRC-32 of every byte of the text, handed back through crc.
void Crc32OfText(std::string_view text, std::uint32_t& crc);

// Continues a finished CRC-32 value over one more piece of a message: start with 0, feed the
// pieces in order; the value after the last piece is the CRC-32 of the whole message.
std::uint32_t Crc32Update(std::uint32_t crc, const void* data, std::size_t length);

// The implementations Crc32Update chooses between at run time, with its contract: the portable
// one, carry-less multiplication of 128-bit registers, and of 256-bit registers. Each vector
// path answers through the one before it on a processor without it.
std::uint32_t Crc32UpdatePortable(std::uint32_t crc, const void* data, std::size_t length);
std::uint32_t Crc32UpdateClmul(std::uint32_t crc, const void* data, std::size_t length);
std::uint32_t Crc32UpdateVpclmul(std::uint32_t crc, const void* data, std::size_t length);
// Whether this processor runs the carry-less multiply paths.
bool Crc32HasClmul();
bool Crc32HasVpclmul();

}  // namespace morvane

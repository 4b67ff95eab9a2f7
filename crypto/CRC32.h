// CRC-32/ISO-HDLC.
#pragma once

#include <cstdint>
#include <string_view>

namespace morvane {

// The CRC-32 of every byte of the text, handed back through crc.
void Crc32OfText(std::string_view text, std::uint32_t& crc);

}  // namespace morvane

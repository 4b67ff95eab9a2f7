// The platform's conversion of single characters between the ANSI code page and UTF-16.
//
// The conversion tables of CodePage.cpp are built from these two calls once, so a platform
// backend only has to convert one character at a time.
#pragma once

#include <cstddef>

namespace morvane::platform {

// Decodes bytes[0, length) (one or two bytes) as exactly one character of the code page.
// Returns false when the bytes are not one whole valid character.
bool DecodeAnsiChar(const unsigned char* bytes, std::size_t length, char16_t& out);

// Encodes one UTF-16 code unit (not a surrogate) as the code page's bytes, without any
// default or best-fit character. Returns the number of bytes written to out (1 or 2), or 0
// when the code page lacks the character.
std::size_t EncodeAnsiChar(char16_t c, unsigned char out[2]);

}  // namespace morvane::platform

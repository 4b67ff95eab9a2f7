// What the code page layer's two files share: the table, the fast UTF-8 reader and the UTF-8
// writer of one UTF-16 unit. Internal to the code page layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace morvane::detail {

// The code page's table of UTF-16 units, byte pair by byte pair, and the unit it holds for a
// pair that is no character (in noAnsi). In CodePage.cpp.
const std::uint16_t* AnsiTable(std::uint16_t& noAnsi);

// Whether a piece of n bytes takes the fast loops of CodePageFast.cpp, whose tables are made when
// first needed; a shorter piece goes through the cores alone, with the same result.
bool TablesPay(std::size_t n);

// The one- to three-byte characters of a UTF-8 piece from a character boundary on, written to
// w in the code page; returns where it stopped, at a character boundary. In CodePageFast.cpp.
const unsigned char* Utf8ToAnsiBulk(const unsigned char* p, const unsigned char* end, char*& w);

// The UTF-8 form of a UTF-16 unit (surrogates as they are); returns the end of what it wrote.
inline char* PutUtf8(char* out, char16_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace morvane::detail

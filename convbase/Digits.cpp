// Digit values, positional numbers and the validity check.
#include <algorithm>
#include <array>

#include "convbase/CheckedScan.h"
#include "convbase/ConvBaseX.h"
#include "convbase/Tables.h"

namespace morvane {

// Converts between digit characters and numbers and checks digit texts, keeping no state between
// calls. IntToRadix and RadixToInt work over the caller's alphabet, the validity checks over byte
// sets prepared per base.
std::int32_t DigitValue(char c) {
  return detail::kDigitValue[static_cast<unsigned char>(c)];
}

char DigitChar(std::uint8_t value) {
  return Digits64[value & 63];
}

std::string IntToRadix(std::int32_t value, std::uint8_t base, std::uint8_t width,
                       std::string_view alphabet) {
  // A base the alphabet cannot write, or one that would never end the loop, writes nothing.
  if (base < 2 || base > alphabet.size()) return {};
  if (width == 0) width = 1;
  std::uint32_t v = static_cast<std::uint32_t>(value);
  // Base 2 is the longest case: 32 bits give at most 32 digits.
  char digits[32];
  std::size_t n = 0;
  do {
    digits[n++] = alphabet[v % base];
    v /= base;
  } while (v != 0);
  // Rounds up to whole groups: 9 digits at width 8 take 16 characters.
  std::size_t len = (n + width - 1) / width * width;
  std::string out(len, '0');
  for (std::size_t i = 0; i < n; ++i) out[len - 1 - i] = digits[i];
  return out;
}

std::int32_t RadixToInt(std::string_view text, std::uint8_t base, std::string_view alphabet) {
  std::array<std::int8_t, 256> pos;
  pos.fill(-1);
  // Runs backwards so that the first position of a repeated character wins.
  for (std::size_t j = alphabet.size(); j-- > 0;)
    if (j < 128) pos[static_cast<unsigned char>(alphabet[j])] = static_cast<std::int8_t>(j);
  std::uint32_t number = 0;
  for (char c : text) {
    int d = pos[static_cast<unsigned char>(c)];
    // A byte not in the table is -1, passes this test and subtracts one: in base 16, "1" and such
    // a byte give 15.
    if (d >= base) return 0;
    number = number * base + static_cast<std::uint32_t>(d);
  }
  return static_cast<std::int32_t>(number);
}

std::string StripSpaces(std::string_view text) {
  std::string out(text.size(), '\0');
  char* w = out.data();
  for (char c : text) {
    *w = c;
    // A space leaves w in place, so the next byte overwrites it.
    w += c != ' ';
  }
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

bool IsValidCode(std::string_view text, std::uint8_t base) {
  // The sets end at index 64, so larger bases share the last one.
  return detail::AllIn(detail::kCodeSets[std::min<unsigned>(base, 64)], text.data(), text.size());
}

bool IsValidNumber(std::string_view text, std::uint8_t base) {
  return IsValidCode(text, base);
}

}  // namespace morvane

// Reading hexadecimal digits. Writing has its own digit strings in each unit, since the units
// differ in case.
#pragma once

namespace morvane {

// The value 0 to 15 of a hexadecimal digit ("0" to "9", "A" to "F", "a" to "f"), or -1 for any
// other byte.
constexpr int HexDigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace morvane

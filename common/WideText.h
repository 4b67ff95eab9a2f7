// UTF-8 and UTF-16 on Windows, where the system's calls take UTF-16 text. Windows builds only.
#pragma once

#ifdef _WIN32

// clang-format off
#include <windows.h>
// clang-format on

#include <string>
#include <string_view>

namespace morvane {

// utf8 as UTF-16; ill-formed bytes become U+FFFD.
inline std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int length = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), n);
  return wide;
}

// wide as UTF-8; a lone surrogate becomes U+FFFD.
inline std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

}  // namespace morvane

#endif

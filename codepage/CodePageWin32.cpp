// The code page backend over the Windows conversion calls, with code page 949 named outright so
// that the result does not depend on the system's ANSI code page.
#include <windows.h>

#include "codepage/CodePagePlatform.h"

namespace morvane::platform {
namespace {
constexpr UINT CodePage = 949;
}

bool DecodeAnsiChar(const unsigned char* bytes, std::size_t length, char16_t& out) {
  wchar_t wide[4];
  const int n =
      MultiByteToWideChar(CodePage, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes),
                          static_cast<int>(length), wide, 4);
  if (n != 1) return false;
  out = static_cast<char16_t>(wide[0]);
  return true;
}

std::size_t EncodeAnsiChar(char16_t c, unsigned char out[2]) {
  const wchar_t wide = static_cast<wchar_t>(c);
  char bytes[4];
  BOOL usedDefault = FALSE;
  const int n = WideCharToMultiByte(CodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes,
                                    nullptr, &usedDefault);
  if (n < 1 || n > 2 || usedDefault) return 0;
  out[0] = static_cast<unsigned char>(bytes[0]);
  if (n == 2) out[1] = static_cast<unsigned char>(bytes[1]);
  return static_cast<std::size_t>(n);
}

}  // namespace morvane::platform

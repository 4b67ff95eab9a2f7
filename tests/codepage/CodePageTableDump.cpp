// Writes the code page backend's whole table as text, one entry a line, so that the tables of
// two backends can be compared entry by entry:
//   byte XX UUUU     every single byte, as the character it decodes to ("-" for none)
//   pair XXYY UUUU   every byte pair
//   unit UUUU BYTES  every UTF-16 unit but the surrogates, as the bytes it encodes to
#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "codepage/CodePagePlatform.h"

namespace {

void Decoded(const char* kind, const char* bytes, const unsigned char* in, std::size_t n) {
  char16_t c;
  if (morvane::platform::DecodeAnsiChar(in, n, c))
    std::printf("%s %s %04X\n", kind, bytes, static_cast<unsigned>(c));
  else
    std::printf("%s %s -\n", kind, bytes);
}

}  // namespace

int main() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  char name[8];
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char in[1] = {static_cast<unsigned char>(b)};
    std::snprintf(name, sizeof name, "%02X", b);
    Decoded("byte", name, in, 1);
  }
  for (unsigned p = 0; p < 65536; ++p) {
    const unsigned char in[2] = {static_cast<unsigned char>(p >> 8),
                                 static_cast<unsigned char>(p & 0xFF)};
    std::snprintf(name, sizeof name, "%04X", p);
    Decoded("pair", name, in, 2);
  }
  for (unsigned u = 0; u < 65536; ++u) {
    if (u >= 0xD800 && u < 0xE000) continue;
    unsigned char out[2];
    const std::size_t n = morvane::platform::EncodeAnsiChar(static_cast<char16_t>(u), out);
    if (n == 1)
      std::printf("unit %04X %02X\n", u, out[0]);
    else if (n == 2)
      std::printf("unit %04X %02X%02X\n", u, out[0], out[1]);
    else
      std::printf("unit %04X -\n", u);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The code page backend over iconv ("CP949").
#include <iconv.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "commands/CodePagePlatform.h"

namespace morvane::platform {
namespace {

constexpr const char* AnsiName = "CP949";
constexpr const char* WideName = "UTF-16LE";

// One conversion descriptor per direction, opened on first use. iconv descriptors keep state,
// so every call is made under the lock; the tables that use them are built once anyway.
struct Converter {
  iconv_t cd;
  std::mutex lock;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {
    if (cd == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
  }
  ~Converter() { iconv_close(cd); }

  // Converts the whole input; returns the number of output bytes, or -1 on any failure.
  long Convert(const unsigned char* in, std::size_t inLength, unsigned char* out,
               std::size_t outSize) {
    std::lock_guard<std::mutex> guard(lock);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(reinterpret_cast<const char*>(in));
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = inLength, outLeft = outSize;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0)
      return -1;
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return -1;
    return static_cast<long>(outSize - outLeft);
  }
};

Converter& Decoder() {
  static Converter c(WideName, AnsiName);
  return c;
}
Converter& Encoder() {
  static Converter c(AnsiName, WideName);
  return c;
}

}  // namespace

bool DecodeAnsiChar(const unsigned char* bytes, std::size_t length, char16_t& out) {
  unsigned char wide[8];
  if (Decoder().Convert(bytes, length, wide, sizeof wide) != 2) return false;
  out = static_cast<char16_t>(wide[0] | (wide[1] << 8));
  return true;
}

std::size_t EncodeAnsiChar(char16_t c, unsigned char out[2]) {
  const unsigned char wide[2] = {static_cast<unsigned char>(c & 0xFF),
                                 static_cast<unsigned char>(c >> 8)};
  unsigned char bytes[8];
  const long n = Encoder().Convert(wide, 2, bytes, sizeof bytes);
  if (n < 1 || n > 2) return 0;
  out[0] = bytes[0];
  if (n == 2) out[1] = bytes[1];
  return static_cast<std::size_t>(n);
}

}  // namespace morvane::platform

// The code page backend over iconv ("CP949").
//
// The table of the system is that of the Windows conversion calls for code page 949. iconv's
// CP949 lacks a few of its entries, which are added here:
// - the byte 0x80 is the character U+0080, both ways;
// - the 188 user-defined pairs C9A1-C9FE and FEA1-FEFE are U+E000-U+E0BB in that order, both
//   ways;
// - U+F8F7 is written as the byte 0xFF (which reads as no character).
#include <iconv.h>

#include <mutex>
#include <stdexcept>
#include <string>

#include "codepage/CodePagePlatform.h"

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

constexpr unsigned char ControlByte = 0x80;
constexpr char16_t UserDefinedFirst = 0xE000;
constexpr unsigned UserDefinedRow = 94;  // trail bytes A1 to FE
constexpr unsigned char UserDefinedLeads[2] = {0xC9, 0xFE};
constexpr char16_t WrittenAsFF = 0xF8F7;

// The user-defined pair's character, or 0 when the bytes are no such pair.
char16_t UserDefinedChar(const unsigned char* bytes, std::size_t length) {
  if (length != 2 || bytes[1] < 0xA1 || bytes[1] > 0xFE) return 0;
  for (unsigned row = 0; row < 2; ++row)
    if (bytes[0] == UserDefinedLeads[row])
      return static_cast<char16_t>(UserDefinedFirst + row * UserDefinedRow + (bytes[1] - 0xA1));
  return 0;
}

}  // namespace

bool DecodeAnsiChar(const unsigned char* bytes, std::size_t length, char16_t& out) {
  if (length == 1 && bytes[0] == ControlByte) {
    out = ControlByte;
    return true;
  }
  if (const char16_t c = UserDefinedChar(bytes, length)) {
    out = c;
    return true;
  }
  unsigned char wide[8];
  if (Decoder().Convert(bytes, length, wide, sizeof wide) != 2) return false;
  out = static_cast<char16_t>(wide[0] | (wide[1] << 8));
  return true;
}

std::size_t EncodeAnsiChar(char16_t c, unsigned char out[2]) {
  if (c == ControlByte) {
    out[0] = ControlByte;
    return 1;
  }
  if (c == WrittenAsFF) {
    out[0] = 0xFF;
    return 1;
  }
  if (c >= UserDefinedFirst && c < UserDefinedFirst + 2 * UserDefinedRow) {
    const unsigned k = c - UserDefinedFirst;
    out[0] = UserDefinedLeads[k / UserDefinedRow];
    out[1] = static_cast<unsigned char>(0xA1 + k % UserDefinedRow);
    return 2;
  }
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

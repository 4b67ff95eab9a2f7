// Form-style percent encoding.
#include <array>

#include "ConvBaseX.h"

namespace morvane {

namespace {

struct UrlTables {
  std::uint8_t size[256];  // 1 for a byte written as one character, 3 for an escape
  char single[256];        // the character written for a byte of size 1
  char escape[256][2];     // the two hexadecimal digits of an escape
  std::int8_t hex[256];    // digit value inside an escape: -1 for the non-digits of "0".."f"
  bool inRange[256];       // "0" (48) to "f" (102)
  bool special[256];       // "%" or "+": not copied as is by the decoder
};

const UrlTables& Tables() {
  static const UrlTables t = [] {
    UrlTables u{};
    for (unsigned b = 0; b < 256; ++b) {
      bool keep = b == '*' || b == '.' || b == '@' || (b >= '0' && b <= '9') ||
                  (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
      u.size[b] = keep || b == ' ' ? 1 : 3;
      u.single[b] = b == ' ' ? '+' : static_cast<char>(b);
      u.escape[b][0] = Digits16[b >> 4];
      u.escape[b][1] = Digits16[b & 15];
      u.inRange[b] = b >= 48 && b <= 102;
      if (b >= '0' && b <= '9')
        u.hex[b] = static_cast<std::int8_t>(b - '0');
      else if (b >= 'A' && b <= 'F')
        u.hex[b] = static_cast<std::int8_t>(b - 'A' + 10);
      else if (b >= 'a' && b <= 'f')
        u.hex[b] = static_cast<std::int8_t>(b - 'a' + 10);
      else
        u.hex[b] = -1;
      u.special[b] = b == '%' || b == '+';
    }
    return u;
  }();
  return t;
}

}  // namespace

std::size_t UrlEncoder::EncodedSize(const char* in, std::size_t n) {
  const auto& t = Tables();
  std::size_t size = 0;
  for (std::size_t i = 0; i < n; ++i) size += t.size[static_cast<unsigned char>(in[i])];
  return size;
}

std::size_t UrlEncoder::Feed(const char* in, std::size_t n, char* out) {
  const auto& t = Tables();
  char* w = out;
  for (std::size_t i = 0; i < n; ++i) {
    auto b = static_cast<unsigned char>(in[i]);
    if (t.size[b] == 1) {
      *w++ = t.single[b];
    } else {
      w[0] = '%';
      w[1] = t.escape[b][0];
      w[2] = t.escape[b][1];
      w += 3;
    }
  }
  return static_cast<std::size_t>(w - out);
}

std::size_t UrlDecoder::Feed(const char* in, std::size_t n, char* out) {
  const auto& t = Tables();
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* end = p + n;
  char* w = out;
  while (p < end) {
    if (pending_ == 1) {
      first_ = *p++;
      pending_ = 2;
      continue;
    }
    if (pending_ == 2) {
      unsigned char second = *p++;
      if (t.inRange[first_] && t.inRange[second])
        *w++ = static_cast<char>(16 * t.hex[first_] + t.hex[second]);
      pending_ = 0;
      continue;
    }
    while (p < end && !t.special[*p]) *w++ = static_cast<char>(*p++);
    if (p == end) break;
    if (*p++ == '+')
      *w++ = ' ';
    else
      pending_ = 1;
  }
  return static_cast<std::size_t>(w - out);
}

std::string UrlEncode(std::string_view text) {
  UrlEncoder enc;
  std::string out(UrlEncoder::EncodedSize(text.data(), text.size()), '\0');
  enc.Feed(text.data(), text.size(), out.data());
  return out;
}

std::string UrlDecode(std::string_view text) {
  UrlDecoder dec;
  std::string out(text.size(), '\0');
  std::size_t n = dec.Feed(text.data(), text.size(), out.data());
  out.resize(n);
  return out;
}

}  // namespace morvane

// Form-style percent encoding.
#include <array>
#include <cstring>

#include "common/Dispatch.h"
#include "common/HexDigit.h"
#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseCoresTesting.h"
#include "convbase/ConvBaseX.h"
#include "convbase/UrlCodeSimd.h"

namespace morvane {

namespace {

struct UrlTables {
  std::uint8_t size[256];  // 1 for a byte written as one character, 3 for an escape
  char code[256][4];       // what is written for the byte (size bytes of it count)
  std::int8_t hex[256];    // digit value inside an escape: -1 for the non-digits of "0".."f"
  bool inRange[256];       // "0" (48) to "f" (102)
  bool special[256];       // "%" or "+": not copied as is by the decoder
  char plain[256];         // what the decoder writes for a byte outside an escape
};

const UrlTables& Tables() {
  static const UrlTables t = [] {
    UrlTables u{};
    for (unsigned b = 0; b < 256; ++b) {
      bool keep = b == '*' || b == '.' || b == '@' || (b >= '0' && b <= '9') ||
                  (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
      u.size[b] = keep || b == ' ' ? 1 : 3;
      if (u.size[b] == 1) {
        u.code[b][0] = b == ' ' ? '+' : static_cast<char>(b);
      } else {
        u.code[b][0] = '%';
        u.code[b][1] = Digits16[b >> 4];
        u.code[b][2] = Digits16[b & 15];
      }
      u.inRange[b] = b >= 48 && b <= 102;
      u.hex[b] = static_cast<std::int8_t>(HexDigitValue(static_cast<char>(b)));
      u.special[b] = b == '%' || b == '+';
      u.plain[b] = b == '+' ? ' ' : static_cast<char>(b);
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
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  char* w = out;
  std::size_t i = 0;
  // Every byte writes four and advances by its size: while three more input bytes follow,
  // their output (at least one byte each) covers what this write puts beyond its own size.
  // Eight input bytes are loaded at once, ahead of the stores they lead to.
  for (; i + 11 < n; i += 8) {
    unsigned char chunk[8];
    std::memcpy(chunk, p + i, 8);
    for (unsigned char b : chunk) {
      std::memcpy(w, t.code[b], 4);
      w += t.size[b];
    }
  }
  for (; i + 3 < n; ++i) {
    std::memcpy(w, t.code[p[i]], 4);
    w += t.size[p[i]];
  }
  for (; i < n; ++i) {
    std::memcpy(w, t.code[p[i]], t.size[p[i]]);
    w += t.size[p[i]];
  }
  return static_cast<std::size_t>(w - out);
}

namespace {

// The bulk of UrlDecoder::Feed: none on the portable path.
using UrlBulk = const unsigned char* (*)(const unsigned char* p, const unsigned char* end,
                                         char*& w);
constexpr dispatch::Entry<UrlBulk> kBulkEntries[] = {
    {dispatch::Path::Portable, nullptr},
#if defined(__x86_64__)
    {dispatch::Path::Ssse3, detail::UrlDecodeBulk},
#endif
};
constinit dispatch::Table kBulk(kBulkEntries);

}  // namespace

dispatch::Choice& UrlDecodeKernels() {
  return kBulk;
}

std::size_t UrlDecoder::LastCut(const char* in, std::size_t n) {
  // A "%" at i rules out every k from i + 1 to i + 3: the search goes on at k = i.
  for (std::size_t k = n; k >= 3;) {
    if (in[k - 1] == '%') {
      k -= 1;
    } else if (in[k - 2] == '%') {
      k -= 2;
    } else if (in[k - 3] == '%') {
      k -= 3;
    } else {
      return k;
    }
  }
  return 0;
}

std::size_t UrlDecoder::Feed(const char* in, std::size_t n, char* out) {
  const auto& t = Tables();
  const UrlBulk bulk = kBulk.Active();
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
    // Without a branch per position: an escape writes its byte (kept when both digits lie in
    // "0" to "f") and moves three positions on, any other byte writes itself ("+" a space).
    // The vector path takes 16 positions a step; a step it leaves (a "%" among the digits of
    // an escape) goes through here.
    while (end - p >= 3) {
      if (bulk) {
        p = bulk(p, end, w);
        if (end - p < 3) break;
      }
      const unsigned char* stop = bulk ? p + 16 : end;
      while (end - p >= 3 && p < stop) {
        unsigned c = p[0];
        bool escape = c == '%';
        auto byte = static_cast<char>(16 * t.hex[p[1]] + t.hex[p[2]]);
        *w = escape ? byte : t.plain[c];
        w += escape ? (t.inRange[p[1]] & t.inRange[p[2]]) : 1;
        p += escape ? 3 : 1;
      }
    }
    while (p < end && !t.special[*p]) *w++ = static_cast<char>(*p++);
    if (p == end) break;
    if (*p == '+') {
      *w++ = ' ';
      ++p;
    } else if (end - p >= 3) {
      if (t.inRange[p[1]] && t.inRange[p[2]])
        *w++ = static_cast<char>(16 * t.hex[p[1]] + t.hex[p[2]]);
      p += 3;
    } else {
      ++p;
      pending_ = 1;
    }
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

// Character codes: fixed-width digit groups in base 8, 16, 32 or 64, one per character.
#include <algorithm>
#include <cstring>

#include "convbase/CheckedScan.h"
#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"
#include "convbase/Tables.h"

namespace morvane {

namespace {

// The code of the character: its DigitValue as an unsigned byte (255 outside Digits64).
inline unsigned CodeOf(char c) {
  return static_cast<std::uint8_t>(detail::kDigitValue[static_cast<unsigned char>(c)]);
}

}  // namespace

std::size_t CharCodes64Encoder::Feed(const char* in, std::size_t n, char* out) {
  return static_cast<std::size_t>(WriteCodes64(in, n, out) - out);
}

std::size_t CharCodes64Decoder::Feed(const char* in, std::size_t n, char* out) {
  char* w = out;
  std::size_t i = 0;
  const detail::CodePairBlocks blocks = detail::Codes64DecodeBlocks();
  int digits = 0;  // the values met, or-ed: negative once a byte outside Digits64 was among them
  for (;;) {
    if (!hasHigh_) {
      // Whole pairs without spaces, the usual case: blocks of them in vector registers where
      // the processor has them, then pair by pair up to the next space.
      if (blocks) {
        const std::size_t k = blocks(in + i, n - i, w, foreign_);
        i += k;
        w += k / 2;
      }
      for (; i + 1 < n; i += 2) {
        if (in[i] == ' ' || in[i + 1] == ' ') break;
        int d0 = detail::kDigitValue[static_cast<unsigned char>(in[i])];
        int d1 = detail::kDigitValue[static_cast<unsigned char>(in[i + 1])];
        digits |= d0 | d1;
        *w++ = static_cast<char>(static_cast<std::uint32_t>(d0 * 64 + d1) & 255u);
      }
    }
    if (i >= n) break;
    char c = in[i++];
    if (c == ' ') continue;
    int d = detail::kDigitValue[static_cast<unsigned char>(c)];
    digits |= d;
    if (!hasHigh_) {
      high_ = d;
      hasHigh_ = true;
    } else {
      // Same value as reading the pair in base 64 with wrap-around: a byte outside Digits64
      // counts as the digit -1.
      *w++ = static_cast<char>(static_cast<std::uint32_t>(high_ * 64 + d) & 255u);
      hasHigh_ = false;
    }
  }
  foreign_ |= digits < 0;
  return static_cast<std::size_t>(w - out);
}

std::string EncodeCharCodes(std::string_view text, std::int64_t count, std::uint8_t base) {
  if (count <= 0) return {};
  auto limit = static_cast<std::uint64_t>(count);
  if (base == 64 || base == 8) {
    std::size_t n = std::min<std::uint64_t>(limit, text.size());
    if (base == 64) {
      std::string out(2 * n, '\0');
      CharCodes64Encoder().Feed(text.data(), n, out.data());
      return out;
    }
    std::string out(3 * n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
      unsigned v = CodeOf(text[i]);
      out[3 * i] = Digits64[v >> 6];
      out[3 * i + 1] = Digits64[(v >> 3) & 7];
      out[3 * i + 2] = Digits64[v & 7];
    }
    return out;
  }
  if (base != 16 && base != 32) return {};
  // Spaces are dropped before counting.
  std::size_t n = 0;
  for (char c : text) n += c != ' ';
  n = std::min<std::uint64_t>(n, limit);
  unsigned shift = base == 16 ? 4 : 5;
  std::string out(2 * n, '\0');
  std::size_t k = 0;
  for (std::size_t i = 0; k < n; ++i) {
    if (text[i] == ' ') continue;
    unsigned v = CodeOf(text[i]);
    out[2 * k] = Digits64[v >> shift];
    out[2 * k + 1] = Digits64[v & (base - 1u)];
    ++k;
  }
  return out;
}

std::string DecodeCharCodes(std::string_view text, std::uint8_t base) {
  if (base == 64) {
    std::string out(text.size() / 2, '\0');
    CharCodes64Decoder dec;
    std::size_t n = dec.Feed(text.data(), text.size(), out.data());
    out.resize(n);
    return out;
  }
  std::size_t width;
  if (base == 8)
    width = 3;
  else if (base == 16 || base == 32)
    width = 2;
  else
    return {};
  std::size_t digits = 0;
  for (char c : text) digits += c != ' ';
  std::string out(digits / width, '\0');
  std::size_t groups = 0, inGroup = 0;
  std::uint32_t number = 0;
  bool tooLarge = false;
  for (std::size_t i = 0; groups < out.size(); ++i) {
    if (text[i] == ' ') continue;
    int d = detail::kDigitValue[static_cast<unsigned char>(text[i])];
    if (d >= base) tooLarge = true;
    number = number * base + static_cast<std::uint32_t>(d);
    if (++inGroup == width) {
      unsigned low = tooLarge ? 0 : number & 255u;
      // A value without a character of Digits64 of its own becomes "?".
      out[groups++] = low < 64 ? DigitChar(static_cast<std::uint8_t>(low)) : '?';
      number = 0;
      inGroup = 0;
      tooLarge = false;
    }
  }
  return out;
}

}  // namespace morvane

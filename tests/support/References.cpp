/*
 * Models the codecs and number conversions one digit or byte at a time, so that their results can
 * be compared with those of other implementations. The functions are independent of each other
 * apart from a few shared helpers: the digit alphabets, RefDigit64 and CodeGroup. State lives in
 * locals, except in RefRc4, whose permutation stays changed from one call to the next. Bad input
 * mostly follows a fixed rule instead of raising an error; RefHexToText, RefRead128 and
 * RefDecodeUtf8 report it.
 */
#include "tests/support/References.h"

#include <algorithm>
#include <utility>

namespace morvane::kit {

namespace {

// Digits come first here, unlike in standard Base64, so 'A' is 10 and 'a' is 36. The order makes
// one string serve as the digits of every base up to 64.
constexpr std::string_view kDigits64 =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
constexpr std::string_view kDigits16 = "0123456789ABCDEF";

int CodeWidth(std::uint8_t base) {
  // Wide enough for any byte: 255 is 377 in base 8, FF in base 16, 7V in base 32 and 3/ in base
  // 64.
  return base == 8 ? 3 : 2;
}

// The code group of one value (0 to 255) in the base, most significant digit first.
std::string CodeGroup(unsigned v, std::uint8_t base) {
  std::string g(static_cast<std::size_t>(CodeWidth(base)), '0');
  // Filled from the right, so unused places on the left keep their '0'.
  for (int i = CodeWidth(base) - 1; i >= 0; --i, v /= base)
    g[static_cast<std::size_t>(i)] = kDigits64[v % base];
  return g;
}

}  // namespace

bool AllOf(std::string_view text, std::string_view alphabet) {
  // An empty text passes, whatever the alphabet.
  return text.find_first_not_of(alphabet) == std::string_view::npos;
}

std::string Stripped(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

int RefDigit64(char c) {
  auto k = kDigits64.find(c);
  return k == std::string_view::npos ? -1 : static_cast<int>(k);
}

bool RefIsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int RefHexValue(char c) {
  // Relies on the character order '9' < 'A' to 'F' < 'a', so each test needs only an upper limit.
  return c <= '9' ? c - '0' : c <= 'F' ? c - 'A' + 10 : c - 'a' + 10;
}

std::string RefNot(std::string_view bytes) {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(~c);
  return out;
}

// ---- Transfer encodings ------------------------------------------------------------------------

std::string RefBase64Decode(std::string_view in, std::string_view alphabet, const ByteSet& ignore) {
  // s counts the trailing ignored bytes. Ignored bytes further inside are not skipped: they go
  // through the table like the others.
  std::size_t n = in.size(), s = 0;
  if (!ignore.Empty())
    while (s < n && ignore.Contains(static_cast<std::uint8_t>(in[n - 1 - s]))) ++s;
  std::size_t m = n - s;
  std::string out;
  if (m == 0) return out;
  // Entries not filled below stay 0, which is how a byte outside the alphabet comes to count as 0.
  // The alphabet must hold at least 64 characters.
  std::uint8_t table[256] = {};
  for (int j = 0; j < 64; ++j)
    table[static_cast<std::uint8_t>(alphabet[j])] = static_cast<std::uint8_t>(j);
  // Each of these holds the high bits of an output byte until the next digit completes it. With
  // the standard alphabet, "TWFu" is 19, 22, 5, 46: 19 << 2 | 22 >> 4 is 77 'M', then 96 | 1 is 97
  // 'a' and 64 | 46 is 110 'n'.
  std::uint8_t p0 = 0, p1 = 0, p2 = 0;
  int phase = 0;
  for (std::size_t i = 0; i < m; ++i) {
    unsigned v = table[static_cast<std::uint8_t>(in[i])];
    switch (phase) {
      case 0:
        p0 = static_cast<std::uint8_t>(v << 2);
        break;
      case 1:
        p0 = static_cast<std::uint8_t>(p0 | (v >> 4));
        out += static_cast<char>(p0);
        p1 = static_cast<std::uint8_t>(v << 4);
        break;
      case 2:
        p1 = static_cast<std::uint8_t>(p1 | (v >> 2));
        out += static_cast<char>(p1);
        p2 = static_cast<std::uint8_t>(v << 6);
        break;
      case 3:
        out += static_cast<char>(p2 | v);
        break;
    }
    phase = (phase + 1) % 4;
  }
  if (phase != 0 && s == 0) {
    // The phase tells which byte is half built. With the standard alphabet and no trailing ignored
    // bytes, "TWE" leaves 0 and gives "Ma", while "TWF" leaves 64 and gives a third byte '@'.
    std::uint8_t pending = phase == 1 ? p0 : phase == 2 ? p1 : p2;
    if (pending != 0) out += static_cast<char>(pending);
  }
  return out;
}

std::string RefBase64Encode(std::string_view in, std::string_view alphabet, bool pad,
                            std::int32_t width, char padChar) {
  std::string out;
  // c carries the leftover low bits of a byte, already shifted to their place in the next digit.
  unsigned c = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    unsigned b = static_cast<std::uint8_t>(in[i]);
    switch (i % 3) {
      case 0:
        out += alphabet[b >> 2];
        c = (b & 3) << 4;
        break;
      case 1:
        out += alphabet[c + (b >> 4)];
        c = (b & 15) << 2;
        break;
      case 2:
        out += alphabet[c + (b >> 6)];
        out += alphabet[b & 63];
        break;
    }
  }
  // One or two leftover bytes still owe a digit. With the standard alphabet, 'M' (77) gives 'T'
  // for 77 >> 2 = 19 and then 'Q' for (77 & 3) << 4 = 16.
  if (in.size() % 3) out += alphabet[c];
  // The width test also keeps zero and negative widths away from the modulo and the cast.
  if (pad && width > 1 && !out.empty()) {
    std::size_t r = out.size() % static_cast<std::size_t>(width);
    if (r) out.append(static_cast<std::size_t>(width) - r, padChar);
  }
  return out;
}

std::string RefBitStreamDecode(std::string_view in) {
  std::string out;
  std::int32_t acc = 0;
  int k = 0;
  for (char c : in) {
    auto v = BitStreamAlphabet.find(c);
    if (v == std::string_view::npos) break;
    acc = acc * 64 + static_cast<std::int32_t>(v);
    k += 6;
    if (k >= 8) {
      k -= 8;
      out += static_cast<char>((acc >> k) & 0xFF);
      // Only the k bits not yet written are kept, at most 6, so acc never needs more than 12 bits.
      acc &= (1 << k) - 1;
    }
  }
  return out;
}

std::string RefUrlDecode(std::string_view t) {
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < t.size();) {
    char c = t[i];
    if (c == '%') {
      // The range from '0' to 'f' also lets in characters that are no digits. "%:1" passes, and 16
      // * -1 + 1 = -15 becomes the byte 0xF1.
      if (i + 2 < t.size() && t[i + 1] >= '0' && t[i + 1] <= 'f' && t[i + 2] >= '0' &&
          t[i + 2] <= 'f')
        out += static_cast<char>((16 * digit(t[i + 1]) + digit(t[i + 2])) & 0xFF);
      // The step is taken even when the escape is dropped; near the end it may carry i past the
      // size, which the loop condition allows for.
      i += 3;
    } else {
      out += c == '+' ? ' ' : c;
      ++i;
    }
  }
  return out;
}

std::string RefUUDecodeBody(std::string_view body) {
  std::string out;
  // Each group taken gives three bytes, even a short one, so the result can be longer than the
  // data encoded; cutting it to length is left to the caller. "86)C" is 24, 22, 9, 35 and gives
  // "abc".
  for (std::size_t g = 0; g + 2 <= body.size(); g += 4) {
    unsigned d[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && g + i < body.size(); ++i)
      d[i] = (static_cast<std::uint8_t>(body[g + i]) - 32u) & 63u;
    out += static_cast<char>((d[0] << 2) | (d[1] >> 4));
    out += static_cast<char>(((d[1] & 15) << 4) | (d[2] >> 2));
    out += static_cast<char>(((d[2] & 3) << 6) | d[3]);
  }
  return out;
}

std::string RefEncodeCharCodes(std::string_view text, std::int64_t count, std::uint8_t base) {
  if (base != 8 && base != 16 && base != 32 && base != 64) return {};
  // Spaces are removed before counting, so in bases 16 and 32 they do not use up count.
  std::string src = base == 16 || base == 32 ? Stripped(text) : std::string(text);
  std::string out;
  // count is tested for being positive before the cast, since a negative one would turn into a
  // huge limit.
  for (std::size_t i = 0; count > 0 && i < src.size() && i < static_cast<std::uint64_t>(count);
       ++i) {
    std::uint8_t b = static_cast<std::uint8_t>(src[i]);
    // Base 64 writes the byte itself, the other bases its position among the 64 digits: 'A' is
    // "11" in base 64 (65) but "0A" in base 16 (10). A character outside the digits has position
    // -1, which becomes 255, "FF" in base 16.
    out += CodeGroup(base == 64 ? b : static_cast<std::uint8_t>(RefDigit64(src[i])), base);
  }
  return out;
}

std::string RefDecodeCharCodes(std::string_view text, std::uint8_t base) {
  if (base != 8 && base != 16 && base != 32 && base != 64) return {};
  std::string s = Stripped(text);
  std::size_t w = static_cast<std::size_t>(CodeWidth(base));
  std::string out;
  for (std::size_t g = 0; g + w <= s.size(); g += w) {
    // The group's value over the 64-digit alphabet: a digit not below the base makes the group
    // 0; a byte outside the alphabet counts as -1; 32-bit wrap-around.
    std::uint32_t v = 0;
    for (std::size_t i = g; i < g + w; ++i) {
      int d = RefDigit64(s[i]);
      if (d >= base) {
        v = 0;
        break;
      }
      // A digit of -1 is added as 2^32 - 1, which takes one away: "1?" in base 16 is 16 - 1 = 15
      // and gives 'F'.
      v = v * base + static_cast<std::uint32_t>(d);
    }
    std::uint8_t low = static_cast<std::uint8_t>(v);
    if (base == 64)
      out += static_cast<char>(low);
    else
      out += low < 64 ? kDigits64[low] : '?';
  }
  return out;
}

// ---- Numbers -----------------------------------------------------------------------------------

std::string RefDecimalToBase(std::string dec, int base) {
  std::string digits;
  // For a text of zeros alone the search gives npos, and the minimum turns that into erasing
  // everything.
  dec.erase(0, std::min(dec.find_first_not_of('0'), dec.size()));
  // Each pass divides dec by base; the remainder is the next digit, lowest first. "26" in base 16
  // leaves 10 with quotient "1", then 1 with an empty quotient, giving "1A".
  while (!dec.empty()) {
    std::string q;
    int r = 0;
    for (char c : dec) {
      r = r * 10 + (c - '0');
      // Leading zeros of the quotient are left out, so that dec does become empty and the loop
      // ends.
      if (!q.empty() || r / base) q.push_back(static_cast<char>('0' + r / base));
      r %= base;
    }
    digits.push_back(kDigits16[static_cast<std::size_t>(r)]);
    dec = q;
  }
  if (digits.empty()) digits = "0";
  std::reverse(digits.begin(), digits.end());
  return digits;
}

std::string RefBaseToDecimal(std::string_view digits, int base) {
  std::string dec = "0";  // least significant first
  for (char c : digits) {
    // RefDigit64 gives 'a' as 36, so digits above 9 must be upper case.
    int carry = RefDigit64(c);
    // Multiplies the whole number by base and adds the digit as the first carry. For "1A" in base
    // 16, 1 * 16 + 10 = 26 stores 6 and carries 2.
    for (auto& d : dec) {
      int v = (d - '0') * base + carry;
      d = static_cast<char>('0' + v % 10);
      carry = v / 10;
    }
    while (carry) {
      dec.push_back(static_cast<char>('0' + carry % 10));
      carry /= 10;
    }
  }
  while (dec.size() > 1 && dec.back() == '0') dec.pop_back();
  std::reverse(dec.begin(), dec.end());
  return dec;
}

std::string RefWrite128(unsigned __int128 v, unsigned base) {
  std::string out;
  // The body runs once even for zero, which gives "0".
  do {
    out.insert(out.begin(), kDigits16[static_cast<unsigned>(v % base)]);
    v /= base;
  } while (v);
  return out;
}

bool RefRead128(std::string_view digits, unsigned base, unsigned __int128* v) {
  *v = 0;
  for (char c : digits) {
    // Tested before multiplying: a value below 2^120 times a base of up to 64 still fits in 128
    // bits, so nothing wraps unnoticed. The test after the loop covers the last digit.
    if (*v >> 120) return false;
    *v = *v * base + static_cast<unsigned>(RefDigit64(c));
  }
  return !(*v >> 120);
}

// ---- Hexadecimal text, the XOR scrambler, RC4, CRC-32 -----------------------------------------

std::string RefHex(std::string_view bytes, bool complement) {
  std::string hex;
  for (unsigned char c : bytes) {
    const unsigned b = complement ? 255u - c : c;
    hex += kDigits16[b >> 4];
    hex += kDigits16[b & 15];
  }
  return hex;
}

std::string RefHexToText(std::string_view hex, std::string* error) {
  std::string out;
  // A single digit left over at the end is ignored.
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
    if (!RefIsHexDigit(hex[k]) || !RefIsHexDigit(hex[k + 1])) {
      *error = "'$" + std::string(hex.substr(k, 2)) + "' is not a valid integer value";
      // The bytes decoded before the bad pair are thrown away.
      return {};
    }
    out += static_cast<char>(RefHexValue(hex[k]) * 16 + RefHexValue(hex[k + 1]));
  }
  error->clear();
  return out;
}

std::string RefXor(std::string_view in, std::uint16_t key, bool encode, std::uint16_t mul,
                   std::uint16_t add) {
  std::string out(in.size(), '\0');
  std::uint16_t r = key;
  for (std::size_t i = 0; i < in.size(); ++i) {
    std::uint8_t b = static_cast<std::uint8_t>(in[i]);
    std::uint8_t x = static_cast<std::uint8_t>(b ^ (r >> 8));
    out[i] = static_cast<char>(x);
    // The register is fed the scrambled byte in both directions, the output when encoding and the
    // input when decoding, so both sides step through the same register values.
    std::uint8_t c = encode ? x : b;
    // The 32-bit unsigned type keeps the product from overflowing a signed int; any wrap leaves
    // the low 16 bits right.
    r = static_cast<std::uint16_t>((static_cast<std::uint32_t>(r) + c) * mul + add);
  }
  return out;
}

RefRc4::RefRc4(const std::uint8_t* key, std::size_t length) {
  for (int k = 0; k < 256; ++k) S[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
  unsigned j = 0;
  for (std::size_t k = 0; k < 256; ++k) {
    // length must not be 0, since it is the divisor here.
    j = (j + S[k] + key[k % length]) & 255;
    std::swap(S[k], S[j]);
  }
}

std::string RefRc4::Crypt(std::string_view in) {
  std::string out(in.size(), '\0');
  // The indices restart but S stays as the last call left it, so undoing a Crypt needs a new
  // object with the same key.
  std::uint8_t i = 0, j = 0;
  Generate(S, i, j, reinterpret_cast<const std::uint8_t*>(in.data()),
           reinterpret_cast<std::uint8_t*>(out.data()), in.size());
  return out;
}

void RefRc4::Generate(std::array<std::uint8_t, 256>& S, std::uint8_t& i, std::uint8_t& j,
                      const std::uint8_t* in, std::uint8_t* out, std::size_t length) {
  for (std::size_t k = 0; k < length; ++k) {
    i = static_cast<std::uint8_t>(i + 1);
    j = static_cast<std::uint8_t>(j + S[i]);
    std::swap(S[i], S[j]);
    // in[k] is read before out[k] is written, so both may be the same buffer. The XOR makes the
    // same call encrypt and decrypt.
    out[k] = static_cast<std::uint8_t>(in[k] ^ S[static_cast<std::uint8_t>(S[i] + S[j])]);
  }
}

std::uint32_t RefCrc32(std::string_view text) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : text) {
    c ^= b;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
  }
  // The final complement undoes the starting value for an empty text, which gives 0.
  return ~c;
}

// ---- Text ----------------------------------------------------------------------------------

bool RefDecodeUtf8(std::string_view s, std::vector<char32_t>* out) {
  out->clear();
  for (std::size_t i = 0; i < s.size();) {
    std::uint8_t b = static_cast<std::uint8_t>(s[i]);
    // Lead bytes C0 and C1 could only start overlong forms, and F5 and up would pass U+10FFFF, so
    // they get length 0 like a stray continuation byte.
    int len = b < 0x80                 ? 1
              : b >= 0xC2 && b <= 0xDF ? 2
              : b >= 0xE0 && b <= 0xEF ? 3
              : b >= 0xF0 && b <= 0xF4 ? 4
                                       : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) return false;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
      std::uint8_t t = static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) return false;
      // Six bits are added per continuation byte: E2 82 AC goes 2, 130, 8364, which is U+20AC.
      c = (c << 6) | (t & 0x3F);
    }
    // Overlong forms of three and four bytes show only in the value: E0 80 80 has a valid lead
    // byte but gives 0. On failure out keeps the characters before the bad one.
    if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
      return false;
    out->push_back(c);
    i += static_cast<std::size_t>(len);
  }
  return true;
}

std::string RefShownInArea(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      // Steps over the LF of a CR LF pair so that it counts as one break; LF followed by CR gives
      // two.
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += bytes[i];
    }
  }
  return out;
}

}  // namespace morvane::kit

#include "UEncrypt.h"

#include <array>
#include <bit>
#include <cstring>

#include "ConvBaseX.h"

namespace morvane {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Entry b holds the two digits of byte b as they lie in memory, the high digit first.
constexpr std::array<std::uint16_t, 256> MakeHexPairs() {
  std::array<std::uint16_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const auto high = static_cast<std::uint16_t>(kHexDigits[b >> 4]);
    const auto low = static_cast<std::uint16_t>(kHexDigits[b & 0x0F]);
    t[b] = std::endian::native == std::endian::little ? static_cast<std::uint16_t>(high | low << 8)
                                                      : static_cast<std::uint16_t>(high << 8 | low);
  }
  return t;
}
constexpr std::array<std::uint16_t, 256> kHexPairs = MakeHexPairs();

inline char* PutHex(std::uint8_t b, char* out) {
  std::memcpy(out, &kHexPairs[b], 2);
  return out + 2;
}

// Four bytes become eight digits written with one store.
inline char* PutHex4(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                     char* out) {
  const std::uint64_t p0 = kHexPairs[b0], p1 = kHexPairs[b1], p2 = kHexPairs[b2],
                      p3 = kHexPairs[b3];
  const std::uint64_t word = std::endian::native == std::endian::little
                                 ? p0 | p1 << 16 | p2 << 32 | p3 << 48
                                 : p0 << 48 | p1 << 32 | p2 << 16 | p3;
  std::memcpy(out, &word, 8);
  return out + 8;
}

// Hexadecimal writing of map(b) for every byte b.
template <class Map>
inline char* WriteHexOf(const std::uint8_t* bytes, std::size_t length, char* out, Map map) {
  std::size_t k = 0;
  for (; k + 4 <= length; k += 4) {
    out = PutHex4(map(bytes[k]), map(bytes[k + 1]), map(bytes[k + 2]), map(bytes[k + 3]), out);
  }
  for (; k < length; ++k) out = PutHex(map(bytes[k]), out);
  return out;
}

constexpr std::uint16_t kBadDigit = 0x100;

// The value of a hexadecimal digit shifted left by shift, or kBadDigit.
constexpr std::array<std::uint16_t, 256> MakeDigitValues(int shift) {
  std::array<std::uint16_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    t[c] = v < 0 ? kBadDigit : static_cast<std::uint16_t>(v << shift);
  }
  return t;
}
constexpr std::array<std::uint16_t, 256> kHighDigit = MakeDigitValues(4);
constexpr std::array<std::uint16_t, 256> kLowDigit = MakeDigitValues(0);

inline std::uint16_t PairValue(const std::uint8_t* pair) {
  return kHighDigit[pair[0]] | kLowDigit[pair[1]];
}

// The key register, held in 32 bits of which only the low 16 count (all arithmetic is modulo
// 65536 in effect). A byte is XORed with the register's high byte; the register then advances
// to (R + c) * XorMultiplier + XorAddend with the scrambled byte c, computed as
// (R * XorMultiplier + XorAddend) + c * XorMultiplier: the first product does not wait for c,
// which leaves one multiply and one add on the dependency chain from one byte to the next.
inline std::uint32_t XorMask(std::uint32_t r) {
  return (r >> 8) & 0xFF;
}
inline std::uint32_t XorAdvance(std::uint32_t r, std::uint32_t scrambled) {
  std::uint32_t ahead = r * XorMultiplier + XorAddend;
#if defined(__GNUC__)
  asm("" : "+r"(ahead));  // keeps the compiler from folding the two products back into one
#endif
  return ahead + scrambled * XorMultiplier;
}

inline const std::uint8_t* Bytes(std::string_view s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}
inline std::uint8_t* Bytes(std::string& s) {
  return reinterpret_cast<std::uint8_t*>(s.data());
}

}  // namespace

char* WriteHex(const std::uint8_t* bytes, std::size_t length, char* out) {
  return WriteHexOf(bytes, length, out, [](std::uint8_t b) { return b; });
}

char* WriteNotHex(const std::uint8_t* bytes, std::size_t length, char* out) {
  return WriteHexOf(bytes, length, out,
                    [](std::uint8_t b) { return static_cast<std::uint8_t>(~b); });
}

std::size_t ReadHexPairs(const char* hex, std::size_t pairs, std::uint8_t* out) {
  const auto* in = reinterpret_cast<const std::uint8_t*>(hex);
  std::size_t k = 0;
  // Four pairs at a time with one check; a bad one among them is found by the loop below.
  for (; k + 4 <= pairs; k += 4) {
    const std::uint16_t v0 = PairValue(in + 2 * k), v1 = PairValue(in + 2 * k + 2),
                        v2 = PairValue(in + 2 * k + 4), v3 = PairValue(in + 2 * k + 6);
    if ((v0 | v1 | v2 | v3) & kBadDigit) break;
    out[k] = static_cast<std::uint8_t>(v0);
    out[k + 1] = static_cast<std::uint8_t>(v1);
    out[k + 2] = static_cast<std::uint8_t>(v2);
    out[k + 3] = static_cast<std::uint8_t>(v3);
  }
  for (; k < pairs; ++k) {
    const std::uint16_t v = PairValue(in + 2 * k);
    if (v & kBadDigit) return k;
    out[k] = static_cast<std::uint8_t>(v);
  }
  return pairs;
}

void ThrowBadHexPair(char first, char second) {
  std::string message = "'$";
  message += first;
  message += second;
  message += "' is not a valid integer value";
  throw EConvertError(std::move(message));
}

void NotBytes(const std::uint8_t* input, std::uint8_t* output, std::size_t length) {
  std::size_t k = 0;
  // Eight bytes a word; each word is read before it is written, so output may be input.
  for (; k + 8 <= length; k += 8) {
    std::uint64_t word;
    std::memcpy(&word, input + k, 8);
    word = ~word;
    std::memcpy(output + k, &word, 8);
  }
  for (; k < length; ++k) output[k] = static_cast<std::uint8_t>(~input[k]);
}

void XorEncoder::Process(const std::uint8_t* input, std::uint8_t* output, std::size_t length) {
  std::uint32_t r = register_;
  for (std::size_t k = 0; k < length; ++k) {
    const std::uint32_t c = input[k] ^ XorMask(r);
    output[k] = static_cast<std::uint8_t>(c);
    r = XorAdvance(r, c);
  }
  register_ = static_cast<std::uint16_t>(r);
}

char* XorEncoder::ProcessToHex(const std::uint8_t* input, std::size_t length, char* out) {
  std::uint32_t r = register_;
  for (std::size_t k = 0; k < length; ++k) {
    const std::uint32_t c = input[k] ^ XorMask(r);
    out = PutHex(static_cast<std::uint8_t>(c), out);
    r = XorAdvance(r, c);
  }
  register_ = static_cast<std::uint16_t>(r);
  return out;
}

void XorDecoder::Process(const std::uint8_t* input, std::uint8_t* output, std::size_t length) {
  // The scrambled bytes are known in advance here, so the register is a plain affine sequence:
  // two steps at once cost one multiply and one add on the dependency chain,
  //   R2 = R * M^2 + ((c0 * M + A) * M + c1 * M + A),
  // and the register between them is worked out beside the chain.
  constexpr std::uint32_t kSquare = std::uint32_t{XorMultiplier} * XorMultiplier;
  std::uint32_t r = register_;
  std::size_t k = 0;
  for (; k + 2 <= length; k += 2) {
    const std::uint32_t c0 = input[k];
    const std::uint32_t c1 = input[k + 1];
    const std::uint32_t r1 = XorAdvance(r, c0);
    output[k] = static_cast<std::uint8_t>(c0 ^ XorMask(r));
    output[k + 1] = static_cast<std::uint8_t>(c1 ^ XorMask(r1));
    r = r * kSquare + (XorAdvance(0, c0) * XorMultiplier + XorAdvance(0, c1));
  }
  for (; k < length; ++k) {
    const std::uint32_t c = input[k];
    output[k] = static_cast<std::uint8_t>(c ^ XorMask(r));
    r = XorAdvance(r, c);
  }
  register_ = static_cast<std::uint16_t>(r);
}

std::string TextToHex(std::string_view text) {
  std::string hex(2 * text.size(), '\0');
  WriteHex(Bytes(text), text.size(), hex.data());
  return hex;
}

std::string HexToText(std::string_view hex) {
  const std::size_t pairs = hex.size() / 2;
  std::string bytes(pairs, '\0');
  const std::size_t bad = ReadHexPairs(hex.data(), pairs, Bytes(bytes));
  if (bad < pairs) ThrowBadHexPair(hex[2 * bad], hex[2 * bad + 1]);
  return bytes;
}

std::string XorEncodeBytes(std::string_view bytes, std::uint16_t key) {
  std::string out(bytes.size(), '\0');
  XorEncoder(key).Process(Bytes(bytes), Bytes(out), bytes.size());
  return out;
}

std::string XorDecodeBytes(std::string_view bytes, std::uint16_t key) {
  std::string out(bytes.size(), '\0');
  XorDecoder(key).Process(Bytes(bytes), Bytes(out), bytes.size());
  return out;
}

std::string NotBytes(std::string_view bytes) {
  std::string out(bytes.size(), '\0');
  NotBytes(Bytes(bytes), Bytes(out), bytes.size());
  return out;
}

std::string XorEncodeHex(std::string_view text, std::uint16_t key) {
  std::string hex(2 * text.size(), '\0');
  XorEncoder(key).ProcessToHex(Bytes(text), text.size(), hex.data());
  return hex;
}

std::string XorDecodeHex(std::string_view hex, std::uint16_t key) {
  std::string bytes = HexToText(hex);
  XorDecoder(key).Process(Bytes(bytes), Bytes(bytes), bytes.size());
  return bytes;
}

std::string XorEncodeBase64(std::string_view text, std::uint16_t key) {
  return TextToBase64(XorEncodeBytes(text, key));
}

std::string XorDecodeBase64(std::string_view base64, std::uint16_t key) {
  std::string bytes = Base64ToText(base64);
  XorDecoder(key).Process(Bytes(bytes), Bytes(bytes), bytes.size());
  return bytes;
}

std::string NotEncodeHex(std::string_view text) {
  std::string hex(2 * text.size(), '\0');
  WriteNotHex(Bytes(text), text.size(), hex.data());
  return hex;
}

std::string NotDecodeHex(std::string_view hex) {
  std::string bytes = HexToText(hex);
  NotBytes(Bytes(bytes), Bytes(bytes), bytes.size());
  return bytes;
}

}  // namespace morvane

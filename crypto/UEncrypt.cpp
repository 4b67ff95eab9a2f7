#include "UEncrypt.h"

#include <array>
#include <cstring>

#include "ConvBaseX.h"

namespace morvane {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Entry b holds the two digits of byte b.
constexpr std::array<char, 512> MakeHexPairs() {
  std::array<char, 512> t{};
  for (int b = 0; b < 256; ++b) {
    t[2 * b] = kHexDigits[b >> 4];
    t[2 * b + 1] = kHexDigits[b & 0x0F];
  }
  return t;
}
constexpr std::array<char, 512> kHexPairs = MakeHexPairs();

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

inline char* PutHex(std::uint8_t b, char* out) {
  std::memcpy(out, &kHexPairs[2 * b], 2);
  return out + 2;
}

// One byte through the scrambler: the value XORed with the register's high byte, and the
// register advanced with the scrambled byte.
inline std::uint8_t XorMask(std::uint16_t r) {
  return static_cast<std::uint8_t>(r >> 8);
}
inline std::uint16_t XorAdvance(std::uint16_t r, std::uint8_t scrambled) {
  return static_cast<std::uint16_t>((r + scrambled) * XorMultiplier + XorAddend);
}

inline const std::uint8_t* Bytes(std::string_view s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}
inline std::uint8_t* Bytes(std::string& s) {
  return reinterpret_cast<std::uint8_t*>(s.data());
}

}  // namespace

char* WriteHex(const std::uint8_t* bytes, std::size_t length, char* out) {
  for (std::size_t k = 0; k < length; ++k) out = PutHex(bytes[k], out);
  return out;
}

char* WriteNotHex(const std::uint8_t* bytes, std::size_t length, char* out) {
  for (std::size_t k = 0; k < length; ++k) out = PutHex(static_cast<std::uint8_t>(~bytes[k]), out);
  return out;
}

std::size_t ReadHexPairs(const char* hex, std::size_t pairs, std::uint8_t* out) {
  const auto* in = reinterpret_cast<const std::uint8_t*>(hex);
  for (std::size_t k = 0; k < pairs; ++k) {
    const std::uint16_t v = kHighDigit[in[2 * k]] | kLowDigit[in[2 * k + 1]];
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
  for (std::size_t k = 0; k < length; ++k) output[k] = static_cast<std::uint8_t>(~input[k]);
}

void XorEncoder::Process(const std::uint8_t* input, std::uint8_t* output, std::size_t length) {
  std::uint16_t r = register_;
  for (std::size_t k = 0; k < length; ++k) {
    const auto c = static_cast<std::uint8_t>(input[k] ^ XorMask(r));
    output[k] = c;
    r = XorAdvance(r, c);
  }
  register_ = r;
}

char* XorEncoder::ProcessToHex(const std::uint8_t* input, std::size_t length, char* out) {
  std::uint16_t r = register_;
  for (std::size_t k = 0; k < length; ++k) {
    const auto c = static_cast<std::uint8_t>(input[k] ^ XorMask(r));
    out = PutHex(c, out);
    r = XorAdvance(r, c);
  }
  register_ = r;
  return out;
}

void XorDecoder::Process(const std::uint8_t* input, std::uint8_t* output, std::size_t length) {
  std::uint16_t r = register_;
  for (std::size_t k = 0; k < length; ++k) {
    const std::uint8_t c = input[k];
    output[k] = static_cast<std::uint8_t>(c ^ XorMask(r));
    r = XorAdvance(r, c);
  }
  register_ = r;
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

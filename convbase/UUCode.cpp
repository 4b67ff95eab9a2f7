// Single-line uuencode.
#include "convbase/ConvBaseX.h"

namespace morvane {

namespace {

// Zero is written as a backquote, not the space that 32 + 0 would give; v must be below 64.
inline char UUChar(unsigned v) {
  return v == 0 ? '`' : static_cast<char>(32 + v);
}
// The mask sends both space (32) and backquote (96) to 0. Characters are not checked, only reduced
// to six bits.
inline unsigned UUValue(char c) {
  return (static_cast<unsigned char>(c) - 32u) & 63u;
}

// Writes four characters per started group of three, so w needs 4 * ((n + 2) / 3) bytes. Missing
// bytes count as zero: "A" (65) gives "00``".
char* EncodeBody(std::string_view text, char* w) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  for (std::size_t i = 0; i < n; i += 3) {
    unsigned b0 = p[i];
    unsigned b1 = i + 1 < n ? p[i + 1] : 0;
    unsigned b2 = i + 2 < n ? p[i + 2] : 0;
    *w++ = UUChar(b0 >> 2);
    *w++ = UUChar(((b0 & 3) << 4) | (b1 >> 4));
    *w++ = UUChar(((b1 & 15) << 2) | (b2 >> 6));
    *w++ = UUChar(b2 & 63);
  }
  return w;
}

// A lone trailing character starts no group: 5 characters give 3 bytes, 6 give 6.
std::size_t DecodedBodySize(std::size_t n) {
  return 3 * ((n + 2) / 4);
}

// Writes the decoded body, at most limit bytes.
void DecodeBody(std::string_view text, char* w, std::size_t limit) {
  std::size_t n = text.size();
  std::size_t groups = (n + 2) / 4;
  std::size_t written = 0;
  // A counted group has at least two characters, so text[i] is in range; limit may fall inside a
  // group.
  for (std::size_t g = 0; g < groups && written < limit; ++g) {
    std::size_t i = 4 * g;
    unsigned d0 = UUValue(text[i]);
    unsigned d1 = i + 1 < n ? UUValue(text[i + 1]) : 0;
    unsigned d2 = i + 2 < n ? UUValue(text[i + 2]) : 0;
    unsigned d3 = i + 3 < n ? UUValue(text[i + 3]) : 0;
    char bytes[3] = {static_cast<char>((d0 << 2) | (d1 >> 4)),
                     static_cast<char>(((d1 & 15) << 4) | (d2 >> 2)),
                     static_cast<char>(((d2 & 3) << 6) | d3)};
    for (char b : bytes)
      if (written < limit) w[written++] = b;
  }
}

}  // namespace

std::string UUEncodeBody(std::string_view text) {
  std::string out(4 * ((text.size() + 2) / 3), '\0');
  EncodeBody(text, out.data());
  return out;
}

// With no length character, padding stays in the result: "00``" decodes to 65, 0, 0.
std::string UUDecodeBody(std::string_view text) {
  std::string out(DecodedBodySize(text.size()), '\0');
  DecodeBody(text, out.data(), out.size());
  return out;
}

std::string UUEncode(std::string_view text) {
  if (text.size() > 45) throw Exception("UUEncode: String too long");
  if (text.empty()) return "`";
  std::string out(1 + 4 * ((text.size() + 2) / 3), '\0');
  out[0] = static_cast<char>(32 + text.size());
  EncodeBody(text, out.data() + 1);
  return out;
}

std::string UUDecode(std::string_view text) {
  if (text.empty()) throw Exception("UUDecode: Incorrect string format");
  auto f = static_cast<unsigned char>(text[0]);
  // Admits lengths 1 to 65, with backquote (96) handled apart; a space is rejected.
  if (f < 33 || f > 97) throw Exception("UUDecode: Incorrect string format");
  std::string_view body = text.substr(1);
  std::size_t bodySize = DecodedBodySize(body.size());
  // The length character cuts the body's output or lengthens it with zero bytes.
  std::size_t size = f == '`' ? bodySize : f - 32u;
  std::string out(size, '\0');
  DecodeBody(body, out.data(), size);
  return out;
}

bool UUEncodeDecided(std::string_view head) {
  return head.size() > 45;
}

// True once further characters cannot change UUDecode's outcome. "#" (35) means 3 bytes, one
// group, so 5 characters suffice; after a backquote the size depends on the whole body.
bool UUDecodeDecided(std::string_view head) {
  if (head.empty()) return false;
  const auto f = static_cast<unsigned char>(head[0]);
  if (f < 33 || f > 97) return true;
  // The length character says how many bytes come out, and so how many groups of the body.
  return f != '`' && head.size() >= 1 + 4 * ((f - 32u + 2) / 3);
}

}  // namespace morvane

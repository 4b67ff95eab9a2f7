// UrlDecode of any text against the definition (an escape consumes three positions, the -1
// digits), the round trip through UrlEncode, the encoder's output form, and both cores in
// pieces (the decoder on its vector and its portable path).
#include <cstdint>
#include <string>

#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

namespace {

bool Unreserved(char c) {
  return c == '*' || c == '.' || c == '@' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

int UrlDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string RefDecode(std::string_view t) {
  std::string out;
  for (std::size_t i = 0; i < t.size();) {
    char c = t[i];
    if (c == '%') {
      if (i + 2 < t.size() && t[i + 1] >= '0' && t[i + 1] <= 'f' && t[i + 2] >= '0' &&
          t[i + 2] <= 'f')
        out += static_cast<char>((16 * UrlDigit(t[i + 1]) + UrlDigit(t[i + 2])) & 0xFF);
      i += 3;
    } else {
      out += c == '+' ? ' ' : c;
      ++i;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint8_t split = in.Byte();
  std::string_view text = in.Rest();

  std::string decoded = UrlDecode(text);
  FUZZ_CHECK(decoded == RefDecode(text));
  UrlDecoder dec, portable(false);
  FUZZ_CHECK(FeedInPieces(dec, text, Pieces(text.size(), split)) == decoded);
  FUZZ_CHECK(FeedInPieces(portable, text, Pieces(text.size(), split ^ 0x3C)) == decoded);

  std::string encoded = UrlEncode(text);
  std::size_t expectSize = 0;
  for (char c : text) expectSize += Unreserved(c) || c == ' ' ? 1 : 3;
  FUZZ_CHECK(encoded.size() == expectSize);
  FUZZ_CHECK(UrlEncoder::EncodedSize(text.data(), text.size()) == expectSize);
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (c == '%') {
      FUZZ_CHECK(i + 2 < encoded.size() && AllOf(encoded.substr(i + 1, 2), Digits16));
      i += 2;
    } else {
      FUZZ_CHECK(Unreserved(c) || c == '+');
    }
  }
  FUZZ_CHECK(UrlDecode(encoded) == text);
  UrlEncoder enc;
  FUZZ_CHECK(FeedInPieces(enc, text, Pieces(text.size(), split ^ 0x77)) == encoded);
  return 0;
}

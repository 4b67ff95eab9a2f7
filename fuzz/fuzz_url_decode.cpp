// UrlDecode of any text against the definition (an escape consumes three positions, the -1
// digits), the round trip through UrlEncode, the encoder's output form, and both cores in
// pieces (the decoder on its vector and its portable path).
#include <cstdint>
#include <string>

#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseCoresTesting.h"
#include "convbase/ConvBaseX.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/VectorPaths.h"

using namespace morvane;
using namespace morvane::fuzz;

namespace {

bool Unreserved(char c) {
  return c == '*' || c == '.' || c == '@' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint8_t split = in.Byte();
  std::string_view text = in.Rest();

  std::string decoded = UrlDecode(text);
  FUZZ_CHECK(decoded == RefUrlDecode(text));
  std::uint8_t cut = split;
  for (const VectorPath path : UrlDecodeKernels().Paths()) {
    const PathScope scope(UrlDecodeKernels(), path);
    UrlDecoder dec;
    FUZZ_CHECK(FeedInPieces(dec, text, Pieces(text.size(), cut)) == decoded);
    cut ^= 0x3C;
  }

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

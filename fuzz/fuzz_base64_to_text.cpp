// Base64ToText of any text against the definition, the bit-stream round trip through
// TextToBase64 and BytesToBase64, the encoder's length and alphabet, both cores in pieces (the
// decoder on every path of its blocks) and the alphabet check on every path.
#include <cstdint>
#include <limits>
#include <string>

#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseCoresTesting.h"
#include "convbase/ConvBaseX.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/VectorPaths.h"

using namespace morvane;
using namespace morvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint8_t split = in.Byte();
  std::string_view text = in.Rest();

  std::string decoded = Base64ToText(text);
  FUZZ_CHECK(decoded == RefBitStreamDecode(text));
  const bool inAlphabet = AllOf(text, BitStreamAlphabet);
  for (const VectorPath path : CheckedScanKernels().Paths()) {
    const PathScope scope(CheckedScanKernels(), path);
    FUZZ_CHECK(BitStreamBase64Decoder::AllInAlphabet(text.data(), text.size()) == inAlphabet);
  }
  std::uint8_t cut = split;
  for (const VectorPath path : BitStreamDecodeKernels().Paths()) {
    const PathScope scope(BitStreamDecodeKernels(), path);
    BitStreamBase64Decoder dec;
    FUZZ_CHECK(FeedInPieces(dec, text, Pieces(text.size(), cut)) == decoded);
    FUZZ_CHECK(dec.Stopped() == !inAlphabet);
    cut ^= 0x5A;
  }

  std::string encoded = TextToBase64(text);
  FUZZ_CHECK(encoded.size() == (4 * text.size() + 2) / 3);
  FUZZ_CHECK(AllOf(encoded, MimeAlphabet));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  FUZZ_CHECK(BytesToBase64(bytes, static_cast<std::int64_t>(text.size())) == encoded);
  FUZZ_CHECK(BytesToBase64(bytes, 0).empty() && BytesToBase64(bytes, -1).empty());
  FUZZ_CHECK(BytesToBase64(bytes, std::numeric_limits<std::int64_t>::min()).empty());
  FUZZ_CHECK(Base64ToText(encoded) == text);
  BitStreamBase64Encoder enc;
  FUZZ_CHECK(FeedInPieces(enc, text, Pieces(text.size(), split ^ 0x3C)) == encoded);
  return 0;
}

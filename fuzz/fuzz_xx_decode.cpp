// XXDecode of any text against the definition, the XX round trip through the alphabet encoder,
// and the decoder core fed in pieces.
#include <cstdint>
#include <string>

#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint8_t split = in.Byte();
  std::string_view text = in.Rest();

  std::string decoded = XXDecode(text);
  FUZZ_CHECK(decoded == RefBase64Decode(text, XxAlphabet, ByteSet{}));
  Base64AlphabetDecoder dec(XxAlphabet, ByteSet{});
  FUZZ_CHECK(FeedInPieces(dec, text, Pieces(text.size(), split)) == decoded);
  Base64AlphabetDecoder bounded(XxAlphabet, ByteSet{});
  FUZZ_CHECK(FeedReleasingHeld(bounded, text, Pieces(text.size(), split ^ 0x11),
                               1 + (split & 15)) == decoded);

  std::string encoded = Base64EncodeWithAlphabet(text, XxAlphabet, false, 0, '=');
  FUZZ_CHECK(AllOf(encoded, XxAlphabet));
  FUZZ_CHECK(XXDecode(encoded) == text);
  return 0;
}

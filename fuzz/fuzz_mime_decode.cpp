// MimeDecode of any text against the definition, the MIME round trip, the encoder's length and
// alphabet, and both alphabet cores fed in pieces.
#include <cstdint>
#include <string>

#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

// Runs the same text through the whole-text functions, the reference versions and the piecewise
// cores, which must all agree. The first input byte only steers where the pieces are cut, and
// XORing it with different constants gives each core its own cuts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint8_t split = in.Byte();
  std::string_view text = in.Rest();
  ByteSet pad;
  pad.Add('=');

  std::string decoded = MimeDecode(text);
  FUZZ_CHECK(decoded == RefBase64Decode(text, MimeAlphabet, pad));
  Base64AlphabetDecoder dec(MimeAlphabet, pad);
  FUZZ_CHECK(FeedInPieces(dec, text, Pieces(text.size(), split)) == decoded);
  Base64AlphabetDecoder bounded(MimeAlphabet, pad);
  // The last argument ranges from 1 to 16, taken from the low four bits of split.
  FUZZ_CHECK(FeedReleasingHeld(bounded, text, Pieces(text.size(), split ^ 0x11),
                               1 + (split & 15)) == decoded);

  std::string encoded = MimeEncode(text);
  // Every started group of three bytes takes four characters: 4 bytes give 6 / 3 * 4 = 8.
  FUZZ_CHECK(encoded.size() == (text.size() + 2) / 3 * 4);
  // Without padding, find returns npos and the body is the whole text.
  std::string body = encoded.substr(0, encoded.find('='));
  FUZZ_CHECK(AllOf(body, MimeAlphabet));
  FUZZ_CHECK(encoded.size() - body.size() <= 2 && AllOf(encoded.substr(body.size()), "="));
  FUZZ_CHECK(encoded == RefBase64Encode(text, MimeAlphabet, true, 4, '='));
  FUZZ_CHECK(MimeDecode(encoded) == text);
  Base64AlphabetEncoder enc(MimeAlphabet, true, 4, '=');
  FUZZ_CHECK(FeedInPieces(enc, text, Pieces(text.size(), split ^ 0x5A)) == encoded);
  return 0;
}

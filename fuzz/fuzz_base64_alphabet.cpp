// Base64EncodeWithAlphabet and Base64DecodeWithAlphabet with a fuzzed alphabet (of any length),
// ignore set, pad flag, block width and pad character, against the definition; the round trip
// whenever the alphabet has 64 distinct bytes; both cores fed in pieces.
#include <cstdint>
#include <cstring>
#include <string>

#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

// Takes the settings off the front in a fixed order and leaves the rest as the text, which serves
// both as Base64 to decode and as bytes to encode. Changing the order of the reads changes what
// every saved input means.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint8_t lengthSel = in.Byte();
  // Most selectors give the valid length. F0 gives an empty alphabet, and F1 to FF give 60 to 67:
  // F1 is 61, F7 is 67, while F4 and FC come out at 64 again.
  std::size_t alphabetLength = lengthSel < 0xF0 ? 64 : lengthSel == 0xF0 ? 0 : 60 + (lengthSel & 7);
  std::string alphabet(in.Take(alphabetLength));
  // A short input leaves the alphabet short: that is the assertion's case too.
  ByteSet ignore;
  std::string_view bits = in.Take(32);
  // Copies the size of bits, not 32, because Take returns less when the input runs out.
  std::memcpy(ignore.bits.data(), bits.data(), bits.size());
  std::uint8_t flags = in.Byte();
  bool pad = flags & 1;
  // Goes through a signed byte so that widths run from -128 to 127, zero and negative ones
  // included.
  std::int32_t width = static_cast<std::int8_t>(in.Byte());
  char padChar = static_cast<char>(in.Byte());
  std::uint8_t split = in.Byte();
  std::string_view text = in.Rest();

  if (alphabet.size() != 64) {
    FUZZ_EXPECT_THROW(Base64DecodeWithAlphabet(text, alphabet, ignore), EAssertionFailed,
                      "Alphabet must contain 64 characters. (ConvBaseX, line 640)");
    FUZZ_EXPECT_THROW(Base64EncodeWithAlphabet(text, alphabet, pad, width, padChar),
                      EAssertionFailed,
                      "Alphabet must contain 64 characters. (ConvBaseX, line 571)");
    return 0;
  }

  std::string decoded = Base64DecodeWithAlphabet(text, alphabet, ignore);
  FUZZ_CHECK(decoded == RefBase64Decode(text, alphabet, ignore));
  Base64AlphabetDecoder dec(alphabet, ignore);
  FUZZ_CHECK(FeedInPieces(dec, text, Pieces(text.size(), split)) == decoded);
  Base64AlphabetDecoder bounded(alphabet, ignore);
  // The upper four flag bits give a value from 1 to 16, independent of the pad flag in bit 0.
  FUZZ_CHECK(FeedReleasingHeld(bounded, text, Pieces(text.size(), split ^ 0x11),
                               1 + (flags >> 4)) == decoded);

  std::string encoded = Base64EncodeWithAlphabet(text, alphabet, pad, width, padChar);
  FUZZ_CHECK(encoded == RefBase64Encode(text, alphabet, pad, width, padChar));
  Base64AlphabetEncoder enc(alphabet, pad, width, padChar);
  FUZZ_CHECK(FeedInPieces(enc, text, Pieces(text.size(), split ^ 0xA5)) == encoded);

  // A byte that occurs twice in the alphabet stands for two values, so decoding could not give the
  // text back.
  bool distinct = true;
  ByteSet seen;
  for (char c : alphabet) {
    if (seen.Contains(static_cast<std::uint8_t>(c))) distinct = false;
    seen.Add(static_cast<std::uint8_t>(c));
  }
  if (distinct) {
    // Encodes again without padding, because encoded may hold pad characters that an empty ignore
    // set does not cover.
    FUZZ_CHECK(
        Base64DecodeWithAlphabet(Base64EncodeWithAlphabet(text, alphabet, false, width, padChar),
                                 alphabet, ByteSet{}) == text);
    // A pad character that is also in the alphabet would be ambiguous between padding and a digit,
    // so the padded round trip is checked only when it is not.
    if (!seen.Contains(static_cast<std::uint8_t>(padChar))) {
      ByteSet padOnly;
      padOnly.Add(static_cast<std::uint8_t>(padChar));
      FUZZ_CHECK(Base64DecodeWithAlphabet(encoded, alphabet, padOnly) == text);
    }
  }
  return 0;
}

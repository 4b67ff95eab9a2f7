// XorDecodeBase64 of any text under a fuzzed key against the definition (bit-stream decoding
// stops at the first foreign byte), and the round trip through XorEncodeBase64.
#include <cstdint>
#include <string>

#include "convbase/ConvBaseX.h"
#include "crypto/UEncrypt.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint16_t key = in.U16();
  std::string_view text = in.Rest();

  FUZZ_CHECK(XorDecodeBase64(text, key) ==
             RefXor(RefBitStreamDecode(text), key, false, XorMultiplier, XorAddend));

  std::string encoded = XorEncodeBase64(text, key);
  FUZZ_CHECK(encoded.size() == (4 * text.size() + 2) / 3 && AllOf(encoded, MimeAlphabet));
  FUZZ_CHECK(encoded == TextToBase64(RefXor(text, key, true, XorMultiplier, XorAddend)));
  FUZZ_CHECK(XorDecodeBase64(encoded, key) == text);
  return 0;
}

// XorDecodeHex of any text under a fuzzed key against the definition, the exception of a bad
// pair, and the round trip through XorEncodeHex; the byte transforms against the definition.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "UEncrypt.h"

using namespace morvane;
using namespace morvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint16_t key = in.U16();
  std::string_view text = in.Rest();

  std::string error;
  std::string bytes = RefHexToText(text, &error);
  if (error.empty())
    FUZZ_CHECK(XorDecodeHex(text, key) == RefXor(bytes, key, false, XorMultiplier, XorAddend));
  else
    FUZZ_EXPECT_THROW(XorDecodeHex(text, key), EConvertError, error);

  std::string scrambled = XorEncodeBytes(text, key);
  FUZZ_CHECK(scrambled == RefXor(text, key, true, XorMultiplier, XorAddend));
  FUZZ_CHECK(XorDecodeBytes(scrambled, key) == text);
  FUZZ_CHECK(XorDecodeBytes(text, key) == RefXor(text, key, false, XorMultiplier, XorAddend));

  std::string hex = XorEncodeHex(text, key);
  FUZZ_CHECK(hex.size() == 2 * text.size() && AllOf(hex, "0123456789ABCDEF"));
  FUZZ_CHECK(hex == TextToHex(scrambled));
  FUZZ_CHECK(XorDecodeHex(hex, key) == text);
  return 0;
}

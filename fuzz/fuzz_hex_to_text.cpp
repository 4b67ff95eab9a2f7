// HexToText of any text: the bytes of its pairs, or EConvertError naming the first bad pair,
// never a partial result; the round trip through TextToHex.
#include <cstdint>
#include <string>

#include "crypto/UEncrypt.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::string expect = RefHexToText(text, &error);
  if (error.empty())
    FUZZ_CHECK(HexToText(text) == expect);
  else
    FUZZ_EXPECT_THROW(HexToText(text), EConvertError, error);

  std::string hex = TextToHex(text);
  FUZZ_CHECK(hex.size() == 2 * text.size() && AllOf(hex, "0123456789ABCDEF"));
  FUZZ_CHECK(HexToText(hex) == text);
  return 0;
}

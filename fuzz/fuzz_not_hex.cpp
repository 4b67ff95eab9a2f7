// NotDecodeHex of any text against the definition and the exception of a bad pair; the round
// trip through NotEncodeHex.
#include <cstdint>
#include <string>

#include "crypto/UEncrypt.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string error;
  std::string bytes = RefHexToText(text, &error);
  if (error.empty())
    FUZZ_CHECK(NotDecodeHex(text) == RefNot(bytes));
  else
    FUZZ_EXPECT_THROW(NotDecodeHex(text), EConvertError, error);

  FUZZ_CHECK(NotBytes(text) == RefNot(text));
  std::string hex = NotEncodeHex(text);
  FUZZ_CHECK(hex.size() == 2 * text.size() && hex == TextToHex(RefNot(text)));
  FUZZ_CHECK(NotDecodeHex(hex) == text);
  return 0;
}

// HexToText of any text: the bytes of its pairs, or EConvertError naming the first bad pair,
// never a partial result; the round trip through TextToHex; every pair reader (portable, SSSE3,
// AVX2, with and without NOT) stops at the same pair with the same bytes before it.
#include <cstdint>
#include <string>

#include "crypto/UEncrypt.h"
#include "crypto/UEncryptTesting.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/VectorPaths.h"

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

  const std::size_t pairs = text.size() / 2;
  auto read = [&](kit::VectorPath path, bool complement, std::string& out) {
    const kit::PathScope scope(HexReadingKernels(), path);
    out.assign(pairs, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(out.data());
    return complement ? ReadNotHexPairs(text.data(), pairs, bytes)
                      : ReadHexPairs(text.data(), pairs, bytes);
  };
  for (bool complement : {false, true}) {
    std::string portable, out;
    const std::size_t good = read(kit::VectorPath::Portable, complement, portable);
    FUZZ_CHECK(good == pairs || !error.empty());
    for (kit::VectorPath path : HexReadingKernels().Paths()) {
      FUZZ_CHECK(read(path, complement, out) == good);
      FUZZ_CHECK(out.compare(0, good, portable, 0, good) == 0);
      const kit::PathScope scope(HexReadingKernels(), path);
      FUZZ_CHECK(CountHexPairs(text.data(), pairs) == good);
    }
  }

  std::string hex = TextToHex(text);
  FUZZ_CHECK(hex.size() == 2 * text.size() && AllOf(hex, "0123456789ABCDEF"));
  FUZZ_CHECK(HexToText(hex) == text);
  return 0;
}

// UUDecode and UUDecodeBody of any text against the definition (missing bytes are zero bytes),
// the exact exception texts, and the round trip of every text of up to 45 bytes.
#include <cstdint>
#include <string>

#include "convbase/ConvBaseX.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string body = UUDecodeBody(text);
  FUZZ_CHECK(body.size() == 3 * ((text.size() + 2) / 4));
  FUZZ_CHECK(body == RefUUDecodeBody(text));

  unsigned f = text.empty() ? 0 : static_cast<std::uint8_t>(text[0]);
  if (f < 33 || f > 97) {
    FUZZ_EXPECT_THROW(UUDecode(text), Exception, "UUDecode: Incorrect string format");
  } else {
    std::string expect = RefUUDecodeBody(text.substr(1));
    if (f != 96) expect.resize(f - 32, '\0');
    FUZZ_CHECK(UUDecode(text) == expect);
  }

  std::string line = UUEncodeBody(text);
  FUZZ_CHECK(line.size() == 4 * ((text.size() + 2) / 3));
  for (char c : line) FUZZ_CHECK(c > 32 && c <= 96);
  if (text.size() > 45) {
    FUZZ_EXPECT_THROW(UUEncode(text), Exception, "UUEncode: String too long");
    std::string_view head = text.substr(0, 45);
    FUZZ_CHECK(UUDecode(UUEncode(head)) == head);
  } else {
    std::string encoded = UUEncode(text);
    FUZZ_CHECK(encoded.size() == (text.empty() ? 1 : 1 + line.size()));
    FUZZ_CHECK(UUDecode(encoded) == text);
  }
  return 0;
}

// Base64ToBytes with any count (negative, zero, short of the text, past its end) into a heap
// buffer of exactly (3 * count) / 4 bytes: it writes all of them or none, never a byte outside,
// and agrees with Base64ToText; the round trip through BytesToBase64.
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "convbase/ConvBaseX.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

namespace {

constexpr std::uint8_t kFill = 0xA5;

void Check(std::string_view text, std::int64_t count) {
  std::size_t size = count > 0 ? static_cast<std::size_t>(3 * count / 4) : 0;
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
  std::memset(buffer.get(), kFill, size);
  std::int64_t written = Base64ToBytes(text, buffer.get(), count);

  bool decodes = count > 0 && static_cast<std::uint64_t>(count) <= text.size() &&
                 AllOf(text.substr(0, static_cast<std::size_t>(count)), BitStreamAlphabet);
  if (!decodes) {
    FUZZ_CHECK(written == 0);
    for (std::size_t i = 0; i < size; ++i) FUZZ_CHECK(buffer[i] == kFill);
    return;
  }
  FUZZ_CHECK(written == static_cast<std::int64_t>(size));
  std::string expect = Base64ToText(text.substr(0, static_cast<std::size_t>(count)));
  FUZZ_CHECK(expect.size() == size);
  FUZZ_CHECK(std::memcmp(buffer.get(), expect.data(), size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint8_t sel = in.Byte();
  std::string_view text = in.Rest();
  const std::int64_t n = static_cast<std::int64_t>(text.size());
  std::int64_t count;
  if (sel < 0x80)
    count = n;
  else if (sel < 0xC0)
    count = n - (sel - 0x80);  // short of the text, down to negative counts
  else if (sel < 0xF0)
    count = n + 1 + (sel - 0xC0);  // past the end
  else if (sel == 0xF0)
    count = std::numeric_limits<std::int64_t>::min();
  else
    count = -static_cast<std::int64_t>(sel);
  Check(text, count);
  Check(text, n);

  // Whatever bytes BytesToBase64 wrote come back, all of them and nothing more.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::string encoded = BytesToBase64(bytes, n);
  std::size_t m = static_cast<std::size_t>(3 * static_cast<std::int64_t>(encoded.size()) / 4);
  FUZZ_CHECK(m == text.size());
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[m]);
  FUZZ_CHECK(Base64ToBytes(encoded, buffer.get(), static_cast<std::int64_t>(encoded.size())) == n);
  FUZZ_CHECK(std::memcmp(buffer.get(), text.data(), m) == 0);
  return 0;
}

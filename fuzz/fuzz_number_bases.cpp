// Number bases: DecimalToBase and BaseToDecimal on any text and any base. Valid numbers are
// checked against 128-bit arithmetic where they fit, and both directions must undo each other
// exactly for numbers of any length.
#include <cstdint>
#include <string>

#include "convbase/ConvBaseX.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

namespace {

std::size_t Width(std::uint8_t base) {
  return base == 2 ? 8 : base == 8 ? 3 : 2;
}

// The digits without spaces and leading zeros; "0" when none remain.
std::string Canonical(std::string_view text) {
  std::string s = Stripped(text);
  std::size_t k = s.find_first_not_of('0');
  return k == std::string::npos ? "0" : s.substr(k);
}

// Zero-filled on the left to the smallest multiple of the group width.
std::string Grouped(std::string digits, std::uint8_t base) {
  std::size_t w = Width(base);
  if (digits.size() % w) digits.insert(0, w - digits.size() % w, '0');
  return digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint8_t sel = in.Byte();
  static constexpr std::uint8_t kBases[] = {2, 8, 16};
  std::uint8_t base = sel % 4 < 3 ? kBases[sel % 4] : sel;
  std::string_view text = in.Rest();
  const bool known = base == 2 || base == 8 || base == 16;

  std::string out = DecimalToBase(text, base);
  if (!known || text.empty()) FUZZ_CHECK(out.empty());
  if (known && !text.empty() && IsValidNumber(text, 10)) {
    std::string dec = Canonical(text);
    FUZZ_CHECK(out.size() % Width(base) == 0 && !out.empty());
    FUZZ_CHECK(IsValidNumber(out, base));
    FUZZ_CHECK(out.size() == Width(base) ||
               out.substr(0, Width(base)) != std::string(Width(base), '0'));
    unsigned __int128 v;
    if (RefRead128(dec, 10, &v)) FUZZ_CHECK(out == Grouped(RefWrite128(v, base), base));
    FUZZ_CHECK(BaseToDecimal(out, base) == dec);
  }

  std::string back = BaseToDecimal(text, base);
  if (!known || text.empty()) FUZZ_CHECK(back.empty());
  if (known && !text.empty() && IsValidNumber(text, base)) {
    std::string digits = Canonical(text);
    FUZZ_CHECK(back == Canonical(back) && IsValidNumber(back, 10));
    unsigned __int128 v;
    if (RefRead128(digits, base, &v)) FUZZ_CHECK(back == RefWrite128(v, 10));
    FUZZ_CHECK(DecimalToBase(back, base) == Grouped(digits, base));
  }
  return 0;
}

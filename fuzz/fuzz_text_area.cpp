// The text areas' form both ways. Any bytes shown in an area read back as the same bytes up to
// the first zero byte, each line break (CR LF, a lone CR, a lone LF) as CR LF; any UTF-16 text
// reads back as bytes that in turn survive the same round trip.
#include <cstdint>
#include <cstring>
#include <string>

#include "codepage/CodePage.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

namespace {

void CheckBytes(std::string_view bytes) {
  std::u16string area = AnsiToArea(bytes);
  FUZZ_CHECK(area.find(u'\0') == std::u16string::npos && area.find(u'\r') == std::u16string::npos);
  FUZZ_CHECK(area.size() <= bytes.size());
  FUZZ_CHECK(AreaToAnsi(area) == RefShownInArea(bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  bool asArea = in.Byte() & 1;
  std::string_view rest = in.Rest();
  if (!asArea) {
    CheckBytes(rest);
    return 0;
  }
  std::u16string area(rest.size() / 2, u'\0');
  std::memcpy(area.data(), rest.data(), area.size() * 2);
  std::string bytes = AreaToAnsi(area);
  CheckBytes(bytes);
  return 0;
}

// Character codes in every base: EncodeCharCodes with any count, DecodeCharCodes of any text,
// both against the byte-at-a-time definition, the base-64 round trip, the base-64 cores fed in
// pieces (the decoder on every path of its blocks) and the validity check on every path.
#include <cstdint>
#include <limits>
#include <string>

#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseCoresTesting.h"
#include "convbase/ConvBaseX.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/VectorPaths.h"

using namespace morvane;
using namespace morvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint8_t sel = in.Byte(), countSel = in.Byte(), split = in.Byte();
  static constexpr std::uint8_t kBases[] = {64, 8, 16, 32, 64};
  std::uint8_t base = sel % 6 < 5 ? kBases[sel % 6] : sel;
  std::string_view text = in.Rest();
  const std::int64_t n = static_cast<std::int64_t>(text.size());
  std::int64_t count = n;
  switch (countSel) {
    case 0xF0:
      count = 0;
      break;
    case 0xF1:
      count = -1;
      break;
    case 0xF2:
      count = std::numeric_limits<std::int64_t>::min();
      break;
    case 0xF3:
      count = std::numeric_limits<std::int64_t>::max();
      break;
    case 0xF4:
      count = n + 1;
      break;
    default:
      if (countSel > 0xF4) count = countSel - 0xF5;  // 0 to 9
  }

  std::string codes = EncodeCharCodes(text, count, base);
  FUZZ_CHECK(codes == RefEncodeCharCodes(text, count, base));
  std::string decoded = DecodeCharCodes(text, base);
  FUZZ_CHECK(decoded == RefDecodeCharCodes(text, base));

  if (base == 64) {
    // What the encoder wrote passes the window's check and decodes to the encoded prefix.
    FUZZ_CHECK(IsValidCode(codes, 64));
    std::size_t k = count <= 0 ? 0 : count > n ? text.size() : static_cast<std::size_t>(count);
    FUZZ_CHECK(DecodeCharCodes(codes, 64) == text.substr(0, k));

    CharCodes64Encoder enc;
    FUZZ_CHECK(FeedInPieces(enc, text, Pieces(text.size(), split)) == EncodeCharCodes(text, n, 64));
    // A byte outside Digits64 other than a space makes the decoder Foreign, as it makes the
    // check refuse the text.
    const bool valid = AllOf(text, std::string(Digits64) + " ");
    for (const VectorPath path : CheckedScanKernels().Paths()) {
      const PathScope scope(CheckedScanKernels(), path);
      FUZZ_CHECK(IsValidCode(text, 64) == valid);
    }
    std::uint8_t cut = split;
    for (const VectorPath path : Codes64DecodeKernels().Paths()) {
      const PathScope scope(Codes64DecodeKernels(), path);
      CharCodes64Decoder dec;
      FUZZ_CHECK(FeedInPieces(dec, text, Pieces(text.size(), cut)) == decoded);
      FUZZ_CHECK(dec.Foreign() == !valid);
      cut ^= 0x3C;
    }
  } else if (base == 8 || base == 16 || base == 32) {
    // Characters of Digits64 come back; every other one shares the code of 255 and reads
    // back as "?".
    std::string expect;
    std::string src = base == 8 ? std::string(text) : Stripped(text);
    std::size_t k =
        count <= 0 ? 0 : std::min<std::uint64_t>(static_cast<std::uint64_t>(count), src.size());
    for (std::size_t i = 0; i < k; ++i) expect += RefDigit64(src[i]) >= 0 ? src[i] : '?';
    FUZZ_CHECK(DecodeCharCodes(codes, base) == expect);
  }
  return 0;
}

// MD5 and CRC-32 of any bytes: the digest added in any pieces equals the digest of the whole,
// the state is cleared by DigestFinish, the hex form is 32 lower-case digits, and CRC-32 (both
// implementations, in any pieces) agrees with the bit-at-a-time definition.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "crypto/CRC32.h"
#include "crypto/MD5.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

namespace {

std::uint32_t BitwiseCrc32(std::string_view text) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char c : text) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint8_t split = in.Byte();
  std::string_view text = in.Rest();

  Digest whole;
  DigestText(text, whole);
  std::string hex = DigestToHex(whole);
  FUZZ_CHECK(hex.size() == 32 && AllOf(hex, "0123456789abcdef"));

  DigestState ctx;
  DigestStart(ctx);
  ForEachPiece(text, Pieces(text.size(), split),
               [&](const char* piece, std::size_t k) { DigestAdd(ctx, piece, k); });
  Digest parts;
  DigestFinish(ctx, parts);
  FUZZ_CHECK(parts == whole);
  DigestState zero;
  std::memset(&zero, 0, sizeof zero);
  FUZZ_CHECK(std::memcmp(&ctx, &zero, sizeof ctx) == 0);

  const std::uint32_t expect = BitwiseCrc32(text);
  std::uint32_t crc = 0x12345678u;
  Crc32OfText(text, crc);
  FUZZ_CHECK(crc == expect);
  // Every implementation, continued over pieces at every alignment.
  std::uint32_t update = 0, portable = 0, clmul = 0, vpclmul = 0;
  ForEachPiece(text, Pieces(text.size(), split ^ 0x80), [&](const char* piece, std::size_t k) {
    update = Crc32Update(update, piece, k);
    portable = Crc32UpdatePortable(portable, piece, k);
    clmul = Crc32UpdateClmul(clmul, piece, k);
    vpclmul = Crc32UpdateVpclmul(vpclmul, piece, k);
  });
  FUZZ_CHECK(update == expect && portable == expect && clmul == expect && vpclmul == expect);
  return 0;
}

// MD5 and CRC-32 of any bytes: the digest added in any pieces equals the digest of the whole,
// the state is cleared by DigestFinish, the hex form is 32 lower-case digits, and CRC-32 (both
// implementations, in any pieces) agrees with the bit-at-a-time definition.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "crypto/CRC32.h"
#include "crypto/CRC32Testing.h"
#include "crypto/MD5.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/VectorPaths.h"

using namespace morvane;
using namespace morvane::fuzz;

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

  const std::uint32_t expect = RefCrc32(text);
  std::uint32_t crc = 0x12345678u;
  Crc32OfText(text, crc);
  FUZZ_CHECK(crc == expect);
  // The run-time choice and every path, continued over pieces at every alignment.
  const std::vector<std::size_t> pieces = Pieces(text.size(), split ^ 0x80);
  std::uint32_t update = 0;
  ForEachPiece(text, pieces,
               [&](const char* piece, std::size_t k) { update = Crc32Update(update, piece, k); });
  FUZZ_CHECK(update == expect);
  for (VectorPath path : Crc32Kernels().Paths()) {
    const PathScope scope(Crc32Kernels(), path);
    std::uint32_t crc32 = 0;
    ForEachPiece(text, pieces,
                 [&](const char* piece, std::size_t k) { crc32 = Crc32Update(crc32, piece, k); });
    FUZZ_CHECK(crc32 == expect);
  }
  return 0;
}

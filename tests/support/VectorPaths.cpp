/*
 * Turns a vector path into the hexadecimal writer or CRC-32 function that runs it, and switches
 * Base64 between its portable and AVX2 code. For CRC-32 a caller can walk the list of paths, ask
 * whether the processor runs one, and then fetch its function. Asking a unit for a path it does
 * not have throws KitFailure.
 */
#include "tests/support/VectorPaths.h"

#include "convbase/ConvBaseCoresTesting.h"
#include "crypto/CRC32Testing.h"
#include "crypto/UEncrypt.h"
#include "crypto/UEncryptTesting.h"
#include "tests/support/Pieces.h"

namespace morvane::kit {

namespace {

constexpr VectorPath kHexPaths[] = {VectorPath::Portable, VectorPath::Ssse3, VectorPath::Avx2};
constexpr VectorPath kCrc32Paths[] = {VectorPath::Portable, VectorPath::Clmul, VectorPath::Vpclmul};

[[noreturn]] void NoSuchPath(const char* unit, VectorPath path) {
  throw KitFailure(std::string(unit) + " has no " + std::string(PathName(path)) + " path");
}

}  // namespace

std::string_view PathName(VectorPath path) {
  switch (path) {
    case VectorPath::Portable:
      return "Portable";
    case VectorPath::Sse2:
      return "Sse2";
    case VectorPath::Ssse3:
      return "Ssse3";
    case VectorPath::Avx2:
      return "Avx2";
    case VectorPath::Clmul:
      return "Clmul";
    case VectorPath::Vpclmul:
      return "Vpclmul";
  }
  // Reached only by a value that matches none of the cases above.
  return "Unknown";
}

std::span<const VectorPath> HexPaths() {
  return kHexPaths;
}

HexWriter HexWriterOn(VectorPath path, bool complement) {
  switch (path) {
    case VectorPath::Portable:
      return complement ? WriteNotHexPortable : WriteHexPortable;
    case VectorPath::Ssse3:
      return complement ? WriteNotHexSsse3 : WriteHexSsse3;
    case VectorPath::Avx2:
      return complement ? WriteNotHexAvx2 : WriteHexAvx2;
    // These leave the switch for the throw below, as does a value outside the enumeration.
    case VectorPath::Sse2:
    case VectorPath::Clmul:
    case VectorPath::Vpclmul:
      break;
  }
  NoSuchPath("hexadecimal writing", path);
}

std::span<const VectorPath> Crc32Paths() {
  return kCrc32Paths;
}

bool Crc32Runs(VectorPath path) {
  switch (path) {
    case VectorPath::Portable:
      return true;
    case VectorPath::Clmul:
      return Crc32HasClmul();
    case VectorPath::Vpclmul:
      return Crc32HasVpclmul();
    // NoSuchPath does not return, so this branch needs no value.
    default:
      NoSuchPath("CRC-32", path);
  }
}

// Gives the function without asking the processor; check Crc32Runs first, as unsupported
// instructions fault when run.
Crc32Function Crc32On(VectorPath path) {
  switch (path) {
    case VectorPath::Portable:
      return Crc32UpdatePortable;
    case VectorPath::Clmul:
      return Crc32UpdateClmul;
    case VectorPath::Vpclmul:
      return Crc32UpdateVpclmul;
    default:
      NoSuchPath("CRC-32", path);
  }
}

bool Base64Runs(VectorPath path) {
  switch (path) {
    case VectorPath::Portable:
      return true;
    case VectorPath::Avx2:
      return Base64HasAvx2();
    default:
      NoSuchPath("alphabet Base64", path);
  }
}

Base64PathScope::Base64PathScope(VectorPath path) {
  // Checked before the setting is touched: a throw here leaves it as it was, and the destructor
  // does not run for an unfinished object.
  if (path != VectorPath::Portable && path != VectorPath::Avx2) NoSuchPath("alphabet Base64", path);
  Base64AllowAvx2(path == VectorPath::Avx2);
}

Base64PathScope::~Base64PathScope() {
  // Allows AVX2 whatever was set before the scope, rather than restoring an earlier setting.
  Base64AllowAvx2(true);
}

}  // namespace morvane::kit

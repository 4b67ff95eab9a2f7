// XorDecodeHex of any text under a fuzzed key against the definition, the exception of a bad
// pair, and the round trip through XorEncodeHex; the byte transforms against the definition.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "crypto/UEncrypt.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint16_t key = in.U16();
  std::string_view text = in.Rest();

  std::string error;
  std::string bytes = RefHexToText(text, &error);
  if (error.empty())
    FUZZ_CHECK(XorDecodeHex(text, key) == RefXor(bytes, key, false, XorMultiplier, XorAddend));
  else
    FUZZ_EXPECT_THROW(XorDecodeHex(text, key), EConvertError, error);

  std::string scrambled = XorEncodeBytes(text, key);
  FUZZ_CHECK(scrambled == RefXor(text, key, true, XorMultiplier, XorAddend));
  FUZZ_CHECK(XorDecodeBytes(scrambled, key) == text);
  FUZZ_CHECK(XorDecodeBytes(text, key) == RefXor(text, key, false, XorMultiplier, XorAddend));

  // The cores carry the register from piece to piece; the hex core writes exactly 2 digits a byte.
  XorEncoder enc(key);
  XorDecoder dec(key);
  std::string encPieces, decPieces, hexPieces;
  XorEncoder hexEnc(key);
  ForEachPiece(text, Pieces(text.size(), static_cast<std::uint8_t>(key)),
               [&](const char* piece, std::size_t k) {
                 const auto* in = reinterpret_cast<const std::uint8_t*>(piece);
                 std::unique_ptr<std::uint8_t[]> part(new std::uint8_t[k]);
                 enc.Process(in, part.get(), k);
                 encPieces.append(reinterpret_cast<const char*>(part.get()), k);
                 dec.Process(in, part.get(), k);
                 decPieces.append(reinterpret_cast<const char*>(part.get()), k);
                 std::unique_ptr<char[]> digits(new char[2 * k]);
                 FUZZ_CHECK(hexEnc.ProcessToHex(in, k, digits.get()) == digits.get() + 2 * k);
                 hexPieces.append(digits.get(), 2 * k);
               });
  FUZZ_CHECK(encPieces == scrambled && decPieces == XorDecodeBytes(text, key));

  // ReadHexPairs into a buffer of exactly the number of pairs: the index of the first bad pair,
  // with the bytes before it written.
  std::size_t pairs = text.size() / 2, firstBad = 0;
  while (firstBad < pairs && RefIsHexDigit(text[2 * firstBad]) &&
         RefIsHexDigit(text[2 * firstBad + 1]))
    ++firstBad;
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[pairs]);
  FUZZ_CHECK(ReadHexPairs(text.data(), pairs, out.get()) == firstBad);
  for (std::size_t k = 0; k < firstBad; ++k)
    FUZZ_CHECK(out[k] == RefHexValue(text[2 * k]) * 16 + RefHexValue(text[2 * k + 1]));

  std::string hex = XorEncodeHex(text, key);
  FUZZ_CHECK(hex == hexPieces);
  FUZZ_CHECK(hex.size() == 2 * text.size() && AllOf(hex, "0123456789ABCDEF"));
  FUZZ_CHECK(hex == TextToHex(scrambled));
  FUZZ_CHECK(XorDecodeHex(hex, key) == text);
  return 0;
}

// Arbitrary bytes of any length go through every operation without a fault; run under the
// sanitizers this catches reads and writes outside inputs and buffers.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "convbase/ConvBaseX.h"

namespace morvane {
namespace {

// Most results are dropped, since running without a fault is the point. The pools take turns, and
// the bases include ones that the conversions do not support.
TEST(Robustness, ArbitraryBytesThroughEveryOperation) {
  std::mt19937 rng(2024);
  const std::string pools[] = {
      "",  // any byte
      "0123456789 ",
      "%+=-` \r\n0aA/",
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string& pool = pools[round % 3];
    std::string t(rng() % 70, '\0');
    for (auto& c : t) c = pool.empty() ? static_cast<char>(rng()) : pool[rng() % pool.size()];
    for (int base : {0, 1, 2, 8, 10, 16, 32, 64, 255}) {
      auto b = static_cast<std::uint8_t>(base);
      IsValidCode(t, b);
      RadixToInt(t, b, Digits64);
      RadixToInt(t, b, Digits16);
      // The count runs from -10 to 89 while the text has at most 69 bytes, so it may be negative
      // or too large.
      EncodeCharCodes(t, static_cast<std::int64_t>(rng() % 100) - 10, b);
      DecodeCharCodes(t, b);
      DecimalToBase(t, b);
      BaseToDecimal(t, b);
    }
    MimeDecode(t);
    XXDecode(t);
    ByteSet all;
    for (int k = 0; k < 256; ++k) all.Add(static_cast<std::uint8_t>(k));
    // With all 256 byte values ignored, nothing is left to decode.
    EXPECT_EQ(Base64DecodeWithAlphabet(t, MimeAlphabet, all), "");
    Base64ToText(t);
    // The extra byte keeps the buffer from being empty. For 69 bytes it holds 207 / 4 + 1 = 52.
    std::vector<std::uint8_t> buffer((3 * t.size()) / 4 + 1);
    EXPECT_LE(Base64ToBytes(t, buffer.data(), static_cast<std::int64_t>(t.size())),
              static_cast<std::int64_t>(buffer.size()));
    // A length one beyond the text must be refused with 0.
    EXPECT_EQ(Base64ToBytes(t, buffer.data(), static_cast<std::int64_t>(t.size()) + 1), 0);
    UUDecodeBody(t);
    // UUDecode is tried only when the first byte lies from 33 to 97, where it must not throw.
    if (!t.empty() && static_cast<unsigned char>(t[0]) >= 33 &&
        static_cast<unsigned char>(t[0]) <= 97) {
      EXPECT_NO_THROW(UUDecode(t));
    }
    UrlDecode(t);
    UrlEncode(t);
    MimeEncode(t);
    TextToBase64(t);
    UUEncodeBody(t);
  }
}

}  // namespace
}  // namespace morvane

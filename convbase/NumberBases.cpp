// Exact conversion of whole numbers of any length between decimal and base 2, 8 or 16.
//
// Numbers are held as little-endian 64-bit limbs; base 2, 8 and 16 map to their bits directly,
// and the arithmetic between binary limbs and decimal digits is in BigNat.
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "convbase/BigNat.h"
#include "convbase/ConvBaseX.h"
#include "convbase/Tables.h"

namespace morvane {

namespace {

using bignat::Limbs;

// Appends bits to limbs from the least significant end.
class BitWriter {
 public:
  explicit BitWriter(Limbs& limbs) : limbs_(limbs) {}
  void Put(std::uint64_t v, unsigned bits) {  // v < 2^bits, bits <= 16
    cur_ |= v << fill_;
    if (fill_ + bits >= 64) {
      limbs_.push_back(cur_);
      unsigned used = 64 - fill_;
      cur_ = used < bits ? v >> used : 0;
      fill_ = fill_ + bits - 64;
    } else {
      fill_ += bits;
    }
  }
  void Flush() {
    if (fill_ > 0) limbs_.push_back(cur_);
    cur_ = 0;
    fill_ = 0;
  }

 private:
  Limbs& limbs_;
  std::uint64_t cur_ = 0;
  unsigned fill_ = 0;
};

// The digits of a byte in base 2 (eight) or 16 (two), the most significant first.
template <unsigned Bits>
constexpr std::array<std::array<char, 8 / Bits>, 256> MakeByteDigits() {
  std::array<std::array<char, 8 / Bits>, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte)
    for (unsigned d = 0; d < 8 / Bits; ++d)
      table[byte][d] = Digits16[(byte >> (8 - Bits * (d + 1))) & ((1u << Bits) - 1)];
  return table;
}
constexpr auto kBinaryDigits = MakeByteDigits<1>();
constexpr auto kHexDigits = MakeByteDigits<4>();

// The digits of the limbs [0, n) to the left of end, a byte at a time through table.
template <std::size_t PerByte>
void WriteWholeLimbs(const std::array<std::array<char, PerByte>, 256>& table,
                     const std::uint64_t* limbs, std::size_t n, char* end) {
  for (std::size_t k = 0; k < n; ++k) {
    std::uint64_t v = limbs[k];
    for (unsigned b = 0; b < 8; ++b, v >>= 8) {
      end -= PerByte;
      std::memcpy(end, table[v & 0xFF].data(), PerByte);
    }
  }
}

unsigned BitsPerDigit(std::uint8_t base) {
  switch (base) {
    case 2:
      return 1;
    case 8:
      return 3;
    case 16:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

std::string DecimalToBase(std::string_view text, std::uint8_t base) {
  if (text.empty()) return {};
  unsigned bits = BitsPerDigit(base);
  if (bits == 0) return {};
  std::size_t width = base == 2 ? 8 : base == 8 ? 3 : 2;
  // A copy without the spaces only where there are spaces.
  std::string stripped;
  std::string_view digits = text;
  if (text.find(' ') != std::string_view::npos) digits = stripped = StripSpaces(text);
  // Only decimal digits make a number; anything else reads as 0.
  for (char c : digits)
    if (c < '0' || c > '9') {
      digits = {};
      break;
    }
  Limbs limbs = bignat::DecimalToLimbs(digits);
  stripped = std::string();
  std::size_t bitLength = 0;
  if (!limbs.empty()) {
    std::uint64_t top = limbs.back();
    bitLength = 64 * (limbs.size() - 1);
    while (top) ++bitLength, top >>= 1;
  }
  std::size_t count = bitLength == 0 ? 1 : (bitLength + bits - 1) / bits;
  std::size_t len = (count + width - 1) / width * width;
  std::string out(len, '0');
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  std::size_t i = 0;
  if (bits != 3 && !limbs.empty()) {  // base 2 and 16: the limbs whose digits all count
    const std::size_t whole = count / (64 / bits);
    if (bits == 1)
      WriteWholeLimbs(kBinaryDigits, limbs.data(), whole, out.data() + len);
    else
      WriteWholeLimbs(kHexDigits, limbs.data(), whole, out.data() + len);
    i = whole * (64 / bits);
  }
  for (; i < count && !limbs.empty(); ++i) {
    std::size_t pos = i * bits;
    std::size_t limb = pos / 64;
    unsigned off = pos % 64;
    std::uint64_t v = limbs[limb] >> off;
    if (off + bits > 64 && limb + 1 < limbs.size()) v |= limbs[limb + 1] << (64 - off);
    out[len - 1 - i] = Digits16[v & mask];
  }
  return out;
}

std::string BaseToDecimal(std::string_view text, std::uint8_t base) {
  if (text.empty()) return {};
  unsigned bits = BitsPerDigit(base);
  if (bits == 0) return {};
  // The value is the sum of digit * base^place; digits are not checked against the base (a
  // byte outside Digits64 counts as 255), so a carry runs along.
  Limbs limbs;
  limbs.reserve(text.size() * bits / 64 + 2);
  BitWriter writer(limbs);
  std::uint64_t carry = 0;
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  for (std::size_t i = text.size(); i-- > 0;) {
    char c = text[i];
    if (c == ' ') continue;
    carry += static_cast<std::uint8_t>(detail::kDigitValue[static_cast<unsigned char>(c)]);
    writer.Put(carry & mask, bits);
    carry >>= bits;
  }
  while (carry) {
    writer.Put(carry & mask, bits);
    carry >>= bits;
  }
  writer.Flush();
  return bignat::LimbsToDecimal(std::move(limbs));
}

}  // namespace morvane

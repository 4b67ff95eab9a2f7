// Exact conversion of whole numbers of any length between decimal and base 2, 8 or 16.
//
// Numbers are held as little-endian 64-bit limbs. Decimal text is read and written in chunks
// of 19 digits (10^19 fits one limb); base 2, 8 and 16 map to bits directly.
#include <cstring>
#include <vector>

#include "convbase/ConvBaseX.h"
#include "convbase/Tables.h"

namespace morvane {

namespace {

using Limbs = std::vector<std::uint64_t>;
using u128 = unsigned __int128;

constexpr std::uint64_t kChunk = 10000000000000000000ull;  // 10^19, top bit set
constexpr unsigned kChunkDigits = 19;
// floor((2^128 - 1) / kChunk) - 2^64, for division by kChunk through multiplication.
constexpr std::uint64_t kChunkInverse = static_cast<std::uint64_t>(~u128{0} / kChunk);

// (hi, lo) / kChunk with hi < kChunk; returns the quotient, leaves the remainder in rem.
inline std::uint64_t DivChunk(std::uint64_t hi, std::uint64_t lo, std::uint64_t& rem) {
  u128 q = u128{kChunkInverse} * hi;
  q += (u128{hi + 1} << 64) | lo;
  auto q1 = static_cast<std::uint64_t>(q >> 64);
  auto q0 = static_cast<std::uint64_t>(q);
  std::uint64_t r = lo - q1 * kChunk;
  std::uint64_t over = 0 - static_cast<std::uint64_t>(r > q0);
  q1 += over;  // minus one when the estimate was one too large
  r += kChunk & over;
  std::uint64_t again = 0 - static_cast<std::uint64_t>(r >= kChunk);
  q1 -= again;
  r -= kChunk & again;
  rem = r;
  return q1;
}

void Trim(Limbs& limbs) {
  while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
}

std::uint64_t ReadChunk(const char* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v = v * 10 + static_cast<unsigned>(p[i] - '0');
  return v;
}

// Several multiplications (or divisions) by 10^19 run in one sweep over the limbs: stage s
// works on what stage s - 1 just produced for the same limb, so the stages' carry chains
// overlap instead of running one after the other.
constexpr unsigned kStages = 4;

// limbs = limbs * 10^(19 * stages) + the chunks, most significant chunk first.
template <unsigned Stages>
void MulAddChunks(Limbs& limbs, const std::uint64_t* chunks) {
  std::uint64_t carry[Stages];
  for (unsigned s = 0; s < Stages; ++s) carry[s] = chunks[s];
  std::size_t n = limbs.size();
  limbs.resize(n + Stages, 0);
  for (std::size_t i = 0; i < n + Stages; ++i) {
    std::uint64_t x = limbs[i];
    for (unsigned s = 0; s < Stages; ++s) {
      u128 t = u128{x} * kChunk + carry[s];
      x = static_cast<std::uint64_t>(t);
      carry[s] = static_cast<std::uint64_t>(t >> 64);
    }
    limbs[i] = x;
  }
  Trim(limbs);
}

// Decimal digits (only "0" to "9") to limbs.
Limbs DecimalToLimbs(const std::string& digits) {
  const char* p = digits.data();
  std::size_t n = digits.size();
  while (n > 0 && *p == '0') ++p, --n;
  Limbs limbs;
  if (n == 0) return limbs;
  limbs.reserve(n / kChunkDigits + kStages + 2);
  std::size_t head = n % kChunkDigits;
  if (head == 0) head = kChunkDigits;
  limbs.push_back(ReadChunk(p, head));
  std::size_t i = head;
  std::uint64_t chunks[kStages];
  for (; n - i >= kStages * kChunkDigits; i += kStages * kChunkDigits) {
    for (unsigned s = 0; s < kStages; ++s)
      chunks[s] = ReadChunk(p + i + s * kChunkDigits, kChunkDigits);
    MulAddChunks<kStages>(limbs, chunks);
  }
  for (; i < n; i += kChunkDigits) {
    chunks[0] = ReadChunk(p + i, kChunkDigits);
    MulAddChunks<1>(limbs, chunks);
  }
  return limbs;
}

// Limbs to plain decimal digits, "0" for zero. Consumes the limbs.
std::string LimbsToDecimal(Limbs& limbs) {
  Trim(limbs);
  if (limbs.empty()) return "0";
  std::vector<std::uint64_t> chunks;  // least significant first
  chunks.reserve(limbs.size() * 64 / 63 + kStages + 1);
  while (!limbs.empty()) {
    std::uint64_t rem[kStages] = {};
    for (std::size_t i = limbs.size(); i-- > 0;) {
      std::uint64_t q = limbs[i];
      for (unsigned s = 0; s < kStages; ++s) q = DivChunk(rem[s], q, rem[s]);
      limbs[i] = q;
    }
    for (unsigned s = 0; s < kStages; ++s) chunks.push_back(rem[s]);
    Trim(limbs);
  }
  while (chunks.size() > 1 && chunks.back() == 0) chunks.pop_back();
  char top[20];
  std::size_t topLen = 0;
  for (std::uint64_t v = chunks.back(); v != 0; v /= 10)
    top[topLen++] = static_cast<char>('0' + v % 10);
  std::string out(topLen + kChunkDigits * (chunks.size() - 1), '0');
  char* w = out.data();
  for (std::size_t i = topLen; i-- > 0;) *w++ = top[i];
  for (std::size_t c = chunks.size() - 1; c-- > 0;) {
    std::uint64_t v = chunks[c];
    for (std::size_t i = kChunkDigits; i-- > 0;) {
      w[i] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    w += kChunkDigits;
  }
  return out;
}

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
  std::string digits = StripSpaces(text);
  // Only decimal digits make a number; anything else reads as 0.
  for (char c : digits)
    if (c < '0' || c > '9') {
      digits.clear();
      break;
    }
  Limbs limbs = DecimalToLimbs(digits);
  digits = std::string();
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
  for (std::size_t i = 0; i < count && !limbs.empty(); ++i) {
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
  return LimbsToDecimal(limbs);
}

}  // namespace morvane

#include "convbase/BigNat.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "convbase/ConvBaseX.h"

namespace morvane::bignat {
namespace {

constexpr Limb kMaxLimb[] = {~Limb{0}, kChunk - 1};  // by radix

Limb Top(Radix radix) {
  return kMaxLimb[radix == Radix::kDecimal];
}

enum class Fill { kRandom, kMax, kSparse, kPowerish };

Limbs MakeNumber(Radix radix, std::size_t n, Fill fill, std::mt19937_64& rng) {
  Limbs x(n);
  for (std::size_t i = 0; i < n; ++i) {
    switch (fill) {
      case Fill::kRandom:
        x[i] = radix == Radix::kBinary ? rng() : rng() % kChunk;
        break;
      case Fill::kMax:
        x[i] = Top(radix);
        break;
      case Fill::kSparse:  // long runs of zero limbs between full ones
        x[i] = rng() % 7 == 0 ? Top(radix) : 0;
        break;
      case Fill::kPowerish:  // the radix to a power, or that minus one
        x[i] = i + 1 == n ? 1 : 0;
        break;
    }
  }
  if (x.back() == 0) x.back() = 1;
  return x;
}

const char* Name(Radix radix) {
  return radix == Radix::kBinary ? "binary" : "decimal";
}

// The transforms' two paths where this processor runs the lanes, else the 64-bit one alone;
// each case below runs on every path the processor has.
std::vector<bool> LanePaths() {
  if (HasLaneTransforms()) return {true, false};
  return {false};
}

struct LanesAllowed {
  explicit LanesAllowed(bool allow) { AllowLaneTransforms(allow); }
  ~LanesAllowed() { AllowLaneTransforms(true); }
};

struct Shape {
  std::size_t na, nb;
};

// Sizes around every threshold of the multiplication, balanced and not.
const Shape kShapes[] = {
    {1, 1},     {2, 1},     {3, 3},       {47, 47},     {48, 48},     {49, 49},
    {48, 47},   {97, 96},   {100, 49},    {49, 100},    {159, 159},   {160, 160},
    {161, 161}, {257, 256}, {319, 319},   {320, 320},   {321, 321},   {399, 399},
    {400, 400}, {401, 401}, {500, 60},    {511, 511},   {512, 512},   {513, 513},
    {700, 650}, {1100, 40}, {1300, 1250}, {2500, 1200}, {3000, 1700}, {2048, 2048},
};

TEST(BigNatMul, EveryMethodMatchesSchoolbook) {
  std::mt19937_64 rng(7);
  for (bool lanes : LanePaths())
    for (Radix radix : {Radix::kBinary, Radix::kDecimal})
      for (Fill fill : {Fill::kRandom, Fill::kMax, Fill::kSparse, Fill::kPowerish})
        for (const Shape& s : kShapes) {
          Limbs a = MakeNumber(radix, s.na, fill, rng);
          Limbs b = MakeNumber(radix, s.nb, fill, rng);
          Limbs want(s.na + s.nb), got(s.na + s.nb);
          MulSchoolbook(radix, a.data(), s.na, b.data(), s.nb, want.data());
          using MulFn = void (*)(Radix, const Limb*, std::size_t, const Limb*, std::size_t, Limb*);
          const std::pair<const char*, MulFn> methods[] = {
              {"karatsuba", MulKaratsuba}, {"ntt", MulNtt}, {"mul", Mul}};
          for (const auto& [method, fn] : methods) {
            std::fill(got.begin(), got.end(), Limb{12345});
            {
              LanesAllowed allowed(lanes);
              fn(radix, a.data(), s.na, b.data(), s.nb, got.data());
            }
            ASSERT_EQ(got, want) << method << ' ' << Name(radix) << ' ' << s.na << 'x' << s.nb
                                 << " fill " << static_cast<int>(fill) << " lanes " << lanes;
          }
        }
}

TEST(BigNatMul, SquaringThroughOneTransform) {
  std::mt19937_64 rng(8);
  for (bool lanes : LanePaths())
    for (Radix radix : {Radix::kBinary, Radix::kDecimal})
      for (std::size_t n : {1u, 2u, 1500u}) {
        Limbs a = MakeNumber(radix, n, Fill::kRandom, rng);
        Limbs want(2 * n), got(2 * n);
        MulSchoolbook(radix, a.data(), n, a.data(), n, want.data());
        LanesAllowed allowed(lanes);
        MulNtt(radix, a.data(), n, a.data(), n, got.data());
        EXPECT_EQ(got, want) << Name(radix) << ' ' << n << " lanes " << lanes;
      }
}

TEST(BigNatMul, DecimalLimbsStayBelowTheRadix) {
  std::mt19937_64 rng(9);
  for (const Shape& s : kShapes) {
    Limbs a = MakeNumber(Radix::kDecimal, s.na, Fill::kMax, rng);
    Limbs b = MakeNumber(Radix::kDecimal, s.nb, Fill::kRandom, rng);
    Limbs got = Mul(Radix::kDecimal, a, b);
    for (Limb x : got) ASSERT_LT(x, kChunk) << s.na << 'x' << s.nb;
  }
}

// Digit counts around the conversion's schoolbook block (38 chunks of 19 digits) and its
// first levels, large enough for the transform to take over (from 16 blocks), and with a last
// high part short enough for its product to be made as two at half the size (60648: 64 blocks
// and 20).
const std::size_t kDigitCounts[] = {1,     18,    19,    20,    721,   722,   723,
                                    741,   1444,  1445,  2888,  2907,  5777,  24000,
                                    46208, 46209, 60648, 77824, 77843, 90000, 107000};

std::string Digits(std::size_t n, int kind, std::mt19937_64& rng) {
  std::string s(n, '0');
  switch (kind) {
    case 0:  // random
      for (auto& c : s) c = static_cast<char>('0' + rng() % 10);
      break;
    case 1:  // all nines: 10^n - 1
      s.assign(n, '9');
      break;
    case 2:  // a power of ten
      s[0] = '1';
      break;
    case 3:  // leading zeros before a random number
      for (std::size_t i = n / 3; i < n; ++i) s[i] = static_cast<char>('0' + rng() % 10);
      break;
  }
  return s;
}

TEST(BigNatConvert, DecimalToLimbsMatchesSchoolbook) {
  std::mt19937_64 rng(10);
  for (std::size_t n : kDigitCounts)
    for (int kind = 0; kind < 4; ++kind) {
      std::string d = Digits(n, kind, rng);
      const Limbs want = DecimalToLimbsSchoolbook(d);
      for (bool lanes : LanePaths()) {
        LanesAllowed allowed(lanes);
        ASSERT_EQ(DecimalToLimbs(d), want) << n << " kind " << kind << " lanes " << lanes;
      }
    }
  EXPECT_TRUE(DecimalToLimbs("").empty());
  EXPECT_TRUE(DecimalToLimbs(std::string(5000, '0')).empty());
}

// Limb counts around the conversion's schoolbook block (63 limbs) and its first levels, large
// enough for the transform to take over (from 8 blocks), and with a last high part short enough
// for its product to be made as two at half the size (4532: 64 blocks and 500 limbs).
const std::size_t kLimbCounts[] = {1,   2,    62,   63,   64,   126,  127, 252,
                                   253, 1000, 4032, 4033, 4532, 8100, 9000};

TEST(BigNatConvert, LimbsToDecimalMatchesSchoolbook) {
  std::mt19937_64 rng(11);
  for (std::size_t n : kLimbCounts)
    for (Fill fill : {Fill::kRandom, Fill::kMax, Fill::kSparse, Fill::kPowerish}) {
      Limbs x = MakeNumber(Radix::kBinary, n, fill, rng);
      const std::string want = LimbsToDecimalSchoolbook(x);
      for (bool lanes : LanePaths()) {
        LanesAllowed allowed(lanes);
        ASSERT_TRUE(LimbsToDecimal(x) == want)
            << n << " fill " << static_cast<int>(fill) << " lanes " << lanes;
      }
      // Zero limbs on top change nothing.
      x.resize(n + 3, 0);
      ASSERT_TRUE(LimbsToDecimal(x) == want) << n;
    }
  EXPECT_EQ(LimbsToDecimal({}), "0");
  EXPECT_EQ(LimbsToDecimal(Limbs(300, 0)), "0");
}

TEST(BigNatConvert, RoundTripsBothWays) {
  std::mt19937_64 rng(12);
  for (std::size_t n : {2000u, 30000u, 100000u}) {
    std::string d = Digits(n, 0, rng);
    d[0] = '7';
    EXPECT_TRUE(LimbsToDecimal(DecimalToLimbs(d)) == d) << n;
  }
}

// The odd-input rules of the two conversions hold at sizes where the fast paths run.
TEST(BigNatConvert, LongNumbersKeepTheSilentRules) {
  std::mt19937_64 rng(13);
  std::string dec = Digits(40000, 0, rng);
  dec[0] = '3';
  std::string spaced;
  for (std::size_t i = 0; i < dec.size(); ++i) {
    if (rng() % 50 == 0) spaced += ' ';
    spaced += dec[i];
  }
  spaced += "  ";
  for (std::uint8_t base : {2, 8, 16}) {
    std::string digits = DecimalToBase(dec, base);
    EXPECT_TRUE(DecimalToBase(spaced, base) == digits) << int{base};
    EXPECT_TRUE(BaseToDecimal(digits, base) == dec) << int{base};
    std::string odd = spaced;
    odd[odd.size() / 2] = 'x';
    EXPECT_EQ(DecimalToBase(odd, base), DecimalToBase("0", base)) << int{base};
  }

  // Over base 16, "3G" has the value of "40" and "0-" that of "FF".
  std::string hex(30000, '0');  // an even length: DecimalToBase writes pairs
  for (auto& c : hex) c = Digits16[rng() % 16];
  hex[0] = '9';
  std::string odd = hex;
  for (std::size_t i = 1; i + 1 < odd.size(); i += 97) {
    bool g = i % 2 == 0;
    odd[i] = g ? '3' : '0', odd[i + 1] = g ? 'G' : '-';
    hex[i] = g ? '4' : 'F', hex[i + 1] = g ? '0' : 'F';
  }
  std::string want = BaseToDecimal(hex, 16);
  // Plain comparisons: a failure would print numbers of thousands of digits.
  EXPECT_TRUE(BaseToDecimal(odd, 16) == want);
  EXPECT_TRUE(BaseToDecimal("  " + hex.substr(0, 500) + " " + hex.substr(500), 16) == want);
  EXPECT_TRUE(DecimalToBase(want, 16) == hex);
}

}  // namespace
}  // namespace morvane::bignat

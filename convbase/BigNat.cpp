// Multiplication in radix 2^64 or 10^19 (schoolbook, Karatsuba, and a number-theoretic
// transform over three primes below 2^62), and the radix conversions built on it: the digits
// are cut into blocks converted by the schoolbook method, and then, level by level, pairs of
// neighbours are joined as high * B^k + low, with B^k (B the input radix) written in the radix
// of the result. Only multiplication is needed, never division by a long number.
#include "convbase/BigNat.h"

#include <algorithm>
#include <array>
#include <bit>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/Dispatch.h"
#include "convbase/BigNatTesting.h"

namespace morvane::bignat {

namespace {

using u128 = unsigned __int128;

// ---- One limb ------------------------------------------------------------------------------

// floor((2^128 - 1) / kChunk) - 2^64, for division by kChunk through multiplication.
constexpr Limb kChunkInverse = static_cast<Limb>(~u128{0} / kChunk);

// (hi, lo) / kChunk with hi < kChunk; returns the quotient, leaves the remainder in rem.
inline Limb DivChunk(Limb hi, Limb lo, Limb& rem) {
  u128 q = u128{kChunkInverse} * hi;
  q += (u128{hi + 1} << 64) | lo;
  auto q1 = static_cast<Limb>(q >> 64);
  auto q0 = static_cast<Limb>(q);
  Limb r = lo - q1 * kChunk;
  Limb over = 0 - static_cast<Limb>(r > q0);
  q1 += over;  // minus one when the estimate was one too large
  r += kChunk & over;
  Limb again = 0 - static_cast<Limb>(r >= kChunk);
  q1 -= again;
  r -= kChunk & again;
  rem = r;
  return q1;
}

// Three words w[0] + w[1] 2^64 + w[2] 2^128 divided by kChunk in place; returns the remainder.
inline Limb DivChunk3(Limb w[3]) {
  Limb r = 0;
  w[2] = DivChunk(0, w[2], r);
  w[1] = DivChunk(r, w[1], r);
  w[0] = DivChunk(r, w[0], r);
  return r;
}

inline Limb AddLimb(Radix radix, Limb a, Limb b, Limb& carry) {
  if (radix == Radix::kBinary) {
    Limb s = a + carry;
    Limb c = s < carry;
    s += b;
    carry = c | (s < b);
    return s;
  }
  Limb t = b + carry;  // at most 10^19
  Limb s = a + t;
  bool over = s < a || s >= kChunk;
  carry = over;
  return over ? s - kChunk : s;
}

inline Limb SubLimb(Radix radix, Limb a, Limb b, Limb& borrow) {
  if (radix == Radix::kBinary) {
    Limb d = a - b;
    Limb c = a < b;
    Limb e = d - borrow;
    borrow = c | (d < borrow);
    return e;
  }
  Limb t = b + borrow;  // at most 10^19
  borrow = a < t;
  return borrow ? a + (kChunk - t) : a - t;
}

// a[0, na) += b[0, nb), nb <= na; returns the carry out of a.
Limb AddInPlace(Radix radix, Limb* a, std::size_t na, const Limb* b, std::size_t nb) {
  Limb carry = 0;
  std::size_t i = 0;
  for (; i < nb; ++i) a[i] = AddLimb(radix, a[i], b[i], carry);
  for (; carry && i < na; ++i) a[i] = AddLimb(radix, a[i], 0, carry);
  return carry;
}

// a[0, na) -= b[0, nb), nb <= na, a >= b.
void SubInPlace(Radix radix, Limb* a, std::size_t na, const Limb* b, std::size_t nb) {
  Limb borrow = 0;
  std::size_t i = 0;
  for (; i < nb; ++i) a[i] = SubLimb(radix, a[i], b[i], borrow);
  for (; borrow && i < na; ++i) a[i] = SubLimb(radix, a[i], 0, borrow);
}

// out[0, na + 1) = a[0, na) + b[0, nb), nb <= na.
void Add(Radix radix, const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out) {
  Limb carry = 0;
  std::size_t i = 0;
  for (; i < nb; ++i) out[i] = AddLimb(radix, a[i], b[i], carry);
  for (; i < na; ++i) out[i] = AddLimb(radix, a[i], 0, carry);
  out[na] = carry;
}

std::size_t TrimmedSize(const Limb* a, std::size_t n) {
  while (n > 0 && a[n - 1] == 0) --n;
  return n;
}

void Trim(Limbs& limbs) {
  limbs.resize(TrimmedSize(limbs.data(), limbs.size()));
}

// ---- Schoolbook ----------------------------------------------------------------------------

// Column by column, as SchoolDecimal: the products of a column add up in three words.
void SchoolBinary(const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out) {
  u128 acc = 0;
  Limb over = 0;
  for (std::size_t k = 0; k + 1 < na + nb; ++k) {
    std::size_t lo = k + 1 > nb ? k + 1 - nb : 0;
    std::size_t hi = std::min(k, na - 1);
    for (std::size_t i = lo; i <= hi; ++i) {
      u128 p = u128{a[i]} * b[k - i];
      acc += p;
      over += acc < p;
    }
    out[k] = static_cast<Limb>(acc);
    acc = (u128{over} << 64) | static_cast<Limb>(acc >> 64);
    over = 0;
  }
  out[na + nb - 1] = static_cast<Limb>(acc);
}

// Column by column: each column's products add up in three words, reduced once by 10^19.
void SchoolDecimal(const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out) {
  u128 carry = 0;
  for (std::size_t k = 0; k + 1 < na + nb; ++k) {
    std::size_t lo = k + 1 > nb ? k + 1 - nb : 0;
    std::size_t hi = std::min(k, na - 1);
    u128 acc = carry;
    Limb over = 0;
    for (std::size_t i = lo; i <= hi; ++i) {
      u128 p = u128{a[i]} * b[k - i];
      acc += p;
      over += acc < p;
    }
    Limb w[3] = {static_cast<Limb>(acc), static_cast<Limb>(acc >> 64), over};
    out[k] = DivChunk3(w);
    carry = (u128{w[1]} << 64) | w[0];
  }
  out[na + nb - 1] = static_cast<Limb>(carry);  // below 10^19: the product has na + nb limbs
}

// ---- Karatsuba -----------------------------------------------------------------------------

void KaratsubaBalanced(Radix radix, const Limb* a, const Limb* b, std::size_t n, Limb* out);

// Any shapes: the longer factor is cut into pieces as long as the shorter one.
void KaratsubaAny(Radix radix, const Limb* a, std::size_t na, const Limb* b, std::size_t nb,
                  Limb* out) {
  if (na < nb) std::swap(a, b), std::swap(na, nb);
  if (nb < KaratsubaThreshold(radix)) {
    MulSchoolbook(radix, a, na, b, nb, out);
    return;
  }
  if (na == nb) {
    KaratsubaBalanced(radix, a, b, na, out);
    return;
  }
  std::fill(out, out + na + nb, Limb{0});
  Limbs piece(2 * nb);
  for (std::size_t i = 0; i < na; i += nb) {
    std::size_t len = std::min(nb, na - i);
    KaratsubaAny(radix, a + i, len, b, nb, piece.data());
    AddInPlace(radix, out + i, na + nb - i, piece.data(), len + nb);
  }
}

void KaratsubaBalanced(Radix radix, const Limb* a, const Limb* b, std::size_t n, Limb* out) {
  if (n < KaratsubaThreshold(radix)) {
    MulSchoolbook(radix, a, n, b, n, out);
    return;
  }
  const std::size_t m = n / 2;  // low halves
  const std::size_t h = n - m;  // high halves, h >= m
  KaratsubaBalanced(radix, a, b, m, out);
  KaratsubaBalanced(radix, a + m, b + m, h, out + 2 * m);
  Limbs sums(2 * (h + 1));
  Limb* sa = sums.data();
  Limb* sb = sa + h + 1;
  Add(radix, a + m, h, a, m, sa);
  Add(radix, b + m, h, b, m, sb);
  Limbs mid(2 * (h + 1));
  KaratsubaBalanced(radix, sa, sb, h + 1, mid.data());
  // mid = a0 b1 + a1 b0, which has at most n + 1 limbs.
  SubInPlace(radix, mid.data(), mid.size(), out, 2 * m);
  SubInPlace(radix, mid.data(), mid.size(), out + 2 * m, 2 * h);
  std::size_t len = std::min(TrimmedSize(mid.data(), mid.size()), 2 * n - m);
  AddInPlace(radix, out + m, 2 * n - m, mid.data(), len);
}

// ---- Number-theoretic transform ------------------------------------------------------------

// Arithmetic modulo a prime p < 2^62 in Montgomery form (x stands for x 2^64 mod p).
struct Modulus {
  Limb p;
  Limb pinv;  // p^-1 mod 2^64
  Limb r2;    // 2^128 mod p
  Limb root;  // a generator of the multiplicative group

  // a b 2^-64 mod p for a b < p 2^64.
  Limb Mul(Limb a, Limb b) const {
    u128 t = u128{a} * b;
    Limb m = static_cast<Limb>(t) * pinv;
    auto hi = static_cast<Limb>(t >> 64);
    auto mp = static_cast<Limb>((u128{m} * p) >> 64);
    return hi >= mp ? hi - mp : hi - mp + p;
  }
  Limb Add(Limb a, Limb b) const {
    Limb s = a + b;
    return s >= p ? s - p : s;
  }
  Limb Sub(Limb a, Limb b) const { return a >= b ? a - b : a - b + p; }
  Limb ToMont(Limb a) const { return Mul(a, r2); }  // any a < 2^64
  Limb FromMont(Limb a) const { return Mul(a, 1); }
  Limb Pow(Limb montBase, std::uint64_t e) const {
    Limb r = ToMont(1);
    for (; e; e >>= 1, montBase = Mul(montBase, montBase))
      if (e & 1) r = Mul(r, montBase);
    return r;
  }
};

constexpr Limb InverseMod2To64(Limb p) {
  Limb x = p;  // right to 3 bits for odd p
  for (int i = 0; i < 5; ++i) x *= 2 - p * x;
  return x;
}

constexpr Modulus MakeModulus(Limb p, Limb root) {
  u128 r = (u128{1} << 64) % p;
  return Modulus{p, InverseMod2To64(p), static_cast<Limb>(r * r % p), root};
}

// c 2^50 + 1, all above 2^61, so that their product exceeds 2^185.
constexpr std::array<Modulus, 3> kModuli = {
    MakeModulus(4601552919265804289ull, 3),   // 4087 2^50 + 1
    MakeModulus(4546383823830515713ull, 10),  // 4038 2^50 + 1
    MakeModulus(4522739925786820609ull, 37),  // 4017 2^50 + 1
};

// Lazy forms: a value modulo p is held as any number below 2p (4p < 2^64), and reduced only
// where a sum could otherwise grow past that.
// The constants are copies, which the compiler knows no store into the values can change.
struct Lazy {
  explicit Lazy(const Modulus& mod) : p(mod.p), pinv(mod.pinv), p2(2 * mod.p) {}
  Limb p, pinv, p2;

  // a b 2^-64 mod p, in (0, 2p), for a < 4p and b < p (or a, b < 2p).
  Limb Mul(Limb a, Limb b) const {
    u128 t = u128{a} * b;
    Limb m = static_cast<Limb>(t) * pinv;
    auto hi = static_cast<Limb>(t >> 64);
    auto mp = static_cast<Limb>((u128{m} * p) >> 64);
    return hi - mp + p;
  }
  Limb Reduce(Limb a) const { return std::min(a, a - p2); }  // for a < 4p
};

// table[len + j] = w^j for the primitive (2 len)-th root of unity w, len = 1, 2, 4 .. size / 2,
// in Montgomery form. The entries for len do not depend on size, so a table grows by its new
// levels only; the even powers of a level are the entries of the level below.
void GrowRootTable(const Modulus& mod, Limbs& table, std::size_t size) {
  if (table.size() >= size) return;
  std::size_t len = table.size();  // 0 or the first level to make
  table.resize(size);
  if (len < 2) {
    table[0] = 0;  // not used
    table[1] = mod.ToMont(1);
    len = 2;
  }
  const Limb g = mod.ToMont(mod.root);
  for (; len < size; len *= 2) {
    const Limb w = mod.Pow(g, (mod.p - 1) / (2 * len));
    for (std::size_t j = 0; j < len / 2; ++j) {
      const Limb x = table[len / 2 + j];
      table[len + 2 * j] = x;
      table[len + 2 * j + 1] = mod.Mul(x, w);
    }
  }
}

// Decimation in frequency: natural order in (below 2p), bit-reversed order out (below 2p).
void Forward(const Modulus& mod, Limb* x, std::size_t size, const Limb* roots) {
  const Lazy lazy{mod};
  for (std::size_t len = size / 2; len >= 2; len /= 2)
    for (std::size_t i = 0; i < size; i += 2 * len) {
      Limb* lo = x + i;
      Limb* hi = lo + len;
      const Limb* w = roots + len;
      for (std::size_t j = 0; j < len; ++j) {
        Limb u = lo[j], v = hi[j];
        lo[j] = lazy.Reduce(u + v);
        hi[j] = lazy.Mul(u - v + lazy.p2, w[j]);
      }
    }
  for (std::size_t i = 0; i < size; i += 2) {  // the root of the last level is 1
    Limb u = x[i], v = x[i + 1];
    x[i] = lazy.Reduce(u + v);
    x[i + 1] = lazy.Reduce(u - v + lazy.p2);
  }
}

// Decimation in time with the inverse roots: bit-reversed order in (below 2p), natural order
// out (below 4p). Each level leaves its sums below 4p and reduces its inputs first. The inverse
// of w^j is -w^(len - j), so the table of Forward serves, read backwards with the signs swapped.
// Two levels at a time where it can, as in Forward.
void Inverse(const Modulus& mod, Limb* x, std::size_t size, const Limb* roots) {
  const Lazy lazy{mod};
  for (std::size_t i = 0; i < size; i += 2) {  // the root of the first level is 1
    Limb u = x[i], v = x[i + 1];
    x[i] = u + v;
    x[i + 1] = u - v + lazy.p2;
  }
  // One butterfly: lo, hi from u (reduced here) and hi times -w^-j (v).
  const auto join = [&lazy](Limb& lo, Limb& hi, Limb root) {
    Limb u = lazy.Reduce(lo);
    Limb v = lazy.Mul(hi, root);
    lo = u - v + lazy.p2;
    hi = u + v;
  };
  const auto joinFirst = [&lazy](Limb& lo, Limb& hi) {  // j = 0: the root is 1
    Limb u = lazy.Reduce(lo), v = lazy.Reduce(hi);
    lo = u + v;
    hi = u - v + lazy.p2;
  };
  std::size_t len = 2;
  for (; 2 * len < size; len *= 4) {   // levels len and 2 len over blocks of 4 len
    const Limb* w1 = roots + 2 * len;  // level len: w1[-j] = w^(len - j)
    const Limb* w2 = roots + 4 * len;  // level 2 len
    for (std::size_t i = 0; i < size; i += 4 * len) {
      Limb* x0 = x + i;
      Limb* x1 = x0 + len;
      Limb* x2 = x1 + len;
      Limb* x3 = x2 + len;
      joinFirst(x0[0], x1[0]);
      joinFirst(x2[0], x3[0]);
      joinFirst(x0[0], x2[0]);
      join(x1[0], x3[0], w2[-static_cast<std::ptrdiff_t>(len)]);
      for (std::size_t j = 1; j < len; ++j) {
        const auto back = static_cast<std::ptrdiff_t>(j);
        Limb a = x0[j], b = x1[j], c = x2[j], d = x3[j];
        const Limb t = w1[-back];
        join(a, b, t);
        join(c, d, t);
        join(a, c, w2[-back]);
        join(b, d, w2[-back - static_cast<std::ptrdiff_t>(len)]);
        x0[j] = a, x1[j] = b, x2[j] = c, x3[j] = d;
      }
    }
  }
  if (len < size) {  // one level left
    const Limb* w = roots + 2 * len;
    for (std::size_t i = 0; i < size; i += 2 * len) {
      Limb* lo = x + i;
      Limb* hi = lo + len;
      joinFirst(lo[0], hi[0]);
      for (std::size_t j = 1; j < len; ++j) join(lo[j], hi[j], w[-static_cast<std::ptrdiff_t>(j)]);
    }
  }
}

Limb PowPlain(Limb base, Limb e, Limb p) {
  u128 r = 1, b = base % p;
  for (; e; e >>= 1, b = b * b % p)
    if (e & 1) r = r * b % p;
  return static_cast<Limb>(r);
}

// Constants of the reconstruction from the three residues, in Montgomery form.
struct Garner {
  Limb inv01;   // p0^-1 mod p1
  Limb inv012;  // (p0 p1)^-1 mod p2
  Limb p0mod2;  // p0 mod p2
  u128 p01;     // p0 p1
};

Garner MakeGarner(const std::array<Modulus, 3>& moduli) {
  const Modulus& m0 = moduli[0];
  const Modulus& m1 = moduli[1];
  const Modulus& m2 = moduli[2];
  Garner g{};
  // Pow works on Montgomery forms; ToMont of x then Pow gives (x^e) in Montgomery form, which
  // is just what Mul needs as its constant factor.
  g.inv01 = m1.Pow(m1.ToMont(m0.p % m1.p), m1.p - 2);
  Limb p01mod2 = static_cast<Limb>(u128{m0.p} * m1.p % m2.p);
  g.inv012 = m2.Pow(m2.ToMont(p01mod2), m2.p - 2);
  g.p0mod2 = m2.ToMont(m0.p % m2.p);
  g.p01 = u128{m0.p} * m1.p;
  return g;
}

// ---- The transform on 52-bit lanes -------------------------------------------------------------

// Where the processor multiplies 52-bit lanes (AVX-512 IFMA), the transforms of sizes up to
// 2^22 run eight values a step over three other primes, below 2^50 so that 4p fits a lane, in
// Montgomery form to 2^52. Their product, 2^150, still exceeds every coefficient of a product
// that fits such a size (below 2^21 2^128). The residues come out as plain numbers, and the
// same reconstruction turns them into limbs.
constexpr std::array<Modulus, 3> kModuli52 = {
    MakeModulus(1125899437080577ull, 5),  // 33554418 2^25 + 1
    MakeModulus(1125899302862849ull, 3),  // 33554414 2^25 + 1
    MakeModulus(1125898195566593ull, 3),  // 33554381 2^25 + 1
};
constexpr std::size_t kMinSize52 = 64;
constexpr std::size_t kMaxSize52 = std::size_t{1} << 22;
constexpr Limb kMask52 = (Limb{1} << 52) - 1;

// The 52-bit Montgomery arithmetic one value at a time, as the lanes do it.
struct Lazy52 {
  explicit Lazy52(const Modulus& mod) : p(mod.p), pinv(mod.pinv & kMask52), p2(2 * mod.p) {}
  Limb p, pinv, p2;  // pinv = p^-1 mod 2^52

  // a b 2^-52 mod p, in (0, 2p), for a b < p 2^52.
  Limb Mul(Limb a, Limb b) const {
    u128 t = u128{a} * b;
    Limb lo = static_cast<Limb>(t) & kMask52;
    auto hi = static_cast<Limb>(t >> 52);
    Limb m = (lo * pinv) & kMask52;
    auto mp = static_cast<Limb>((u128{m} * p) >> 52);
    return hi - mp + p;
  }
  Limb Reduce(Limb a) const { return a >= p2 ? a - p2 : a; }  // for a < 4p
  Limb Full(Limb a) const {                                   // for a < 2p
    return a >= p ? a - p : a;
  }
  Limb ToMont(Limb a) const { return static_cast<Limb>((u128{a % p} << 52) % p); }
};

// The kernels of the transforms on vector lanes (52-bit integers or doubles), none where the
// processor or the build lacks them: then every transform takes the 64-bit path.
struct LaneKernels {
  // v[0, size) = the transform under mod of x[0, n) (zeros above), in the kernels' own form.
  void (*forward)(const Modulus& mod, const Limb* x, std::size_t n, Limb* v, std::size_t size,
                  const Limb* roots) = nullptr;
  // r[0, size) = the inverse transform of r y scale.
  void (*inverse)(const Modulus& mod, Limb* r, const Limb* y, std::size_t size, Limb scale,
                  const Limb* roots) = nullptr;
  // Garner's digits of the first n coefficients (n a multiple of 8), in place.
  void (*garner)(Limb* residues, std::size_t size, std::size_t n) = nullptr;
  // Grows the table of roots of unity that forward and inverse read, in their own form.
  void (*grow)(const Modulus& mod, Limbs& table, std::size_t size) = nullptr;
  // The scale that inverse takes: size^-1, and whatever the forms of the values ask.
  Limb (*scale)(const Modulus& mod, std::size_t size) = nullptr;
};

// Outside Windows builds, unless the build leaves the lanes out (MORVANE_IFMA_TRANSFORMS=OFF, to
// measure what a processor without them runs on one that has them).
#if defined(__x86_64__) && !defined(_WIN32) && !defined(MORVANE_NO_IFMA_TRANSFORMS)
#define MORVANE_NTT52 1
#define NTT52 __attribute__((target("avx512f,avx512ifma")))

// As GrowRootTable, in 52-bit Montgomery form, with one entry more (w^0 of the next level,
// which the vector inverse reads beside the last level's entries).
void GrowRootTable52(const Modulus& mod, Limbs& table, std::size_t size) {
  if (table.size() >= size + 1) return;
  const Lazy52 lazy{mod};
  std::size_t len = table.empty() ? 0 : table.size() - 1;
  table.resize(size + 1);
  if (len < 2) {
    table[0] = 0;
    table[1] = lazy.ToMont(1);
    len = 2;
  }
  for (; len < size; len *= 2) {
    const Limb w = lazy.ToMont(PowPlain(mod.root, (mod.p - 1) / (2 * len), mod.p));
    for (std::size_t j = 0; j < len / 2; ++j) {
      const Limb x = table[len / 2 + j];
      table[len + 2 * j] = x;
      table[len + 2 * j + 1] = lazy.Full(lazy.Mul(x, w));
    }
  }
  table[size] = table[1];
}

struct Lanes52 {
  NTT52 explicit Lanes52(const Modulus& mod)
      : p(_mm512_set1_epi64(static_cast<long long>(mod.p))),
        p2(_mm512_set1_epi64(static_cast<long long>(2 * mod.p))),
        pinv(_mm512_set1_epi64(static_cast<long long>(mod.pinv & kMask52))) {}
  __m512i p, p2, pinv;

  NTT52 __m512i Mul(__m512i a, __m512i b) const {
    const __m512i z = _mm512_setzero_si512();
    __m512i lo = _mm512_madd52lo_epu64(z, a, b);
    __m512i hi = _mm512_madd52hi_epu64(z, a, b);
    __m512i m = _mm512_madd52lo_epu64(z, lo, pinv);
    __m512i mp = _mm512_madd52hi_epu64(z, m, p);
    return _mm512_add_epi64(_mm512_sub_epi64(hi, mp), p);
  }
  NTT52 __m512i Reduce(__m512i a) const {
    return _mm512_maskz_min_epu64(0xFF, a, _mm512_sub_epi64(a, p2));
  }
};

NTT52 inline __m512i Load(const Limb* x) {
  return _mm512_loadu_si512(x);
}
NTT52 inline void Store(Limb* x, __m512i v) {
  _mm512_storeu_si512(x, v);
}

// v[0, size) = x[0, n) mod p (below 2p), then zeros: x = h 2^52 + l is l 2^52 2^-52 +
// h 2^104 2^-52.
NTT52 void Load52(const Modulus& mod, const Limb* x, std::size_t n, Limb* v, std::size_t size) {
  const Lanes52 lanes{mod};
  const Lazy52 lazy{mod};
  const Limb one = lazy.ToMont(1);    // 2^52 mod p
  const Limb two = lazy.ToMont(one);  // 2^104 mod p
  const __m512i mask = _mm512_set1_epi64(static_cast<long long>(kMask52));
  const __m512i k1 = _mm512_set1_epi64(static_cast<long long>(one));
  const __m512i k2 = _mm512_set1_epi64(static_cast<long long>(two));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m512i a = Load(x + i);
    __m512i l = _mm512_and_si512(a, mask), h = _mm512_maskz_srli_epi64(0xFF, a, 52);
    Store(v + i, lanes.Reduce(_mm512_add_epi64(lanes.Mul(l, k1), lanes.Mul(h, k2))));
  }
  for (; i < n; ++i) v[i] = lazy.Reduce(lazy.Mul(x[i] & kMask52, one) + lazy.Mul(x[i] >> 52, two));
  std::fill(v + n, v + size, Limb{0});
}

// Where the pairs of the levels of 4, 2 and 1 (index 0, 1, 2) sit in two registers a and b of
// eight values (b's lanes counted from 8): u and v gather the pairs' low and high values,
// a and b put them back.
struct Tail52 {
  __m512i u[3], v[3], a[3], b[3];
  NTT52 Tail52() {
    u[0] = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
    v[0] = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
    a[0] = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
    b[0] = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
    u[1] = _mm512_set_epi64(13, 12, 9, 8, 5, 4, 1, 0);
    v[1] = _mm512_set_epi64(15, 14, 11, 10, 7, 6, 3, 2);
    a[1] = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
    b[1] = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
    u[2] = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    v[2] = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
    a[2] = _mm512_set_epi64(11, 3, 10, 2, 9, 1, 8, 0);
    b[2] = _mm512_set_epi64(15, 7, 14, 6, 13, 5, 12, 4);
  }
};

// Forward and Inverse on the lanes: the same butterflies, the levels of fewer than eight values
// gathered into the registers.
NTT52 void Forward52(const Modulus& mod, Limb* x, std::size_t size, const Limb* roots) {
  const Lanes52 lanes{mod};
  std::size_t len = size / 2;
  for (; len >= 8; len /= 2)
    for (std::size_t i = 0; i < size; i += 2 * len) {
      Limb* lo = x + i;
      Limb* hi = lo + len;
      const Limb* w = roots + len;
      for (std::size_t j = 0; j < len; j += 8) {
        __m512i u = Load(lo + j), v = Load(hi + j);
        Store(lo + j, lanes.Reduce(_mm512_add_epi64(u, v)));
        Store(hi + j, lanes.Mul(_mm512_add_epi64(_mm512_sub_epi64(u, v), lanes.p2), Load(w + j)));
      }
    }
  // The levels of 4, 2 and 1 in the registers, sixteen values a step: the pairs of a level
  // gathered into u and v, and put back.
  const Tail52 tail;
  const __m512i w4 =
      _mm512_set_epi64(static_cast<long long>(roots[7]), static_cast<long long>(roots[6]),
                       static_cast<long long>(roots[5]), static_cast<long long>(roots[4]),
                       static_cast<long long>(roots[7]), static_cast<long long>(roots[6]),
                       static_cast<long long>(roots[5]), static_cast<long long>(roots[4]));
  const __m512i w2 =
      _mm512_set_epi64(static_cast<long long>(roots[3]), static_cast<long long>(roots[2]),
                       static_cast<long long>(roots[3]), static_cast<long long>(roots[2]),
                       static_cast<long long>(roots[3]), static_cast<long long>(roots[2]),
                       static_cast<long long>(roots[3]), static_cast<long long>(roots[2]));
  for (std::size_t i = 0; i < size; i += 16) {
    __m512i a = Load(x + i), b = Load(x + i + 8);
    for (int level = 0; level < 3; ++level) {
      __m512i u = _mm512_permutex2var_epi64(a, tail.u[level], b);
      __m512i v = _mm512_permutex2var_epi64(a, tail.v[level], b);
      __m512i lo = lanes.Reduce(_mm512_add_epi64(u, v));
      __m512i d = _mm512_add_epi64(_mm512_sub_epi64(u, v), lanes.p2);
      __m512i hi = level == 2 ? lanes.Reduce(d) : lanes.Mul(d, level == 0 ? w4 : w2);
      a = _mm512_permutex2var_epi64(lo, tail.a[level], hi);
      b = _mm512_permutex2var_epi64(lo, tail.b[level], hi);
    }
    Store(x + i, a);
    Store(x + i + 8, b);
  }
}

NTT52 void Inverse52(const Modulus& mod, Limb* x, std::size_t size, const Limb* roots) {
  const Lanes52 lanes{mod};
  // The levels of 1, 2 and 4 in the registers, as in Forward52; the root of j = 0 is 1, not
  // -w^len, so those lanes take -hi for v.
  const Tail52 tail;
  const __m512i w2 = _mm512_set1_epi64(static_cast<long long>(roots[3]));
  const __m512i w4 =
      _mm512_set_epi64(static_cast<long long>(roots[5]), static_cast<long long>(roots[6]),
                       static_cast<long long>(roots[7]), static_cast<long long>(roots[7]),
                       static_cast<long long>(roots[5]), static_cast<long long>(roots[6]),
                       static_cast<long long>(roots[7]), static_cast<long long>(roots[7]));
  for (std::size_t i = 0; i < size; i += 16) {
    __m512i a = Load(x + i), b = Load(x + i + 8);
    for (int level = 2; level >= 0; --level) {
      __m512i u = _mm512_permutex2var_epi64(a, tail.u[level], b);
      __m512i h = _mm512_permutex2var_epi64(a, tail.v[level], b);
      __m512i lo, hi;
      if (level == 2) {  // the first level: root 1 everywhere, inputs below 2p
        lo = _mm512_add_epi64(u, h);
        hi = _mm512_add_epi64(_mm512_sub_epi64(u, h), lanes.p2);
      } else {
        u = lanes.Reduce(u);
        __m512i v = lanes.Mul(h, level == 1 ? w2 : w4);
        v = _mm512_mask_sub_epi64(v, level == 1 ? 0x55 : 0x11, lanes.p2, lanes.Reduce(h));
        lo = _mm512_add_epi64(_mm512_sub_epi64(u, v), lanes.p2);
        hi = _mm512_add_epi64(u, v);
      }
      a = _mm512_permutex2var_epi64(lo, tail.a[level], hi);
      b = _mm512_permutex2var_epi64(lo, tail.b[level], hi);
    }
    Store(x + i, a);
    Store(x + i + 8, b);
  }
  std::size_t len = 8;
  const __m512i reverse = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  for (; len < size; len *= 2)
    for (std::size_t i = 0; i < size; i += 2 * len) {
      Limb* lo = x + i;
      Limb* hi = lo + len;
      for (std::size_t j = 0; j < len; j += 8) {
        // lanes t: w^(len - j - t), from roots[2 len - j - 7, 2 len - j]
        __m512i w = _mm512_maskz_permutexvar_epi64(0xFF, reverse, Load(roots + 2 * len - j - 7));
        __m512i u = lanes.Reduce(Load(lo + j));
        __m512i h = Load(hi + j);
        __m512i v = lanes.Mul(h, w);
        // j = 0 has the root 1, not -w^len: its v is -hi.
        if (j == 0) v = _mm512_mask_sub_epi64(v, 1, lanes.p2, lanes.Reduce(h));
        Store(lo + j, _mm512_add_epi64(_mm512_sub_epi64(u, v), lanes.p2));
        Store(hi + j, _mm512_add_epi64(u, v));
      }
    }
}

// r = r y scale, all in 52-bit Montgomery form.
NTT52 void Pointwise52(const Modulus& mod, Limb* r, const Limb* y, std::size_t size, Limb scale) {
  const Lanes52 lanes{mod};
  const __m512i s = _mm512_set1_epi64(static_cast<long long>(scale));
  for (std::size_t i = 0; i < size; i += 8)
    Store(r + i, lanes.Mul(lanes.Mul(Load(r + i), Load(y + i)), s));
}

NTT52 inline __m512i Constant52(const Modulus& m, Limb plain) {  // in Montgomery form
  return _mm512_set1_epi64(static_cast<long long>(Lazy52{m}.ToMont(plain)));
}
NTT52 inline __m512i Below(__m512i x, __m512i p) {  // x < 2p to x mod p
  return _mm512_maskz_min_epu64(0xFF, x, _mm512_sub_epi64(x, p));
}
NTT52 inline __m512i Minus(__m512i a, __m512i b, __m512i p) {  // a - b mod p, a, b < p
  __m512i d = _mm512_sub_epi64(a, b);
  return _mm512_mask_add_epi64(d, _mm512_cmplt_epu64_mask(a, b), d, p);
}

// Garner's digits of the first n coefficients (n a multiple of 8), in place: residues below
// 4p in, v0 < p0, v1 < p1, v2 < p2 out, where the coefficient is v0 + p0 v1 + p0 p1 v2.
NTT52 void Garner52(Limb* residues, std::size_t size, std::size_t n) {
  const Modulus& m0 = kModuli52[0];
  const Modulus& m1 = kModuli52[1];
  const Modulus& m2 = kModuli52[2];
  const Lanes52 l0{m0}, l1{m1}, l2{m2};
  const __m512i inv01 = Constant52(m1, PowPlain(m0.p % m1.p, m1.p - 2, m1.p));
  const __m512i p0mod2 = Constant52(m2, m0.p % m2.p);
  const __m512i inv012 =
      Constant52(m2, PowPlain(static_cast<Limb>(u128{m0.p} * m1.p % m2.p), m2.p - 2, m2.p));
  Limb* r0 = residues;
  Limb* r1 = r0 + size;
  Limb* r2 = r1 + size;
  for (std::size_t i = 0; i < n; i += 8) {
    __m512i v0 = Below(l0.Reduce(Load(r0 + i)), l0.p);
    __m512i a1 = Below(l1.Reduce(Load(r1 + i)), l1.p);
    __m512i a2 = Below(l2.Reduce(Load(r2 + i)), l2.p);
    __m512i v1 = Below(l1.Mul(Minus(a1, Below(v0, l1.p), l1.p), inv01), l1.p);
    __m512i t = Minus(a2, Below(v0, l2.p), l2.p);
    t = Minus(t, Below(l2.Mul(Below(v1, l2.p), p0mod2), l2.p), l2.p);
    __m512i v2 = Below(l2.Mul(t, inv012), l2.p);
    Store(r0 + i, v0);
    Store(r1 + i, v1);
    Store(r2 + i, v2);
  }
}

NTT52 void Transform52(const Modulus& mod, const Limb* x, std::size_t n, Limb* v, std::size_t size,
                       const Limb* roots) {
  Load52(mod, x, n, v, size);
  Forward52(mod, v, size, roots);
}

NTT52 void ProductInverse52(const Modulus& mod, Limb* r, const Limb* y, std::size_t size,
                            Limb scale, const Limb* roots) {
  Pointwise52(mod, r, y, size, scale);
  Inverse52(mod, r, size, roots);
}

// Out of the transform (size^-1) and of the two Montgomery factors (2^104).
Limb Scale52(const Modulus& mod, std::size_t size) {
  const Lazy52 lazy{mod};
  return lazy.Full(
      lazy.Mul(lazy.ToMont(PowPlain(size, mod.p - 2, mod.p)), lazy.ToMont(lazy.ToMont(1))));
}
#endif

// ---- The transform in doubles --------------------------------------------------------------

// Where the processor has fused multiply-add in 256-bit registers but not the 52-bit lanes, the
// transforms of the same sizes run four values a step over the same primes in doubles, which
// hold every number below 2^53 exactly. A value is a plain residue in [0, p). A product a b
// mod p is a b - q p with q = round(a b / p): the rounded product h, its rounding error
// a b - h exactly by a fused multiply-add, and h - q p, below p, exactly by another. The
// residues go to the reconstruction as plain numbers.
#if defined(__x86_64__)
#define MORVANE_NTTF64 1
#define NTTF64 __attribute__((target("avx2,fma")))

struct LanesF64 {
  NTTF64 explicit LanesF64(const Modulus& mod)
      : p(_mm256_set1_pd(static_cast<double>(mod.p))),
        pinv(_mm256_set1_pd(1.0 / static_cast<double>(mod.p))),
        zero(_mm256_setzero_pd()) {}
  __m256d p, pinv, zero;

  // x + p where x < 0: x in (-p, p) to [0, p).
  NTTF64 __m256d Up(__m256d x) const {
    return _mm256_add_pd(x, _mm256_and_pd(_mm256_cmp_pd(x, zero, _CMP_LT_OQ), p));
  }
  // a b mod p for a, b < p, or a below 2^52 and b = 1. |h / p - q| is at most 3/4 and the
  // rounding error of h at most 2^47 < p / 8, so the sum is in (-p, p).
  NTTF64 __m256d Mul(__m256d a, __m256d b) const {
    const __m256d h = _mm256_mul_pd(a, b);
    const __m256d l = _mm256_fmsub_pd(a, b, h);
    const __m256d q =
        _mm256_round_pd(_mm256_mul_pd(h, pinv), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    return Up(_mm256_add_pd(_mm256_fnmadd_pd(q, p, h), l));
  }
  NTTF64 __m256d Add(__m256d a, __m256d b) const {  // a, b < p
    return Up(_mm256_sub_pd(_mm256_add_pd(a, b), p));
  }
  NTTF64 __m256d Sub(__m256d a, __m256d b) const { return Up(_mm256_sub_pd(a, b)); }
};

NTTF64 inline __m256d LoadF64(const Limb* x) {
  return _mm256_loadu_pd(reinterpret_cast<const double*>(x));
}
NTTF64 inline void StoreF64(Limb* x, __m256d v) {
  _mm256_storeu_pd(reinterpret_cast<double*>(x), v);
}
// The numbers below 2^52 of four lanes as doubles, and back.
constexpr Limb kTwo52Bits = 0x4330000000000000ull;  // 2^52 as a double
NTTF64 inline __m256d ToDouble52(__m256i x) {
  const __m256d two52 = _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(kTwo52Bits)));
  return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(x, _mm256_castpd_si256(two52))), two52);
}
NTTF64 inline __m256i FromDouble52(__m256d x) {
  const __m256d two52 = _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(kTwo52Bits)));
  return _mm256_xor_si256(_mm256_castpd_si256(_mm256_add_pd(x, two52)), _mm256_castpd_si256(two52));
}

// table[len + j] = w^j as doubles, as GrowRootTable52 lays them out (one entry more).
void GrowRootTableF64(const Modulus& mod, Limbs& table, std::size_t size) {
  if (table.size() >= size + 1) return;
  std::size_t len = table.empty() ? 0 : table.size() - 1;
  table.resize(size + 1);
  const auto entry = [](Limb v) { return std::bit_cast<Limb>(static_cast<double>(v)); };
  const auto value = [](Limb e) { return static_cast<Limb>(std::bit_cast<double>(e)); };
  if (len < 2) {
    table[0] = 0;
    table[1] = entry(1);
    len = 2;
  }
  for (; len < size; len *= 2) {
    // x w 2^64 2^-64: the Montgomery product of the plain x by w in Montgomery form.
    const Limb w = mod.ToMont(PowPlain(mod.root, (mod.p - 1) / (2 * len), mod.p));
    for (std::size_t j = 0; j < len / 2; ++j) {
      const Limb x = value(table[len / 2 + j]);
      table[len + 2 * j] = entry(x);
      table[len + 2 * j + 1] = entry(mod.Mul(x, w));
    }
  }
  table[size] = table[1];
}

Limb ScaleF64(const Modulus& mod, std::size_t size) {
  return PowPlain(size, mod.p - 2, mod.p);
}

// The last two levels of Forward (lengths 2 and 1) on blocks of eight values, in place.
NTTF64 void ForwardTailF64(const LanesF64& lanes, Limb* x, std::size_t size, const Limb* roots) {
  const __m256d w2 =
      _mm256_setr_pd(std::bit_cast<double>(roots[2]), std::bit_cast<double>(roots[3]),
                     std::bit_cast<double>(roots[2]), std::bit_cast<double>(roots[3]));
  for (std::size_t i = 0; i < size; i += 8) {
    __m256d a = LoadF64(x + i), b = LoadF64(x + i + 4);
    __m256d u = _mm256_permute2f128_pd(a, b, 0x20), v = _mm256_permute2f128_pd(a, b, 0x31);
    __m256d lo = lanes.Add(u, v), hi = lanes.Mul(lanes.Sub(u, v), w2);
    a = _mm256_permute2f128_pd(lo, hi, 0x20), b = _mm256_permute2f128_pd(lo, hi, 0x31);
    u = _mm256_unpacklo_pd(a, b), v = _mm256_unpackhi_pd(a, b);
    lo = lanes.Add(u, v), hi = lanes.Sub(u, v);
    StoreF64(x + i, _mm256_unpacklo_pd(lo, hi));
    StoreF64(x + i + 4, _mm256_unpackhi_pd(lo, hi));
  }
}

// Forward and Inverse in doubles: values in [0, p) in and out; the levels of four and more
// values four at a time, the last two (first two) on blocks of eight in the registers.
NTTF64 void ForwardF64(const Modulus& mod, Limb* x, std::size_t size, const Limb* roots) {
  const LanesF64 lanes{mod};
  for (std::size_t len = size / 2; len >= 4; len /= 2)
    for (std::size_t i = 0; i < size; i += 2 * len) {
      Limb* lo = x + i;
      Limb* hi = lo + len;
      const Limb* w = roots + len;
      for (std::size_t j = 0; j < len; j += 4) {
        const __m256d u = LoadF64(lo + j), v = LoadF64(hi + j);
        StoreF64(lo + j, lanes.Add(u, v));
        StoreF64(hi + j, lanes.Mul(lanes.Sub(u, v), LoadF64(w + j)));
      }
    }
  ForwardTailF64(lanes, x, size, roots);
}

// Ends with the values as plain numbers below p in the limbs. The inverse of w^j is
// -w^(len - j) (w^len = -1), so the table of ForwardF64 serves read backwards: v = hi
// w^(len - j) and lo - v, lo + v; for j = 0, whose root is 1, the lane takes -1 instead.
NTTF64 void InverseF64(const Modulus& mod, Limb* x, std::size_t size, const Limb* roots) {
  const LanesF64 lanes{mod};
  const double minusOne = static_cast<double>(mod.p - 1);
  const __m256d w2 = _mm256_setr_pd(minusOne, std::bit_cast<double>(roots[3]), minusOne,
                                    std::bit_cast<double>(roots[3]));
  for (std::size_t i = 0; i < size; i += 8) {  // the levels of 1 and 2
    __m256d a = LoadF64(x + i), b = LoadF64(x + i + 4);
    __m256d u = _mm256_unpacklo_pd(a, b), h = _mm256_unpackhi_pd(a, b);
    __m256d lo = lanes.Add(u, h), hi = lanes.Sub(u, h);
    a = _mm256_unpacklo_pd(lo, hi), b = _mm256_unpackhi_pd(lo, hi);
    u = _mm256_permute2f128_pd(a, b, 0x20), h = _mm256_permute2f128_pd(a, b, 0x31);
    const __m256d v = lanes.Mul(h, w2);
    lo = lanes.Sub(u, v), hi = lanes.Add(u, v);
    StoreF64(x + i, _mm256_permute2f128_pd(lo, hi, 0x20));
    StoreF64(x + i + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
  }
  const __m256d minus = _mm256_set1_pd(minusOne);
  for (std::size_t len = 4; len < size; len *= 2)
    for (std::size_t i = 0; i < size; i += 2 * len) {
      Limb* lo = x + i;
      Limb* hi = lo + len;
      for (std::size_t j = 0; j < len; j += 4) {
        // lanes t: w^(len - j - t), from roots[2 len - j - 3, 2 len - j]
        __m256d w = _mm256_permute4x64_pd(LoadF64(roots + 2 * len - j - 3), 0x1B);
        if (j == 0) w = _mm256_blend_pd(w, minus, 1);
        const __m256d u = LoadF64(lo + j);
        const __m256d v = lanes.Mul(LoadF64(hi + j), w);
        StoreF64(lo + j, lanes.Sub(u, v));
        StoreF64(hi + j, lanes.Add(u, v));
      }
    }
  for (std::size_t i = 0; i < size; i += 4)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(x + i), FromDouble52(LoadF64(x + i)));
}

// x[0, 4) mod p: x = h 2^52 + l is l + h (2^52 mod p), high = 2^52 mod p.
NTTF64 inline __m256d ResiduesF64(const LanesF64& lanes, __m256d high, const Limb* x) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x));
  const __m256d l =
      ToDouble52(_mm256_and_si256(a, _mm256_set1_epi64x(static_cast<long long>(kMask52))));
  const __m256d h = ToDouble52(_mm256_srli_epi64(a, 52));
  return lanes.Add(lanes.Mul(l, _mm256_set1_pd(1.0)), lanes.Mul(h, high));
}

// v[0, size) = the transform of x[0, n) mod p, zeros above.
NTTF64 void TransformF64(const Modulus& mod, const Limb* x, std::size_t n, Limb* v,
                         std::size_t size, const Limb* roots) {
  const LanesF64 lanes{mod};
  const __m256d high = _mm256_set1_pd(static_cast<double>((Limb{1} << 52) % mod.p));
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) StoreF64(v + i, ResiduesF64(lanes, high, x + i));
  if (i < n) {
    Limb rest[4] = {0, 0, 0, 0};
    std::copy(x + i, x + n, rest);
    StoreF64(v + i, ResiduesF64(lanes, high, rest));
    i += 4;
  }
  std::fill(v + i, v + size, Limb{0});  // 0.0
  ForwardF64(mod, v, size, roots);
}

NTTF64 inline __m256d LoadPlain(const Limb* x) {  // four numbers below 2^52 as doubles
  return ToDouble52(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x)));
}
NTTF64 inline void StorePlain(Limb* x, __m256d v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(x), FromDouble52(v));
}

// Garner's digits of the first n coefficients (n a multiple of 4), in place, as Garner52:
// residues below p in, v0 < p0, v1 < p1, v2 < p2 out, the coefficient v0 + p0 v1 + p0 p1 v2.
NTTF64 void GarnerF64(Limb* residues, std::size_t size, std::size_t n) {
  const Modulus& m0 = kModuli52[0];
  const Modulus& m1 = kModuli52[1];
  const Modulus& m2 = kModuli52[2];
  const LanesF64 l1{m1}, l2{m2};
  const __m256d inv01 = _mm256_set1_pd(static_cast<double>(PowPlain(m0.p % m1.p, m1.p - 2, m1.p)));
  const __m256d p0mod2 = _mm256_set1_pd(static_cast<double>(m0.p % m2.p));
  const __m256d inv012 = _mm256_set1_pd(
      static_cast<double>(PowPlain(static_cast<Limb>(u128{m0.p} * m1.p % m2.p), m2.p - 2, m2.p)));
  Limb* r0 = residues;
  Limb* r1 = r0 + size;
  Limb* r2 = r1 + size;
  for (std::size_t i = 0; i < n; i += 4) {
    const __m256d v0 = LoadPlain(r0 + i);  // p0 < 2 p1 and p1 < 2 p2: one subtraction reduces
    const __m256d v1 = l1.Mul(l1.Sub(LoadPlain(r1 + i), l1.Up(_mm256_sub_pd(v0, l1.p))), inv01);
    __m256d t = l2.Sub(LoadPlain(r2 + i), l2.Up(_mm256_sub_pd(v0, l2.p)));
    t = l2.Sub(t, l2.Mul(l2.Up(_mm256_sub_pd(v1, l2.p)), p0mod2));
    StorePlain(r1 + i, v1);
    StorePlain(r2 + i, l2.Mul(t, inv012));
  }
}

// r = the inverse transform of r y scale.
NTTF64 void ProductInverseF64(const Modulus& mod, Limb* r, const Limb* y, std::size_t size,
                              Limb scale, const Limb* roots) {
  const LanesF64 lanes{mod};
  const __m256d s = _mm256_set1_pd(static_cast<double>(scale));
  for (std::size_t i = 0; i < size; i += 4)
    StoreF64(r + i, lanes.Mul(lanes.Mul(LoadF64(r + i), LoadF64(y + i)), s));
  InverseF64(mod, r, size, roots);
}
#endif

using dispatch::Path;
constexpr dispatch::Entry<LaneKernels> kTransformEntries[] = {
    {Path::Portable, LaneKernels{}},
#if defined(MORVANE_NTTF64)
    {Path::Fma,
     LaneKernels{TransformF64, ProductInverseF64, GarnerF64, GrowRootTableF64, ScaleF64}},
#endif
#if defined(MORVANE_NTT52)
    {Path::Ifma, LaneKernels{Transform52, ProductInverse52, Garner52, GrowRootTable52, Scale52}},
#endif
};
constinit dispatch::Table kTransformKernels(kTransformEntries);

}  // namespace

dispatch::Choice& TransformKernels() {
  return kTransformKernels;
}

void MulSchoolbook(Radix radix, const Limb* a, std::size_t na, const Limb* b, std::size_t nb,
                   Limb* out) {
  if (radix == Radix::kBinary)
    SchoolBinary(a, na, b, nb, out);
  else
    SchoolDecimal(a, na, b, nb, out);
}

void MulKaratsuba(Radix radix, const Limb* a, std::size_t na, const Limb* b, std::size_t nb,
                  Limb* out) {
  KaratsubaAny(radix, a, na, b, nb, out);
}

namespace {

// Spare buffers of transforms, kept for the next ones: fresh memory costs page faults and
// zeroing each time. A request larger than every spare frees the spares first, so what the
// pool keeps never adds to the peak.
class BufferPool {
 public:
  struct Buffer {
    std::unique_ptr<Limb[]> data;
    std::size_t capacity = 0;
  };

  Buffer Take(std::size_t n) {
    std::size_t best = spare_.size();
    for (std::size_t i = 0; i < spare_.size(); ++i)
      if (spare_[i].capacity >= n &&
          (best == spare_.size() || spare_[i].capacity < spare_[best].capacity))
        best = i;
    if (best == spare_.size()) {
      spare_.clear();
      return Buffer{std::unique_ptr<Limb[]>(new Limb[n]), n};  // not zeroed: all written first
    }
    Buffer b = std::move(spare_[best]);
    spare_.erase(spare_.begin() + static_cast<std::ptrdiff_t>(best));
    return b;
  }
  void Give(Buffer b) {
    if (b.data) spare_.push_back(std::move(b));
  }

 private:
  std::vector<Buffer> spare_;
};

// The transforms of a number under the three primes, at one size. The limbs go in as they
// are, which the transform reads as the Montgomery forms of limb 2^-64; Multiply takes the
// factor 2^128 back out.
class Transformed {
 public:
  Transformed() = default;
  Transformed(BufferPool& pool, std::size_t size)
      : pool_(&pool), size_(size), buffer_(pool.Take(3 * size)) {}
  Transformed(Transformed&& other) noexcept { *this = std::move(other); }
  Transformed& operator=(Transformed&& other) noexcept {
    if (this != &other) {
      Release();
      pool_ = other.pool_;
      size_ = other.size_;
      buffer_ = std::move(other.buffer_);
      other.size_ = 0;
    }
    return *this;
  }
  ~Transformed() { Release(); }

  std::size_t size() const { return size_; }
  Limb* values(int prime) { return buffer_.data.get() + prime * size_; }  // size values a prime
  const Limb* values(int prime) const { return buffer_.data.get() + prime * size_; }
  void Release() {
    if (pool_ && buffer_.data) pool_->Give(std::move(buffer_));
    buffer_ = BufferPool::Buffer();
    size_ = 0;
  }

 private:
  BufferPool* pool_ = nullptr;
  std::size_t size_ = 0;
  BufferPool::Buffer buffer_;
};

// Transforms and multiplies; keeps its tables of roots of unity for the sizes it has met.
class Ntt {
 public:
  static std::size_t SizeFor(std::size_t limbs) {
    std::size_t size = 2;
    while (size < limbs) size *= 2;
    return size;
  }

  Transformed Transform(const Limb* x, std::size_t n, std::size_t size) {
    Transformed s(pool_, size);
    if (Lanes(size)) {
      for (int k = 0; k < 3; ++k)
        lanes_.forward(kModuli52[k], x, n, s.values(k), size, Roots52(k, size));
      return s;
    }
    for (int k = 0; k < 3; ++k) {
      const Modulus& mod = kModuli[k];
      const Limb p2 = 2 * mod.p;
      Limb* v = s.values(k);
      for (std::size_t i = 0; i < n; ++i) {
        Limb y = x[i] >= p2 ? x[i] - p2 : x[i];  // x < 2^64 < 6p
        v[i] = y >= p2 ? y - p2 : y;
      }
      std::fill(v + n, v + size, Limb{0});
      Forward(mod, v, size, Roots(k, size));
    }
    return s;
  }

  // out[0, n) = the product of the numbers of the transforms a and b, when it has at most
  // n <= size limbs. Works in the values of a, which it leaves spent; b may be a.
  void Multiply(Radix radix, Transformed& a, const Transformed& b, std::size_t n, Limb* out) {
    const std::size_t size = a.size();
    if (Lanes(size)) {
      static const Garner garner52 = MakeGarner(kModuli52);
      for (int k = 0; k < 3; ++k) {
        const Modulus& mod = kModuli52[k];
        lanes_.inverse(mod, a.values(k), b.values(k), size, lanes_.scale(mod, size),
                       Roots52(k, size));
      }
      const std::size_t digits = n / 8 * 8;
      lanes_.garner(a.values(0), size, digits);
      Reconstruct(radix, kModuli52, garner52, a.values(0), size, n, out, digits);
      a.Release();
      return;
    }
    static const Garner garner = MakeGarner(kModuli);
    for (int k = 0; k < 3; ++k) {
      const Modulus& mod = kModuli[k];
      const Lazy lazy{mod};
      Limb* r = a.values(k);
      const Limb* y = b.values(k);
      // Out of the transform (size^-1) and of the Montgomery forms of the inputs (2^128), in
      // the same sweep as the products; the inverse transform is linear.
      const Limb scale = static_cast<Limb>(u128{PowPlain(size, mod.p - 2, mod.p)} * mod.r2 % mod.p);
      for (std::size_t i = 0; i < size; ++i) r[i] = lazy.Mul(lazy.Mul(r[i], y[i]), scale);
      Inverse(mod, r, size, Roots(k, size));
    }
    Reconstruct(radix, kModuli, garner, a.values(0), size, n, out);
    a.Release();
  }

  // out[0, na + nb) = a * b. A product that would only just spill over a size is made as two
  // at half that size, the longer factor cut in two: five transforms of half the size cost
  // less time than three of the whole, and half the memory.
  void Product(Radix radix, const Limb* a, std::size_t na, const Limb* b, std::size_t nb,
               Limb* out) {
    if (na < nb) std::swap(a, b), std::swap(na, nb);
    const std::size_t n = na + nb;
    const std::size_t size = SizeFor(n);
    if (a != b && size >= 4 && na + 2 * nb <= size) {
      const std::size_t half = size / 2;
      const std::size_t cut = half - nb;  // a = a1 B^cut + a0, both pieces fit with b
      Transformed sb = Transform(b, nb, half);
      Transformed piece = Transform(a, cut, half);
      Multiply(radix, piece, sb, cut + nb, out);
      std::fill(out + cut + nb, out + n, Limb{0});
      Limbs high(na - cut + nb);
      piece = Transform(a + cut, na - cut, half);
      Multiply(radix, piece, sb, high.size(), high.data());
      AddInPlace(radix, out + cut, n - cut, high.data(), high.size());
      return;
    }
    Transformed sa = Transform(a, na, size);
    if (a == b && na == nb) {
      Multiply(radix, sa, sa, n, out);
    } else {
      Transformed sb = Transform(b, nb, size);
      Multiply(radix, sa, sb, n, out);
    }
  }

 private:
  const Limb* Roots(int k, std::size_t size) {
    GrowRootTable(kModuli[k], roots_[k], size);
    return roots_[k].data();
  }
  const Limb* Roots52(int k, std::size_t size) {
    lanes_.grow(kModuli52[k], roots52_[k], size);
    return roots52_[k].data();
  }
  // Whether a transform of this size runs on the lanes; the kernels are chosen once for the
  // life of the object, so that both factors of a product and the product agree.
  bool Lanes(std::size_t size) const {
    return lanes_.forward != nullptr && size >= kMinSize52 && size <= kMaxSize52;
  }

  // Each coefficient from its three residues, and the carries through the limbs.
  // The first `digits` coefficients may hold their digits v0, v1, v2 already (Garner52).
  static void Reconstruct(Radix radix, const std::array<Modulus, 3>& moduli, const Garner& garner,
                          const Limb* residues, std::size_t size, std::size_t n, Limb* out,
                          std::size_t digits = 0) {
    const Modulus& m1 = moduli[1];
    const Modulus& m2 = moduli[2];
    const Limb p0 = moduli[0].p;
    const Limb* r0 = residues;
    const Limb* r1 = r0 + size;
    const Limb* r2 = r1 + size;
    Limb acc[3] = {0, 0, 0};                  // the carry into the next limb
    const auto reduce = [](Limb v, Limb p) {  // v < 4p to v mod p
      v = v >= 2 * p ? v - 2 * p : v;
      return v >= p ? v - p : v;
    };
    for (std::size_t i = 0; i < n; ++i) {
      // x = v0 + p0 v1 + p0 p1 v2, below 2^186. The residues come in below 4p.
      Limb v0, v1, v2;
      if (i < digits) {
        v0 = r0[i], v1 = r1[i], v2 = r2[i];
      } else {
        v0 = reduce(r0[i], p0);
        Limb v0m1 = v0 >= m1.p ? v0 - m1.p : v0;
        v1 = m1.Mul(m1.Sub(reduce(r1[i], m1.p), v0m1), garner.inv01);
        Limb v0m2 = v0 >= m2.p ? v0 - m2.p : v0;
        Limb v1m2 = v1 >= m2.p ? v1 - m2.p : v1;
        Limb t = m2.Sub(m2.Sub(reduce(r2[i], m2.p), v0m2), m2.Mul(v1m2, garner.p0mod2));
        v2 = m2.Mul(t, garner.inv012);
      }
      u128 low = u128{p0} * v1 + v0;
      u128 x0 = u128{static_cast<Limb>(garner.p01)} * v2;
      u128 x1 = u128{static_cast<Limb>(garner.p01 >> 64)} * v2;
      // acc += low + x0 + (x1 << 64)
      u128 s = u128{acc[0]} + static_cast<Limb>(low) + static_cast<Limb>(x0);
      acc[0] = static_cast<Limb>(s);
      s = (s >> 64) + acc[1] + static_cast<Limb>(low >> 64) + static_cast<Limb>(x0 >> 64) +
          static_cast<Limb>(x1);
      acc[1] = static_cast<Limb>(s);
      acc[2] += static_cast<Limb>(s >> 64) + static_cast<Limb>(x1 >> 64);
      if (radix == Radix::kBinary) {
        out[i] = acc[0];
        acc[0] = acc[1];
        acc[1] = acc[2];
        acc[2] = 0;
      } else {
        out[i] = DivChunk3(acc);
      }
    }
  }

  const LaneKernels lanes_ = kTransformKernels.Active();
  Limbs roots_[3];    // of kModuli
  Limbs roots52_[3];  // of kModuli52
  BufferPool pool_;
};

}  // namespace

void MulNtt(Radix radix, const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out) {
  Ntt ntt;
  ntt.Product(radix, a, na, b, nb, out);
}

void Mul(Radix radix, const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out) {
  std::size_t small = std::min(na, nb);
  if (small < KaratsubaThreshold(radix))
    MulSchoolbook(radix, a, na, b, nb, out);
  else if (small < NttThreshold(radix))
    KaratsubaAny(radix, a, na, b, nb, out);
  else
    MulNtt(radix, a, na, b, nb, out);
}

Limbs Mul(Radix radix, const Limbs& a, const Limbs& b) {
  if (a.empty() || b.empty()) return {};
  Limbs out(a.size() + b.size());
  Mul(radix, a.data(), a.size(), b.data(), b.size(), out.data());
  Trim(out);
  return out;
}

// ---- Decimal to binary ---------------------------------------------------------------------

namespace {

Limb ReadChunk(const char* p, std::size_t n) {
  Limb v = 0;
  for (std::size_t i = 0; i < n; ++i) v = v * 10 + static_cast<unsigned>(p[i] - '0');
  return v;
}

// The digits as chunks of 19, least significant first; leading zeros are skipped.
Limbs ReadChunks(std::string_view digits) {
  std::size_t start = digits.find_first_not_of('0');
  if (start == std::string_view::npos) return {};
  const char* p = digits.data() + start;
  std::size_t n = digits.size() - start;
  Limbs chunks((n + kChunkDigits - 1) / kChunkDigits);
  std::size_t c = 0;
  for (std::size_t end = n; end > 0; ++c) {
    std::size_t len = std::min<std::size_t>(end, kChunkDigits);
    chunks[c] = ReadChunk(p + end - len, len);
    end -= len;
  }
  return chunks;
}

// Several multiplications by 10^19 run in one sweep over the limbs: stage s works on what
// stage s - 1 just produced for the same limb, so the stages' carry chains overlap instead of
// running one after the other.
constexpr unsigned kStages = 4;

// limbs = limbs * 10^(19 * stages) + the chunks, most significant chunk first.
template <unsigned Stages>
void MulAddChunks(Limbs& limbs, const Limb* chunks) {
  Limb carry[Stages];
  for (unsigned s = 0; s < Stages; ++s) carry[s] = chunks[s];
  std::size_t n = limbs.size();
  limbs.resize(n + Stages, 0);
  for (std::size_t i = 0; i < n + Stages; ++i) {
    Limb x = limbs[i];
    for (unsigned s = 0; s < Stages; ++s) {
      u128 t = u128{x} * kChunk + carry[s];
      x = static_cast<Limb>(t);
      carry[s] = static_cast<Limb>(t >> 64);
    }
    limbs[i] = x;
  }
  Trim(limbs);
}

// chunks[0, n), least significant first, to binary limbs.
Limbs ChunksToBinarySchoolbook(const Limb* chunks, std::size_t n) {
  while (n > 0 && chunks[n - 1] == 0) --n;
  Limbs limbs;
  if (n == 0) return limbs;
  limbs.reserve(n + kStages + 1);
  limbs.push_back(chunks[n - 1]);
  std::size_t i = n - 1;  // chunks left
  Limb staged[kStages];
  for (; i >= kStages; i -= kStages) {
    for (unsigned s = 0; s < kStages; ++s) staged[s] = chunks[i - 1 - s];
    MulAddChunks<kStages>(limbs, staged);
  }
  for (; i > 0; --i) MulAddChunks<1>(limbs, &chunks[i - 1]);
  return limbs;
}

// ---- Binary to decimal ---------------------------------------------------------------------

// Binary limbs[0, n) to chunks of 19 digits, least significant first, trimmed.
Limbs BinaryToChunksSchoolbook(const Limb* limbs, std::size_t n) {
  Limbs rest(limbs, limbs + TrimmedSize(limbs, n));
  Limbs chunks;
  chunks.reserve(rest.size() * 64 / 63 + kStages + 1);
  // Several divisions by 10^19 in one sweep, as in MulAddChunks.
  while (!rest.empty()) {
    Limb rem[kStages] = {};
    for (std::size_t i = rest.size(); i-- > 0;) {
      Limb q = rest[i];
      for (unsigned s = 0; s < kStages; ++s) q = DivChunk(rem[s], q, rem[s]);
      rest[i] = q;
    }
    for (unsigned s = 0; s < kStages; ++s) chunks.push_back(rem[s]);
    Trim(rest);
  }
  Trim(chunks);
  return chunks;
}

// ---- Both ways -----------------------------------------------------------------------------

// A power of the input radix in the output radix, as limbs * (output radix)^shift: its zero
// limbs at the bottom are left out of the products. In binary, 10^k = 5^k 2^k ends in k / 64
// zero limbs, almost a third of its length.
struct Power {
  Limbs limbs;
  std::size_t shift = 0;

  void DropLowZeros() {
    std::size_t z = 0;
    while (z < limbs.size() && limbs[z] == 0) ++z;
    limbs.erase(limbs.begin(), limbs.begin() + static_cast<std::ptrdiff_t>(z));
    shift += z;
  }
};

// Rewrites digits[0, n) of the input radix (least significant first) in the output radix.
// The digits are cut into blocks of `block` (schoolbook); then, level by level, each pair of
// neighbours becomes high * power + low, where power = input radix^(block 2^level) written in
// the output radix, squared from level to level. One level's products all share one power, so
// its transform is made once a level, and serves the squaring too.
// The digits may be held by *spent, which is freed once the blocks are converted.
template <typename Schoolbook>
Limbs Rewrite(Radix out, const Limb* digits, std::size_t n, std::size_t block,
              Schoolbook schoolbook, Limbs* spent = nullptr) {
  n = TrimmedSize(digits, n);
  if (n <= block) return schoolbook(digits, n);
  std::vector<Limbs> parts;
  parts.reserve((n + block - 1) / block);
  for (std::size_t i = 0; i < n; i += block)
    parts.push_back(schoolbook(digits + i, std::min(block, n - i)));
  if (spent) Limbs().swap(*spent);
  Power power;
  {
    Limbs one(block + 1, 0);
    one[block] = 1;
    power.limbs = schoolbook(one.data(), one.size());
    power.DropLowZeros();
  }
  Ntt ntt;
  while (parts.size() > 1) {
    Transformed cached;  // of power, at the size most products of the level need
    std::vector<Limbs> next;
    next.reserve((parts.size() + 1) / 2);
    const Limbs& pw = power.limbs;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
      Limbs& low = parts[i];
      Limbs& high = parts[i + 1];
      Limbs sum;
      if (!high.empty()) {
        const std::size_t np = pw.size() + high.size();
        sum.resize(std::max(power.shift + np, low.size()) + 1, 0);
        Limb* at = sum.data() + power.shift;
        const std::size_t size = Ntt::SizeFor(np);
        if (std::min(high.size(), pw.size()) < NttThreshold(out)) {
          Mul(out, high.data(), high.size(), pw.data(), pw.size(), at);
        } else if (cached.size() != size && (cached.size() != 0 || i + 3 >= parts.size())) {
          // The last product of the level, at a size of its own: nothing to share.
          ntt.Product(out, high.data(), high.size(), pw.data(), pw.size(), at);
        } else {
          if (cached.size() != size) cached = ntt.Transform(pw.data(), pw.size(), size);
          Transformed sh = ntt.Transform(high.data(), high.size(), size);
          ntt.Multiply(out, sh, cached, np, at);
        }
      } else {
        sum.resize(low.size() + 1, 0);
      }
      if (!low.empty()) AddInPlace(out, sum.data(), sum.size(), low.data(), low.size());
      Trim(sum);
      next.push_back(std::move(sum));
      Limbs().swap(low);
      Limbs().swap(high);
    }
    if (parts.size() % 2) next.push_back(std::move(parts.back()));
    parts = std::move(next);
    if (parts.size() > 1) {
      const std::size_t np = 2 * pw.size();
      Limbs square(np);
      if (pw.size() < NttThreshold(out)) {
        Mul(out, pw.data(), pw.size(), pw.data(), pw.size(), square.data());
      } else {
        const std::size_t size = Ntt::SizeFor(np);
        if (cached.size() != size) cached = ntt.Transform(pw.data(), pw.size(), size);
        ntt.Multiply(out, cached, cached, np, square.data());
      }
      Trim(square);
      power.limbs = std::move(square);
      power.shift *= 2;
      power.DropLowZeros();
    }
  }
  return std::move(parts.front());
}

// Blocks whose products at every level fit a transform of a power-of-two size with little to
// spare. Decimal to binary: a high part of 38 2^l chunks of 19 digits makes 37.48 2^l limbs,
// and the power 10^(722 2^l) without its zero limbs (5^(722 2^l)) 26.19 2^l limbs: 63.67 2^l
// of 64 2^l. Binary to decimal: 63 2^l limbs make 63.88 2^l chunks, and so does the power.
constexpr std::size_t kChunkBlock = 38;
constexpr std::size_t kLimbBlock = 63;

std::string WriteChunks(const Limbs& chunks) {
  if (chunks.empty()) return "0";
  char top[20];
  std::size_t topLen = 0;
  for (Limb v = chunks.back(); v != 0; v /= 10) top[topLen++] = static_cast<char>('0' + v % 10);
  std::string out(topLen + kChunkDigits * (chunks.size() - 1), '0');
  char* w = out.data();
  for (std::size_t i = topLen; i-- > 0;) *w++ = top[i];
  for (std::size_t c = chunks.size() - 1; c-- > 0;) {
    Limb v = chunks[c];
    for (std::size_t i = kChunkDigits; i-- > 0;) {
      w[i] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    w += kChunkDigits;
  }
  return out;
}

// After a long conversion, hands the memory its steps freed back to the system before the
// caller allocates the result: the allocator keeps freed blocks of the heap resident, and a
// result written beside them would count twice towards the peak.
void ReturnFreedMemory(std::size_t limbs) {
#if defined(__GLIBC__)
  if (limbs >= (std::size_t{1} << 16)) malloc_trim(0);
#else
  (void)limbs;
#endif
}

}  // namespace

Limbs DecimalToLimbs(std::string_view digits) {
  Limbs chunks = ReadChunks(digits);
  Limbs limbs = Rewrite(Radix::kBinary, chunks.data(), chunks.size(), kChunkBlock,
                        ChunksToBinarySchoolbook, &chunks);
  ReturnFreedMemory(limbs.size());
  return limbs;
}

Limbs DecimalToLimbsSchoolbook(std::string_view digits) {
  Limbs chunks = ReadChunks(digits);
  return ChunksToBinarySchoolbook(chunks.data(), chunks.size());
}

std::string LimbsToDecimal(const Limbs& limbs) {
  Limbs chunks =
      Rewrite(Radix::kDecimal, limbs.data(), limbs.size(), kLimbBlock, BinaryToChunksSchoolbook);
  ReturnFreedMemory(chunks.size());
  return WriteChunks(chunks);
}

std::string LimbsToDecimal(Limbs&& limbs) {
  Limbs own = std::move(limbs);
  Limbs chunks =
      Rewrite(Radix::kDecimal, own.data(), own.size(), kLimbBlock, BinaryToChunksSchoolbook, &own);
  ReturnFreedMemory(chunks.size());
  return WriteChunks(chunks);
}

std::string LimbsToDecimalSchoolbook(const Limbs& limbs) {
  return WriteChunks(BinaryToChunksSchoolbook(limbs.data(), limbs.size()));
}

}  // namespace morvane::bignat

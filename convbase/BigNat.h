// Whole-number arithmetic behind the number-base conversions: little-endian arrays of 64-bit
// limbs in one of two radixes, 2^64 (binary) or 10^19 (decimal chunks of 19 digits).
//
// Internal to convbase: the public entry points are DecimalToBase and BaseToDecimal in
// ConvBaseX.h. The schoolbook routines stay as the base case of the fast ones and as their
// reference in the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::bignat {

using Limb = std::uint64_t;
using Limbs = std::vector<Limb>;

enum class Radix { kBinary, kDecimal };  // 2^64 or 10^19 a limb

constexpr Limb kChunk = 10000000000000000000ull;  // 10^19
constexpr unsigned kChunkDigits = 19;

// Sizes (in limbs of the smaller factor) from which the faster method takes over.
// Decimal limbs make the schoolbook cheaper (one reduction a column) and every addition dearer.
constexpr std::size_t KaratsubaThreshold(Radix radix) {
  return radix == Radix::kBinary ? 48 : 160;
}
constexpr std::size_t NttThreshold(Radix radix) {
  return radix == Radix::kBinary ? 400 : 320;
}

// out[0, na + nb) = a * b. The factors must not overlap out; na, nb >= 1. Every limb of a
// decimal factor must be below 10^19.
void Mul(Radix radix, const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out);
Limbs Mul(Radix radix, const Limbs& a, const Limbs& b);  // trimmed; empty means zero

// The methods on their own, whatever the size, for the tests and the benchmarks.
void MulSchoolbook(Radix radix, const Limb* a, std::size_t na, const Limb* b, std::size_t nb,
                   Limb* out);
void MulKaratsuba(Radix radix, const Limb* a, std::size_t na, const Limb* b, std::size_t nb,
                  Limb* out);
void MulNtt(Radix radix, const Limb* a, std::size_t na, const Limb* b, std::size_t nb, Limb* out);

// Whether this processor runs the transforms on 52-bit lanes (AVX-512 IFMA), eight values a
// step, for the sizes they serve (64 to 2^22 values); false lets only the 64-bit path run
// from the next conversion or product on, true (the default) lets the lanes run where they
// can. Both give the same limbs; for the tests and the benchmarks.
bool HasLaneTransforms();
void AllowLaneTransforms(bool allow);

// Decimal digits (only '0' to '9', leading zeros allowed) to binary limbs, trimmed.
Limbs DecimalToLimbs(std::string_view digits);
Limbs DecimalToLimbsSchoolbook(std::string_view digits);

// Binary limbs to plain decimal digits without leading zeros, "0" for zero.
std::string LimbsToDecimal(const Limbs& limbs);
std::string LimbsToDecimal(Limbs&& limbs);  // frees the limbs as soon as they are read
std::string LimbsToDecimalSchoolbook(const Limbs& limbs);

}  // namespace morvane::bignat

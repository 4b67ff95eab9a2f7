/*
 * Generates the benchmark inputs and keeps them for the life of the process. A request names a
 * kind and a size; the first one for a pair picks a generator and stores its string, and later
 * ones get the same string back. Seeds depend on the kind alone, so runs on different machines
 * measure the same data. Some kinds round the size down to whole groups, so callers should count
 * the bytes of the string they receive.
 */
#include "bench/inputs.h"

#include <map>
#include <random>
#include <string_view>
#include <utility>

#include "convbase/ConvBaseX.h"

namespace morvane::bench {
namespace {

// The alphabet must not be empty, since its size is the divisor. The standard fixes the output of
// mt19937_64 but not that of its distributions, so taking the remainder keeps the text the same
// with every library.
std::string RandomOver(std::string_view alphabet, std::size_t size, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::string out(size, '\0');
  for (auto& c : out) c = alphabet[rng() % alphabet.size()];
  return out;
}

std::string RandomBytes(std::size_t size, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::string out(size, '\0');
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t r = rng();
    for (int k = 0; k < 8; ++k) out[i + k] = static_cast<char>(r >> (8 * k));
  }
  // One more draw supplies the last zero to seven bytes, low byte first as above: a size of 13
  // takes 8 from the loop and 5 here.
  for (std::uint64_t r = rng(); i < size; ++i, r >>= 8) out[i] = static_cast<char>(r);
  return out;
}

// Words of 1 to 9 letters, now and then a digit group or punctuation, separated by spaces and
// an occasional line break.
std::string RandomText(std::size_t size, std::uint64_t seed) {
  static constexpr std::string_view kLetters = "etaoinshrdlucmfwypvbgkjqxzETAOINSHRDLU";
  static constexpr std::string_view kPunct = ".,;:!?-'()\"";
  std::mt19937_64 rng(seed);
  std::string out;
  // The last round starts at size - 1 at the latest and adds at most 14 characters (nine letters,
  // the digit group, a space), so the string never has to grow.
  out.reserve(size + 16);
  while (out.size() < size) {
    std::uint64_t r = rng();
    int len = 1 + static_cast<int>(r % 9);
    r >>= 4;
    for (int k = 0; k < len; ++k, r >>= 5) out += kLetters[(r & 31) % kLetters.size()];
    std::uint64_t s = rng() % 64;
    if (s < 4) out += kPunct[s % kPunct.size()];
    if (s == 5) out += "1999";
    out += s == 7 ? "\r\n" : " ";
  }
  out.resize(size);
  return out;
}

// Covers codes below 0x10000 only, as there is no four-byte form. U+AC00 becomes EA B0 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Two Hangul syllables of three in the common range, one in three an ASCII letter or space.
std::string RandomUtf8(std::size_t size, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::string out;
  out.reserve(size + 3);
  // Goes on only while the longest character, three bytes, still fits, so none is cut; the one or
  // two bytes that may remain are filled with 'a'.
  while (out.size() + 3 <= size) {
    std::uint64_t r = rng();
    if (r % 3 == 0)
      out += (r >> 8) % 5 == 0 ? ' ' : static_cast<char>('a' + (r >> 16) % 26);
    else
      AppendUtf8(out, static_cast<char32_t>(0xAC00 + (r >> 8) % 11172));
  }
  while (out.size() < size) out += 'a';
  return out;
}

// Code page 949: lead bytes 0xB0 to 0xC8 with trail bytes 0xA1 to 0xFE are the common Hangul
// syllables; ASCII in between.
std::string RandomAnsi(std::size_t size, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::string out;
  out.reserve(size + 2);
  while (out.size() + 2 <= size) {
    std::uint64_t r = rng();
    if (r % 3 == 0) {
      out += (r >> 8) % 5 == 0 ? ' ' : static_cast<char>('a' + (r >> 16) % 26);
    } else {
      out += static_cast<char>(0xB0 + (r >> 8) % 25);
      out += static_cast<char>(0xA1 + (r >> 16) % 94);
    }
  }
  while (out.size() < size) out += 'a';
  return out;
}

std::string Make(Kind kind, std::size_t size) {
  // The kind goes into the top byte, which the constant leaves at zero, so each kind gets its own
  // seed.
  const std::uint64_t seed = 0x6D6F7276616E65ull ^ (static_cast<std::uint64_t>(kind) << 56);
  switch (kind) {
    case Kind::Bytes:
      return RandomBytes(size, seed);
    case Kind::Text:
      return RandomText(size, seed);
    case Kind::Mime: {
      std::string out = MimeEncode(RandomBytes(size / 4 * 3, seed));
      out.resize(size / 4 * 4);
      return out;
    }
    case Kind::Xx:
      return RandomOver(XxAlphabet, size, seed);
    case Kind::BitStream:
      return RandomOver(BitStreamAlphabet.substr(0, 64), size, seed);
    case Kind::Hex:
      // An even length keeps the digits in whole pairs: 7 becomes 6.
      return RandomOver("0123456789ABCDEFabcdef", size / 2 * 2, seed);
    case Kind::Decimal:
      return RandomOver("0123456789", size, seed);
    case Kind::Binary:
      return RandomOver("01", size, seed);
    case Kind::Octal:
      return RandomOver("01234567", size, seed);
    case Kind::Hexa:
      return RandomOver(Digits16, size, seed);
    case Kind::Codes64:
      return RandomOver(Digits64, size / 2 * 2, seed);
    case Kind::Spaced: {
      std::string out = RandomOver(Digits64, size, seed);
      // Blanks at 4, 9, 14 and so on leave groups of four digits.
      for (std::size_t i = 4; i < size; i += 5) out[i] = ' ';
      return out;
    }
    case Kind::Url: {
      std::string out = UrlEncode(RandomText(size, seed) + RandomBytes(size / 4, seed + 1));
      out.resize(size);
      return out;
    }
    case Kind::Ansi:
      return RandomAnsi(size, seed);
    case Kind::Utf8:
      return RandomUtf8(size, seed);
  }
  return {};
}

}  // namespace

// The reference stays valid because map nodes do not move and entries are never erased. The map
// has no lock, so calls must not overlap.
const std::string& Input(Kind kind, std::size_t size) {
  static std::map<std::pair<Kind, std::size_t>, std::string> cache;
  auto [it, added] = cache.try_emplace({kind, size});
  if (added) it->second = Make(kind, size);
  return it->second;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(SmallSize)->Arg(LargeSize)->Unit(benchmark::kMicrosecond);
}

// Stops at SmallSize: the number benchmarks never run at LargeSize.
void NumberSizes(benchmark::internal::Benchmark* b) {
  b->Arg(4 << 10)->Arg(SmallSize)->Unit(benchmark::kMicrosecond);
}

}  // namespace morvane::bench

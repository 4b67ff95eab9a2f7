/*
 * Builds lists of piece lengths that add up to an input's length, and drives a Base64 decoder with
 * such a list while checking its size bounds. ForEachPiece hands over the pieces, and each call
 * that produces output goes through WriteGuarded, which appends to the result.
 */
#include "tests/support/Pieces.h"

#include <algorithm>

namespace morvane::kit {

std::vector<std::size_t> Pieces(std::size_t n, std::uint8_t seed) {
  std::vector<std::size_t> out;
  std::uint32_t x = 0x9E3779B9u ^ (seed * 0x01000193u) ^ static_cast<std::uint32_t>(n);
  const std::uint32_t longest = seed & 0x80 ? 1031 : 97;
  std::size_t left = n;
  while (left > 0) {
    x = x * 1664525u + 1013904223u;
    // Top four bits below 12, 12 values of 16, choose a length of 0 to 7; the rest choose 0 to 96,
    // or 0 to 1030 with the larger limit.
    std::size_t k = (x >> 28) < 12 ? (x >> 24) % 8 : (x >> 12) % longest;
    if (k > left) k = left;
    out.push_back(k);
    left -= k;
  }
  return out;
}

std::vector<std::size_t> RandomSplit(std::mt19937& rng, std::size_t n) {
  std::vector<std::size_t> out;
  // For n = 10 a step is 0 to 4, so short inputs are still cut several times.
  std::uniform_int_distribution<std::size_t> step(0, n < 200 ? n / 3 + 1 : 150);
  for (std::size_t at = 0; at < n;) {
    const std::size_t k = std::min(n - at, step(rng));
    out.push_back(k);
    at += k;
  }
  return out;
}

std::vector<std::size_t> PiecesAt(const std::vector<std::size_t>& cuts, std::size_t n) {
  std::vector<std::size_t> out;
  std::size_t at = 0;
  for (std::size_t c : cuts) {
    // This check also keeps the unsigned subtractions from wrapping. Cuts 3, 3, 10 with n = 10
    // give 3, 0, 7, 0.
    if (c < at || c > n) throw KitFailure("cuts out of order or past the input");
    out.push_back(c - at);
    at = c;
  }
  out.push_back(n - at);
  return out;
}

std::string FeedReleasingHeld(Base64AlphabetDecoder& core, std::string_view input,
                              const std::vector<std::size_t>& pieces, std::size_t step) {
  std::string out;
  ForEachPiece(input, pieces, [&](const char* piece, std::size_t k) {
    if (core.EndsHeldRun(piece, k)) {
      while (core.Held() > 0) {
        const std::size_t before = core.Held();
        WriteGuarded(out, Base64AlphabetDecoder::ReleaseBound(step), "ReleaseHeld",
                     [&](char* buf) { return core.ReleaseHeld(step, buf); });
        // Held must shrink in every round, or this loop would not end.
        if (core.Held() >= before) throw KitFailure("ReleaseHeld released nothing");
      }
    }
    if (core.Held() == 0 && core.FeedBound(k) != (3 * k) / 4 + 3)
      throw KitFailure("FeedBound with nothing held is not (3 * n) / 4 + 3");
    WriteGuarded(out, core.FeedBound(k), "Feed",
                 [&](char* buf) { return core.Feed(piece, k, buf); });
  });
  WriteGuarded(out, Base64AlphabetDecoder::FinishBound(), "Finish",
               [&](char* buf) { return core.Finish(buf); });
  return out;
}

}  // namespace morvane::kit

// Cutting inputs into pieces and feeding them to the incremental cores (Feed/Finish over caller
// buffers), for the unit tests and the fuzz targets alike.
//
// Every piece is handed over in a heap block of exactly its length, so that the address
// sanitizer catches a read past it. Every output buffer is a heap block of the bound the core
// states plus a guard of kGuardBytes bytes that must come back untouched. A core that writes
// more than its bound or into the guard raises KitFailure: GoogleTest reports it as a failure
// of the test, libFuzzer keeps the input as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "convbase/ConvBaseCores.h"

namespace morvane::kit {

class KitFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// ---- Ways of cutting -------------------------------------------------------------------------

// Piece lengths for an input of n bytes, drawn from a small generator seeded by seed: mostly
// short pieces (0 to 7 bytes, empty pieces included), now and then a longer one; with the top
// bit of seed set, pieces of up to a kilobyte.
std::vector<std::size_t> Pieces(std::size_t n, std::uint8_t seed);
// Piece lengths of random sizes for an input of n bytes, empty pieces included.
std::vector<std::size_t> RandomSplit(std::mt19937& rng, std::size_t n);
// The pieces between sorted cut positions in [0, n]: before the first cut, between each two, and
// after the last (a cut at 0 or n, or two equal cuts, give an empty piece).
std::vector<std::size_t> PiecesAt(const std::vector<std::size_t>& cuts, std::size_t n);

// Calls f(piece, length) for each piece of the input in turn, each at the end of a heap block
// of offset bytes more than its length (so that a piece can start at any alignment). The lengths
// must add up to the input's.
template <class F>
void ForEachPiece(std::string_view input, const std::vector<std::size_t>& pieces, F&& f,
                  std::size_t offset = 0) {
  std::size_t pos = 0;
  for (std::size_t k : pieces) {
    if (k > input.size() - pos) throw KitFailure("pieces longer than the input");
    std::unique_ptr<char[]> block(new char[offset + k]);
    char* piece = block.get() + offset;
    if (k) std::memcpy(piece, input.data() + pos, k);
    f(static_cast<const char*>(piece), k);
    pos += k;
  }
  if (pos != input.size()) throw KitFailure("pieces shorter than the input");
}

// ---- Output buffers with a guard ----------------------------------------------------------

inline constexpr std::size_t kGuardBytes = 8;

// Runs write(buffer) on a buffer of bound bytes and its guard, checks that it wrote at most bound
// bytes and left the guard alone, and appends what it wrote to out. what names the call in the
// message of a failure.
template <class Write>
void WriteGuarded(std::string& out, std::size_t bound, const char* what, Write&& write) {
  static constexpr unsigned char kPattern[kGuardBytes] = {0xA5, 0x00, 0xFF, 0x5A,
                                                          0x3C, 0xC3, 0x81, 0x7E};
  std::unique_ptr<char[]> buf(new char[bound + kGuardBytes]);
  std::memcpy(buf.get() + bound, kPattern, kGuardBytes);
  const std::size_t n = write(buf.get());
  if (n > bound)
    throw KitFailure(std::string(what) + " wrote " + std::to_string(n) + " bytes, over its bound " +
                     std::to_string(bound));
  if (std::memcmp(buf.get() + bound, kPattern, kGuardBytes) != 0)
    throw KitFailure(std::string(what) + " wrote past its bound of " + std::to_string(bound));
  out.append(buf.get(), n);
}

// Runs write(in, length, out), a writer of perByte characters for each input byte that returns
// the end of what it wrote, on every length up to maxLength at input offsets 0, 1, 7, 16 and 33
// of data and output offsets 0, 1 and 3, with guard bytes on both sides of the output; want
// gives the expected characters of a piece. The first disagreement, or a write outside the
// characters, as a message; the empty text when every call agrees.
template <class Write, class Want>
std::string WriterDisagreement(std::string_view data, std::size_t perByte, Write&& write,
                               Want&& want, std::size_t maxLength = 300) {
  constexpr std::size_t kGuard = 40;
  for (std::size_t inAt : {0u, 1u, 7u, 16u, 33u}) {
    for (std::size_t outAt : {0u, 1u, 3u}) {
      for (std::size_t length = 0; length <= maxLength && inAt + length <= data.size(); ++length) {
        const std::string_view piece(data.data() + inAt, length);
        std::string out(kGuard + outAt + perByte * length + kGuard, '#');
        char* begin = out.data() + kGuard + outAt;
        const std::string where =
            std::to_string(inAt) + "+" + std::to_string(length) + " to " + std::to_string(outAt);
        if (write(piece.data(), length, begin) != begin + perByte * length)
          return "wrong end at " + where;
        if (out != std::string(kGuard + outAt, '#') + want(piece) + std::string(kGuard, '#'))
          return "wrong output at " + where;
      }
    }
  }
  return {};
}

// ---- Feeding a core --------------------------------------------------------------------------

// Feeds input to core in the given pieces (each offset bytes into its block, as ForEachPiece),
// then finishes it; the concatenated output.
template <class Core>
std::string FeedInPieces(Core& core, std::string_view input, const std::vector<std::size_t>& pieces,
                         std::size_t offset = 0) {
  std::string out;
  ForEachPiece(
      input, pieces,
      [&](const char* piece, std::size_t k) {
        WriteGuarded(out, core.FeedBound(k), "Feed",
                     [&](char* buf) { return core.Feed(piece, k, buf); });
      },
      offset);
  WriteGuarded(out, static_cast<std::size_t>(core.FinishBound()), "Finish",
               [&](char* buf) { return core.Finish(buf); });
  return out;
}

// Base64AlphabetDecoder fed the way a caller with small buffers feeds it: before a piece that
// ends the held run, the run is taken out with ReleaseHeld in steps of at most step bytes, so
// that every Feed is sized as if nothing were held.
std::string FeedReleasingHeld(Base64AlphabetDecoder& core, std::string_view input,
                              const std::vector<std::size_t>& pieces, std::size_t step);

}  // namespace morvane::kit

// Conversion in chunks: a long input cut where an operation allows, the chunks converted side
// by side on several threads and their results written in order.
//
// Internal to the command layer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "commands/Basics.h"
#include "commands/Operation.h"
#include "commands/Stages.h"
#include "commands/Streams.h"

namespace morvane {
namespace pipeline {

// See Operation::cut.
constexpr std::size_t kCutPeriod = 6;

// The smallest chunk that ConvertInChunks reads.
constexpr std::size_t kMinChunk = 64;

// What a conversion in chunks runs in each chunk: the operation's stage, its check, or both.
struct ChunkWork {
  const Operation& op;
  const Settings& settings;
  Area writes;
  bool stage;
  bool check;
};

// The conversion that Convert gives with a stage and check made by work, over chunks of the
// source (op.cut) converted side by side on up to parallel.threads threads, the calling one
// among them, starting with the n bytes already in piece. The results go to sink (when there
// is one) in order; the outcome is that of the first chunk, in order, whose check fails (the
// check's outcome) or whose stage refuses it (refused), and an exception of a chunk (its
// reading, conversion or writing) is raised once the chunks before it are written. The source
// is read (unless it reads at offsets), and sink written, by one thread at a time, on any of
// them. ranOn, when given, is set to the number of threads the conversion ran on.
//
// A conversion begun on the calling thread goes on in chunks from piece: begun gives the bytes
// of the input before piece and the stage and check that they went through, which the first
// chunk takes over.
struct Begun {
  std::uint64_t before = 0;
  std::unique_ptr<Stage> stage;
  std::unique_ptr<Check> check;
};
std::optional<Outcome> ConvertInChunks(const ChunkWork& work, Source& source, Buffer& piece,
                                       std::size_t n, Sink* sink, const Outcome& refused,
                                       const Parallelism& parallel, Begun begun = {},
                                       unsigned* ranOn = nullptr);

using Clock = std::chrono::steady_clock;

// Judges, after each piece that a conversion on the calling thread has read and converted,
// whether going on in chunks on more threads would pay: where each thread would have at least
// parallel.each of work (estimated from the fastest piece after the first and the bytes left,
// where the source knows its size; else once the conversion has run that long), and no more of
// them than keep what goes one chunk at a time (writing the results, and reading where the
// reading goes in turn) from holding them up. At most parallel.threads.
class Payoff {
 public:
  Payoff(const Parallelism& parallel, const Source& source);
  // After a piece of n bytes, read in read, converted in converted and its result written in
  // wrote, with consumed bytes of the input read so far: the threads to go on on, or 1 to go on
  // as before.
  unsigned After(std::size_t n, Clock::duration read, Clock::duration converted,
                 Clock::duration wrote, std::uint64_t consumed);

 private:
  unsigned threads_;
  Clock::duration each_;
  bool atOffsets_;
  std::optional<std::uint64_t> size_;
  unsigned pieces_ = 0;
  Clock::duration reading_{}, converting_{}, writing_{};
  double fastest_ = 0;  // clock ticks a byte, of the fastest piece after the first
};

}  // namespace pipeline
}  // namespace morvane
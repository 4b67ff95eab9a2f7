// Conversion in chunks: a long input cut where an operation allows, the chunks converted side
// by side on several threads and their results written in order.
//
// Internal to the command layer.
#pragma once

#include <cstddef>
#include <optional>

#include "commands/Basics.h"
#include "commands/Operation.h"
#include "commands/Stages.h"
#include "commands/Streams.h"

namespace morvane {
namespace pipeline {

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
// is read, and sink written, by one thread at a time, on any of them.
std::optional<Outcome> ConvertInChunks(const ChunkWork& work, Source& source, Buffer& piece,
                                       std::size_t n, Sink* sink, const Outcome& refused,
                                       const Parallelism& parallel);

}  // namespace pipeline
}  // namespace morvane
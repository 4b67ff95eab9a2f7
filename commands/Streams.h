// Where a command read in pieces takes its input from and puts its result, and how many
// threads it may convert on.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

namespace morvane {

// Where the input comes from. Read and Rewind report failures by throwing.
class Source {
 public:
  virtual ~Source() = default;
  // Reads up to n bytes into buffer; returns how many, 0 only at the end of the input.
  virtual std::size_t Read(char* buffer, std::size_t n) = 0;
  // Goes back to the start of the input; false when the source cannot.
  virtual bool Rewind() = 0;
  // True when the input is no longer what the first reading saw (a file appended to or saved
  // over between two readings). Asked after each reading of a source read twice.
  virtual bool Changed() { return false; }
  // True when ReadAt may be used: the input can be read at any offset, by several threads at
  // once (a regular file).
  virtual bool ReadsAt() const { return false; }
  // Reads up to n bytes from offset at of the input (counted from where the first Read began,
  // which is where Rewind goes back to) into buffer; returns how many, 0 only at the end of the
  // input. Where Read goes on from afterwards is not defined until the next Rewind.
  virtual std::size_t ReadAt(std::uint64_t at, char* buffer, std::size_t n);
  // The input's length where it is known before it is read (a regular file's size); used only
  // to judge how much work is left.
  virtual std::optional<std::uint64_t> Size() const { return std::nullopt; }
};

// Fills buffer[0, n) as far as the source goes; returns the bytes read.
inline std::size_t ReadFull(Source& source, char* buffer, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const std::size_t k = source.Read(buffer + got, n - got);
    if (k == 0) break;
    got += k;
  }
  return got;
}

// Thrown by RunStreamed when a source read twice turned out different the second time; part
// of the result may have been written already.
struct InputChanged : std::runtime_error {
  InputChanged() : std::runtime_error("the input changed while it was read") {}
};

// Storage outside memory for a held-back result: written once, then read back from its start.
// Write and Read report failures by throwing.
class Spill {
 public:
  virtual ~Spill() = default;
  virtual void Write(const char* data, std::size_t n) = 0;
  // Called once after the last Write; Read then gives the bytes back in order, 0 at the end.
  virtual void StartReading() = 0;
  virtual std::size_t Read(char* buffer, std::size_t n) = 0;
};

// Makes the spill when a held result outgrows HoldLimit; null to hold everything in memory.
using SpillMaker = std::unique_ptr<Spill> (*)();

inline constexpr std::size_t HoldLimit = 4 * 1024 * 1024;

// Where the result goes, piece by piece. Write reports failures by throwing.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Write(const char* data, std::size_t n) = 0;
};

inline constexpr std::size_t DefaultPieceSize = 256 * 1024;

// How many threads RunStreamed may convert on. The commands whose conversion can be cut into
// independent chunks (encode base64, mime, url, utf8 and not-hex; decode url, utf8 and
// not-hex) convert chunks of about chunkSize bytes side by side, each chunk's result written
// in turn: the bytes written and the outcome are those of one thread. An input of no more than
// one piece is converted on the calling thread alone.
//
// With whereTheyPay, threads is the most that are used: the conversion starts piece by piece
// on the calling thread, as on one thread, and goes on in chunks only once more threads pay,
// on as many as will each have at least `each` of work (estimated from the input's size where
// the source knows it, else once the conversion has run that long), and no more than keep
// what goes one chunk at a time (writing the results, and reading them from a source that
// cannot be read at offsets) from holding them up. A thread costs some tens of microseconds to
// start and as much again for every wake, and the memory it converts in a page fault a page at its
// first use (some hundreds of microseconds for its first chunk). With each 0, they pay from the
// second piece.
inline constexpr std::size_t DefaultChunkSize = 256 * 1024;
struct Parallelism {
  unsigned threads = 1;
  std::size_t chunkSize = DefaultChunkSize;
  bool whereTheyPay = false;
  std::chrono::microseconds each = std::chrono::milliseconds(8);
};

// The threads morvane-cli converts on unless told otherwise: the processors the process may run
// on, at most MaxDefaultThreads, which keeps the chunks in flight to a few MiB.
inline constexpr unsigned MaxDefaultThreads = 4;
unsigned DefaultThreads();

}  // namespace morvane

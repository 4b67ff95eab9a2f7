// A Source and a Sink over memory for running commands in pieces (RunStreamed) in tests and
// fuzz targets.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/Streaming.h"

namespace morvane::kit {

// Hands out a text in reads of the given lengths in turn (a length of 0 counts as 1, and no read
// is longer than asked), then in reads as long as asked; Rewind starts the text and the lengths
// over. Counts the rewinds and the reads into a buffer not on a 64-byte boundary. With
// atOffsets (rewindable only), it can also be read at offsets, by several threads at once; with
// lengths given, such a read stops short too, at 1 to 97 bytes.
class MemorySource final : public Source {
 public:
  MemorySource(std::string_view text, bool rewindable, std::vector<std::size_t> reads = {},
               bool atOffsets = false);
  std::size_t Read(char* buffer, std::size_t n) override;
  bool Rewind() override;
  bool ReadsAt() const override { return atOffsets_; }
  std::size_t ReadAt(std::uint64_t at, char* buffer, std::size_t n) override;
  std::optional<std::uint64_t> Size() const override {
    if (!atOffsets_) return std::nullopt;
    return text_.size();
  }

  int Rewinds() const { return rewinds_; }
  int MisalignedReads() const { return misaligned_; }
  int ReadsAtOffsets() const { return readsAt_; }

 private:
  std::string_view text_;
  bool rewindable_, atOffsets_;
  std::vector<std::size_t> reads_;
  std::size_t at_ = 0, next_ = 0;
  int rewinds_ = 0;
  std::atomic<int> misaligned_ = 0, readsAt_ = 0;
};

// Short reads of 1 to 97 bytes, as a pipe gives them, covering a text of n bytes.
std::vector<std::size_t> ShortReads(std::size_t n, unsigned seed);

// Collects what is written. Each write passes through a heap block of its own length, so that
// the address sanitizer catches a read past it.
class MemorySink final : public Sink {
 public:
  void Write(const char* data, std::size_t n) override;

  std::string text;
  int writes = 0;
  std::size_t largest = 0;  // the longest single write
  int misaligned = 0;       // writes from a buffer not on a 64-byte boundary
};

}  // namespace morvane::kit

/*
 * Serves a caller's text in controlled read lengths and gathers written bytes in a string,
 * counting calls and buffer alignment for a test to check afterwards. Sequential reads share a
 * position and an index into the lengths, which Rewind resets together; offset reads touch
 * neither. The text is held as a view, so its storage must outlive the source.
 */
#include "tests/support/MemoryStreams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <utility>

namespace morvane::kit {

namespace {

bool OnCacheLine(const char* p) {
  return reinterpret_cast<std::uintptr_t>(p) % 64 == 0;
}

}  // namespace

MemorySource::MemorySource(std::string_view text, bool rewindable, std::vector<std::size_t> reads,
                           bool atOffsets)
    : text_(text),
      rewindable_(rewindable),
      atOffsets_(rewindable && atOffsets),
      reads_(std::move(reads)) {}

std::size_t MemorySource::Read(char* buffer, std::size_t n) {
  if (at_ == text_.size() || n == 0) return 0;
  // A listed 0 is raised to 1 because a result of 0 is what the end of the text gives.
  std::size_t k = next_ < reads_.size() ? std::max<std::size_t>(reads_[next_], 1) : n;
  ++next_;
  k = std::min({k, n, text_.size() - at_});
  std::memcpy(buffer, text_.data() + at_, k);
  if (!OnCacheLine(buffer)) ++misaligned_;
  at_ += k;
  return k;
}

std::size_t MemorySource::ReadAt(std::uint64_t at, char* buffer, std::size_t n) {
  ++readsAt_;
  if (at >= text_.size() || n == 0) return 0;
  std::size_t k = std::min<std::size_t>(n, text_.size() - at);
  // The limit depends on the offset alone, so threads share no list position: offset 200 gives at
  // most 1 + 200 % 97 = 7 bytes.
  if (!reads_.empty()) k = std::min<std::size_t>(k, 1 + at % 97);
  std::memcpy(buffer, text_.data() + at, k);
  if (!OnCacheLine(buffer)) ++misaligned_;
  return k;
}

bool MemorySource::Rewind() {
  if (!rewindable_) return false;
  at_ = 0;
  next_ = 0;
  ++rewinds_;
  return true;
}

std::vector<std::size_t> ShortReads(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::size_t> reads;
  for (std::size_t at = 0; at < n;) {
    const std::size_t k = 1 + rng() % 97;
    reads.push_back(k);
    // The last length may run past n; Read cuts it to what is left.
    at += k;
  }
  return reads;
}

void MemorySink::Write(const char* data, std::size_t n) {
  std::unique_ptr<char[]> copy(new char[n]);
  if (n) std::memcpy(copy.get(), data, n);
  text.append(copy.get(), n);
  ++writes;
  largest = std::max(largest, n);
  if (!OnCacheLine(data)) ++misaligned;
}

}  // namespace morvane::kit

// Conversion in chunks, side by side on several threads, with the results written in order.
//
// Every thread, the calling one among them, goes round the same three steps: it reads the next
// chunk of the input (one thread at a time, in the input's order, cutting it where the
// operation allows), converts it into a buffer of its own, and writes the result once every
// chunk before it has been written. Each thread holds one chunk, so memory stays bounded
// whatever the input's size, and a chunk is converted where it was just read, still in that
// core's cache. A chunk with no cut in it hands its stage and check on to the next chunk,
// which waits for them: such a stretch is converted one chunk after the other.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "commands/Chunks.h"

namespace morvane {

unsigned DefaultThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, MaxDefaultThreads);
}

namespace pipeline {
namespace {

// The bytes a stage is fed at a time within a chunk: bounds the room reserved ahead of a feed.
constexpr std::size_t kFeedStep = 64 * 1024;

// Waits under lock until ready(): first looking again for a while without sleeping, since the
// turn that a thread waits for usually comes within microseconds, far sooner than a thread put
// to sleep wakes.
template <class Ready>
void Await(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, Ready ready) {
  for (int i = 0; i < 2000 && !ready(); ++i) {
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
  }
  cv.wait(lock, ready);
}

// A thread's chunk and what its conversion gave.
struct Job {
  std::uint64_t index = 0;  // the chunk's place in the input
  Buffer in;
  std::size_t at = 0;   // where the chunk begins in in
  std::size_t n = 0;    // its length
  bool last = false;    // the input ends with the chunk: the stage and check finish
  bool goesOn = false;  // no cut in the chunk: its stage and check go on into the next
  std::unique_ptr<Stage> stage;
  std::unique_ptr<Check> check;
  Buffer out;
  std::size_t m = 0;  // bytes of out written
  std::optional<Outcome> failed;
  bool refused = false;
  std::exception_ptr error;
};

class Chunks {
 public:
  Chunks(const ChunkWork& work, const Parallelism& parallel, Source& source, Sink* sink,
         const Outcome& refused)
      : work_(work),
        chunkSize_(std::max(parallel.chunkSize, kMinChunk)),
        threads_(std::max(parallel.threads, 1u)),
        source_(source),
        sink_(sink),
        refused_(refused) {}

  std::optional<Outcome> Run(const Buffer& piece, std::size_t n) {
    carry_.assign(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<Job> jobs(threads_);
    // Reserved up front, so that nothing a thread does outside its chunk's steps can throw.
    handed_.reserve(threads_ + 1);
    std::vector<std::thread> helpers;
    helpers.reserve(threads_ - 1);
    for (std::size_t i = 1; i < jobs.size(); ++i) {
      try {
        helpers.emplace_back([this, &job = jobs[i]] { Loop(job); });
      } catch (...) {
        break;  // fewer threads
      }
    }
    Loop(jobs[0]);
    for (std::thread& t : helpers) t.join();
    if (error_) std::rethrow_exception(error_);
    return std::move(outcome_);
  }

 private:
  // A thread's round: read a chunk, convert it, write its result; until the input ends or a
  // chunk ends the conversion.
  void Loop(Job& j) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      Await(lock, readTurn_, [this] { return !reading_ || stopped_; });
      if (stopped_ || ended_) return;
      reading_ = true;
      j.index = read_++;
      const bool takesOver = goingOn_;  // the chunk before goes on into this one
      lock.unlock();
      Read(j);
      lock.lock();
      reading_ = false;
      goingOn_ = j.goesOn;
      if (j.last || j.error) ended_ = true;
      readTurn_.notify_one();

      if (takesOver) {
        auto mine = handed_.end();
        Await(lock, handedOn_, [&] {
          mine = std::find_if(handed_.begin(), handed_.end(),
                              [&](const Handed& h) { return h.to == j.index; });
          return stopped_ || mine != handed_.end();
        });
        if (stopped_) return;
        j.stage = std::move(mine->stage);
        j.check = std::move(mine->check);
        handed_.erase(mine);
      }
      lock.unlock();
      if (!j.error) Convert(j);
      lock.lock();
      if (j.goesOn) {
        handed_.push_back({j.index + 1, std::move(j.stage), std::move(j.check)});
        handedOn_.notify_all();
      }

      Await(lock, writeTurn_, [&] { return stopped_ || written_ == j.index; });
      if (stopped_) return;
      lock.unlock();
      const bool ends = Write(j);
      lock.lock();
      ++written_;
      if (ends || j.last) Stop();
      writeTurn_.notify_all();
    }
  }

  // Reads the next chunk: what the chunk before left after its cut, then up to chunkSize_
  // bytes more, cut where the operation allows. Only one thread reads at a time.
  void Read(Job& j) {
    j.m = 0;
    j.failed.reset();
    j.refused = false;
    j.error = nullptr;
    j.stage.reset();
    j.check.reset();
    try {
      // The bytes left over go first, placed so that the read after them lands on a boundary
      // of the buffer's alignment.
      const std::size_t have = carry_.size();
      j.at = (kBufferAlignment - have % kBufferAlignment) % kBufferAlignment;
      if (j.in.size() < j.at + have + chunkSize_) j.in.resize(j.at + have + chunkSize_);
      char* const chunk = j.in.data() + j.at;
      std::copy(carry_.begin(), carry_.end(), chunk);
      const std::size_t got = ReadFull(source_, chunk + have, chunkSize_);
      const std::size_t length = have + got;
      j.last = got < chunkSize_;
      const std::size_t k = j.last ? length : work_.op.cut(chunk, length);
      j.goesOn = !j.last && k == 0;
      j.n = j.goesOn ? length : k;
      carry_.assign(chunk + j.n, chunk + length);
    } catch (...) {
      j.error = std::current_exception();
    }
  }

  // Converts the chunk in j.
  void Convert(Job& j) {
    try {
      if (work_.stage && !j.stage) j.stage = work_.op.pipeline(work_.settings);
      if (work_.check && !j.check) j.check = work_.op.MakeCheck(work_.writes);
      for (std::size_t at = 0; at < j.n;) {
        const char* in = j.in.data() + j.at + at;
        const std::size_t k = std::min(kFeedStep, j.n - at);
        at += k;
        if (j.check && (j.failed = j.check->Feed(in, k))) return;
        if (!j.stage) continue;
        // The chunk's result is held whole, so what a stage holds back is simply fed out with
        // the piece that releases it (PieceBound counts it); no bounded release steps.
        Reserve(j, j.stage->PieceBound(in, k));
        j.m += j.stage->Feed(in, k, j.out.data() + j.m);
        if ((j.refused = j.stage->Refused())) return;
      }
      if (!j.last) return;
      if (j.check && (j.failed = j.check->Finish())) return;
      if (!j.stage) return;
      Reserve(j, j.stage->FinishBound());
      j.m += j.stage->Finish(j.out.data() + j.m);
      j.refused = j.stage->Refused();
    } catch (...) {
      j.error = std::current_exception();
    }
  }

  static void Reserve(Job& j, std::size_t bound) {
    if (j.out.size() - j.m < bound) j.out.resize(std::max(j.m + bound, 2 * j.out.size()));
  }

  // Writes the chunk's result, every chunk before it written; true when the chunk ends the
  // conversion (its outcome or error kept for Run). Only one thread writes at a time.
  bool Write(Job& j) {
    try {
      if (j.error) std::rethrow_exception(j.error);
      if (j.failed) {
        outcome_ = std::move(j.failed);
        return true;
      }
      if (j.refused) {
        outcome_ = refused_;
        return true;
      }
      if (sink_ && j.m) sink_->Write(j.out.data(), j.m);
      return false;
    } catch (...) {
      error_ = std::current_exception();
      return true;
    }
  }

  // Under the mutex: every thread leaves at its next turn.
  void Stop() {
    stopped_ = true;
    readTurn_.notify_all();
    handedOn_.notify_all();
  }

  const ChunkWork& work_;
  const std::size_t chunkSize_;
  const unsigned threads_;
  Source& source_;
  Sink* const sink_;
  const Outcome& refused_;

  std::mutex mutex_;
  std::condition_variable readTurn_, handedOn_, writeTurn_;
  bool reading_ = false;  // a thread reads a chunk
  bool ended_ = false;    // the input's last chunk has been read
  bool stopped_ = false;  // the last chunk is written, or a chunk ended the conversion
  std::uint64_t read_ = 0, written_ = 0;  // chunks read, and written
  // Read by the thread whose turn it is: the bytes after the last chunk's cut, and whether
  // that chunk goes on into the next.
  Buffer carry_;
  bool goingOn_ = false;
  // The stages and checks of chunks that go on, each for the chunk after it: one for each
  // chunk held by a thread and one for the chunk to be read next, at most.
  struct Handed {
    std::uint64_t to;
    std::unique_ptr<Stage> stage;
    std::unique_ptr<Check> check;
  };
  std::vector<Handed> handed_;
  std::optional<Outcome> outcome_;
  std::exception_ptr error_;
};

}  // namespace

std::optional<Outcome> ConvertInChunks(const ChunkWork& work, Source& source, Buffer& piece,
                                       std::size_t n, Sink* sink, const Outcome& refused,
                                       const Parallelism& parallel) {
  Chunks chunks(work, parallel, source, sink, refused);
  return chunks.Run(piece, n);
}

}  // namespace pipeline
}  // namespace morvane

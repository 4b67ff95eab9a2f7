// Conversion in chunks, side by side on several threads, with the results written in order.
//
// Every thread, the calling one among them, goes round the same three steps: it reads the next
// chunk of the input (one thread at a time, in the input's order, cutting it where the
// operation allows), converts it into a buffer of its own, and writes the result once every
// chunk before it has been written. Each thread holds one chunk, so memory stays bounded
// whatever the input's size, and a chunk is converted where it was just read, still in that
// core's cache. A chunk with no cut in it hands its stage and check on to the next chunk,
// which waits for them: such a stretch is converted one chunk after the other.
//
// Memory may be short (a limit on the address space, where every thread's stack counts): a
// thread that cannot be started, or whose chunk buffers cannot be had before it reads a chunk,
// is done without, and the conversion goes on with the threads there are, down to one. A
// chunk whose result finds no more room is written in its turn as far as it got, and goes on
// from there into the room that frees.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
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
  // How far the conversion got: the bytes of the chunk fed to the stage and to the check, and
  // whether the check has finished. A conversion that found no room for the next step of its
  // result is starved, and goes on from there once what it has is written.
  std::size_t fed = 0, checked = 0;
  bool checkFinished = false;
  bool starved = false;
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
    if (work_.stage) sizer_ = work_.op.pipeline(work_.settings);
    // What the stage and check make on their first pieces (tables derived when first needed)
    // is made here, before any thread's buffers: memory that runs short for it runs short as
    // it does on one thread, and never inside a chunk's conversion once the threads are sized.
    if (sizer_) sizer_->Prepare(kFeedStep);
    if (work_.check) {
      if (const std::unique_ptr<Check> check = work_.op.MakeCheck(work_.writes))
        check->Prepare(kFeedStep);
    }
    std::vector<Job> jobs(threads_);
    // Reserved up front, so that nothing a thread does outside its chunk's steps can throw.
    handed_.reserve(threads_ + 1);
    std::vector<std::thread> helpers;
    helpers.reserve(threads_ - 1);
    // The calling thread's buffers first; then each helper's, before the helper itself.
    Prepare(jobs[0], n);
    for (std::size_t i = 1; i < jobs.size(); ++i) {
      if (!Prepare(jobs[i], 0)) break;  // fewer threads
      std::lock_guard<std::mutex> lock(mutex_);
      try {
        helpers.emplace_back([this, &job = jobs[i]] { Loop(job); });
        ++active_;
      } catch (...) {
        Release(jobs[i]);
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
      // Room for the chunk before any of it is read: a thread that cannot have it leaves the
      // chunk to the others, as long as there are others.
      lock.unlock();
      const bool room = Prepare(j, carry_.size());
      lock.lock();
      if ((!room || starved_) && active_ > 1) {
        --active_;
        reading_ = false;
        readTurn_.notify_one();
        lock.unlock();
        Release(j);
        return;
      }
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
      if (j.starved) {
        // Memory is short: from now on the threads leave as they come to read, down to one,
        // and this chunk's result is written as it is made, a step at a time, in its turn.
        starved_ = true;
        Await(lock, writeTurn_, [&] { return stopped_ || written_ == j.index; });
        if (stopped_) return;
        lock.unlock();
        while (j.starved && !j.error) {
          if (j.m == 0) {  // no room even for one step
            j.error = std::make_exception_ptr(std::bad_alloc());
            break;
          }
          j.starved = false;
          if (!WritePart(j)) break;
          Convert(j);
        }
        lock.lock();
      }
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
    j.fed = j.checked = 0;
    j.checkFinished = j.starved = false;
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
      for (std::size_t at = j.fed; at < j.n; at = j.fed) {
        const char* in = j.in.data() + j.at + at;
        const std::size_t k = std::min(kFeedStep, j.n - at);
        if (j.check && j.checked == at) {
          if ((j.failed = j.check->Feed(in, k))) return;
          j.checked = at + k;
        }
        // The chunk's result is held whole, so what a stage holds back is simply fed out with
        // the piece that releases it (PieceBound counts it); no bounded release steps.
        if (j.stage) {
          if (!Reserve(j, j.stage->PieceBound(in, k))) return;
          j.m += j.stage->Feed(in, k, j.out.data() + j.m);
          if ((j.refused = j.stage->Refused())) return;
        }
        j.fed = at + k;
      }
      if (!j.last) return;
      if (j.check && !j.checkFinished) {
        if ((j.failed = j.check->Finish())) return;
        j.checkFinished = true;
      }
      if (!j.stage) return;
      if (!Reserve(j, j.stage->FinishBound())) return;
      j.m += j.stage->Finish(j.out.data() + j.m);
      j.refused = j.stage->Refused();
    } catch (...) {
      j.error = std::current_exception();
    }
  }

  // Makes room in j for a chunk after have bytes carried over, and for the first step of its
  // result; false when the memory cannot be had. (The result's room grows with what the
  // chunk's bytes turn out to need, usually far below the worst case.)
  bool Prepare(Job& j, std::size_t have) noexcept {
    try {
      const std::size_t in = kBufferAlignment + have + chunkSize_;
      if (j.in.size() < in) j.in.resize(in);
      const std::size_t out = sizer_ ? sizer_->FeedBound(kFeedStep) : 0;
      if (j.out.size() < out) j.out.resize(out);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  static void Release(Job& j) noexcept {
    Buffer().swap(j.in);
    Buffer().swap(j.out);
  }

  // Room for bound bytes more of the result; false, the job starved, when it cannot be had.
  static bool Reserve(Job& j, std::size_t bound) {
    if (j.out.size() - j.m >= bound) return true;
    try {
      try {
        j.out.resize(std::max(j.m + bound, 2 * j.out.size()));
      } catch (const std::bad_alloc&) {
        j.out.resize(j.m + bound);  // no more than is needed
      }
      return true;
    } catch (const std::bad_alloc&) {
      j.starved = true;
      return false;
    }
  }

  // Writes what the starved job's conversion has given so far, in its turn; false when the
  // writing failed (its error kept for Run).
  bool WritePart(Job& j) {
    try {
      if (sink_) sink_->Write(j.out.data(), j.m);
      j.m = 0;
      return true;
    } catch (...) {
      j.error = std::current_exception();
      return false;
    }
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
  std::unique_ptr<Stage> sizer_;  // a stage of the operation, asked for its bounds only
  Source& source_;
  Sink* const sink_;
  const Outcome& refused_;

  std::mutex mutex_;
  std::condition_variable readTurn_, handedOn_, writeTurn_;
  unsigned active_ = 1;   // threads that go round the steps
  bool starved_ = false;  // a conversion found no room for its result: threads leave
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

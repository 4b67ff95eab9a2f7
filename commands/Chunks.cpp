// Conversion in chunks, side by side on several threads, with the results written in order.
//
// Every thread, the calling one among them, goes round the same steps: it takes the next chunk
// of the input, converts it into a buffer of its own, and hands the result to be written once
// every chunk before it has been written. The chunks are read in the input's order and cut
// where the operation allows. From a source that can be read at offsets, every thread reads
// its chunk's bytes itself, at the same time as the others, and only the cut, which needs the
// bytes the chunk before left over, goes in turn; from any other source the reading goes in
// turn too. A chunk is converted where it was just read, still in that core's cache.
//
// The results are written by whichever thread finds the next one to write ready: it writes that
// one and every one after it that is ready too, while the others go on converting; the cuts
// likewise, by whichever thread finds the next chunk read. Each thread has two chunks of its
// own, so that it can read the next while the one it read waits for its cut or its result for
// its turn to be written, and memory stays bounded whatever the input's size. A thread that
// must wait for another (a chunk of its own to be cut or to come free, a stage to take over,
// the turn to read) sleeps until it is woken: a wake costs tens of microseconds here, and the
// two chunks and the steps done by whoever is ready keep such waits rare.
//
// The first chunk is the piece the conversion was handed, converted where it is, on the stage
// and check that went through the input before it, if any.
//
// Memory may be short (a limit on the address space, where every thread's stack counts): a
// thread that cannot be started, or whose chunk buffers cannot be had before it takes a chunk,
// is done without, and the conversion goes on with the threads there are, down to one. A
// chunk whose result finds no more room is written in its turn as far as it got, and goes on
// from there into the room that frees.
//
// A chunk with no cut in it hands its stage and check on to the next chunk, which waits for
// them: such a stretch is converted one chunk after the other.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "commands/Chunks.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#endif

namespace morvane {

unsigned DefaultThreads() {
  unsigned may = 0;
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process; process &= process - 1) ++may;
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) may = static_cast<unsigned>(CPU_COUNT(&set));
#endif
  if (may == 0) may = std::thread::hardware_concurrency();
  return std::clamp(may, 1u, MaxDefaultThreads);
}

namespace pipeline {
namespace {

// The bytes a stage is fed at a time within a chunk: bounds the room reserved ahead of a feed.
constexpr std::size_t kFeedStep = 64 * 1024;

// The chunks each thread has: one to convert while the other waits to be written.
constexpr unsigned kJobsPerThread = 2;

// Bytes whose buffer needs no zeroing when it grows: every byte is written before it is read.
template <class T>
struct RawAllocator : AlignedAllocator<T> {
  RawAllocator() = default;
  template <class U>
  RawAllocator(const RawAllocator<U>&) noexcept {}
  template <class U>
  struct rebind {
    using other = RawAllocator<U>;
  };
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
};
using RawBuffer = std::vector<char, RawAllocator<char>>;

// Room before a chunk read at an offset for the bytes that the chunk before left after its
// cut; more than this moves the chunk's bytes up.
constexpr std::size_t kCarryRoom = 4096;

// What is being done with a chunk.
enum class State {
  Free,        // no chunk: ready to take the next
  Reading,     // its bytes are being read
  Read,        // read at an offset, waiting for its turn to be cut
  Cut,         // cut: ready to convert (once the stage it takes over is handed to it)
  Converting,  // being converted
  Pending,     // converted, its result waiting for its turn to be written
};

struct Slot;

// A chunk and what its conversion gave.
struct Job {
  Slot* owner = nullptr;  // the thread that reads and converts it
  State state = State::Free;
  std::uint64_t index = 0;  // the chunk's place in the input
  RawBuffer in;
  const char* bytes = nullptr;  // where the chunk begins: in in, or in the first piece
  std::size_t got = 0;     // bytes read from the source into in, after what the chunk before left
  std::size_t n = 0;       // its length
  bool last = false;       // the input ends with the chunk: the stage and check finish
  bool goesOn = false;     // no cut in the chunk: its stage and check go on into the next
  bool takesOver = false;  // the chunk before goes on into this one...
  bool handedIn = false;   // ...and has handed its stage and check to it
  std::unique_ptr<Stage> stage;
  std::unique_ptr<Check> check;
  // A fresh stage and check made before the chunk is taken, for it to start on.
  std::unique_ptr<Stage> spareStage;
  std::unique_ptr<Check> spareCheck;
  RawBuffer out;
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

// A helper thread. On POSIX systems it has a small stack of its own, so that under a limit on
// the address space a helper leaves room for the chunks: the conversions keep their data on the
// heap, and their deepest frames hold a few tens of KiB. Elsewhere it is a std::thread.
class Helper {
 public:
  Helper() = default;
  Helper(const Helper&) = delete;
  Helper& operator=(const Helper&) = delete;
  ~Helper() { Join(); }

  // Runs run(arg) on a new thread; false when the thread cannot be had.
  bool Start(void (*run)(void*), void* arg) noexcept {
#ifdef _WIN32
    try {
      thread_ = std::thread(run, arg);
      return true;
    } catch (...) {
      return false;
    }
#else
    run_ = run;
    arg_ = arg;
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0) return false;
    bool started = ::pthread_attr_setstacksize(&attr, kStack) == 0 &&
                   ::pthread_create(&thread_, &attr, &Helper::Body, this) == 0;
    ::pthread_attr_destroy(&attr);
    started_ = started;
    return started;
#endif
  }

  void Join() noexcept {
#ifdef _WIN32
    if (thread_.joinable()) thread_.join();
#else
    if (started_) ::pthread_join(thread_, nullptr);
    started_ = false;
#endif
  }

 private:
#ifdef _WIN32
  std::thread thread_;
#else
  static constexpr std::size_t kStack = 512 * 1024;
  static void* Body(void* self) noexcept {
    const Helper& h = *static_cast<Helper*>(self);
    h.run_(h.arg_);
    return nullptr;
  }
  pthread_t thread_{};
  bool started_ = false;
  void (*run_)(void*) = nullptr;
  void* arg_ = nullptr;
#endif
};

// A thread's chunks, and where it sleeps while none of them can go on.
class Chunks;

struct Slot {
  Chunks* chunks = nullptr;  // what a helper thread runs on
  Job jobs[kJobsPerThread];
  std::condition_variable wake;
  bool wantsTurn = false;  // waits for the turn to read from a source read in turn
};

class Chunks {
 public:
  Chunks(const ChunkWork& work, const Parallelism& parallel, Source& source, Sink* sink,
         const Outcome& refused)
      : work_(work),
        chunkSize_(std::max(parallel.chunkSize, kMinChunk)),
        threads_(std::max(parallel.threads, 1u)),
        atOffsets_(source.ReadsAt()),
        source_(source),
        sink_(sink),
        refused_(refused),
        firstStep_(work.stage ? work.op.pipeline(work.settings)->FeedBound(kFeedStep) : 0),
        slots_(threads_),
        helpers_(threads_ - 1),
        inFlight_(threads_ * kJobsPerThread) {
    for (Slot& slot : slots_)
      for (Job& j : slot.jobs) j.owner = &slot;
  }

  std::optional<Outcome> Run(const Buffer& piece, std::size_t n, std::uint64_t at,
                             std::unique_ptr<Stage> stage, std::unique_ptr<Check> check,
                             unsigned* ranOn) {
    // The piece is the first chunk, converted where it is, on the stage and check handed in.
    Job& first = slots_[0].jobs[0];
    first.bytes = piece.data();
    first.got = n;
    Cut(first, 0, false);
    inFlight_[0] = &first;
    taken_ = 1;
    goingOn_ = stage || check;
    CutDone(first);
    if (first.takesOver) {
      first.stage = std::move(stage);
      first.check = std::move(check);
      first.handedIn = true;
    }
    next_ = at;
    // Reserved up front, so that nothing a thread does outside its chunk's steps can throw;
    // and the calling thread's chunk buffers before any helper's.
    // What the stage and check make on their first pieces (tables derived when first needed)
    // is made here, before any thread's buffers: memory that runs short for it runs short as
    // it does on one thread, and never inside a chunk's conversion once the threads are sized.
    if (work_.stage) work_.op.pipeline(work_.settings)->Prepare(kFeedStep);
    if (work_.check) {
      if (const std::unique_ptr<Check> made = work_.op.MakeCheck(work_.writes))
        made->Prepare(kFeedStep);
    }
    // Without room for the calling thread's own chunk there is none for helpers either.
    if (Prepare(first)) StartHelpers();
    Loop(slots_[0]);
    for (Helper& h : helpers_) h.Join();
    if (ranOn) *ranOn = 1 + started_;
    if (error_) std::rethrow_exception(error_);
    return std::move(outcome_);
  }

 private:
  // Starts helpers until there are threads_ in all, or as many as can be had: each one's
  // chunk buffers first, then the helper itself.
  void StartHelpers() {
    for (unsigned i = 1; i < threads_; ++i) {
      if (!Prepare(slots_[i].jobs[0])) break;  // fewer threads
      std::lock_guard<std::mutex> lock(mutex_);
      slots_[i].chunks = this;
      if (!helpers_[i - 1].Start(&Chunks::HelperLoop, &slots_[i])) {
        Release(slots_[i].jobs[0]);
        break;  // fewer threads
      }
      ++active_;
      ++started_;
    }
  }

  static void HelperLoop(void* slot) {
    Slot& me = *static_cast<Slot*>(slot);
    me.chunks->Loop(me);
  }

  // Makes room in j for a chunk, with what the chunk before left over, and for the first step
  // of its result; false when the memory cannot be had.
  bool Prepare(Job& j) noexcept {
    try {
      if (j.in.size() < kCarryRoom + chunkSize_) j.in.resize(kCarryRoom + chunkSize_);
      if (j.out.size() < firstStep_) j.out.resize(firstStep_);
      if (work_.stage && !j.spareStage) j.spareStage = work_.op.pipeline(work_.settings);
      if (work_.check && !j.spareCheck) j.spareCheck = work_.op.MakeCheck(work_.writes);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  static void Release(Job& j) noexcept {
    RawBuffer().swap(j.in);
    RawBuffer().swap(j.out);
  }

  // A thread's round: convert a chunk of its own that is cut, else take the next chunk into a
  // free one, else sleep until one of them can go on; until nothing is left for it to do.
  void Loop(Slot& me) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopped_) {
      if (Job* j = Convertible(me)) {
        ConvertAndWrite(*j, lock);
        continue;
      }
      bool busy = false;  // a chunk of its own is still to be read, cut or converted
      Job* free = nullptr;
      for (Job& j : me.jobs) {
        // After the last chunk, a chunk read past the end is dropped.
        if (ended_ && j.state == State::Read && j.index >= cut_) j.state = State::Free;
        // The first free one, so that a thread alone converts in the same memory throughout.
        if (j.state == State::Free && !free) free = &j;
        busy = busy || j.state == State::Reading || j.state == State::Read ||
               j.state == State::Cut || j.state == State::Converting;
      }
      if (ended_ && !busy) return;
      if (!ended_ && free && (atOffsets_ || !reading_)) {
        // Memory is short: the threads leave as they come to take a chunk, down to one.
        if (starved_ && !busy && active_ > 1) {
          Leave(me);
          return;
        }
        if (!Prepared(*free)) {
          // Room for the chunk before it is taken: a thread that cannot have it goes on with
          // the chunks it has, or leaves the input to the others, as long as there are others.
          lock.unlock();
          const bool room = Prepare(*free);
          lock.lock();
          if (room) continue;  // look again: much may have happened meanwhile
          // The last thread waits for a chunk of its own to be written and come free.
          const bool pending = std::any_of(std::begin(me.jobs), std::end(me.jobs),
                                           [](const Job& j) { return j.state == State::Pending; });
          if (busy || (pending && active_ == 1)) {
            // Unless what it waits for came while the lock was let go.
            if (!stopped_ && !ended_ && !Convertible(me) && !Ready(me)) me.wake.wait(lock);
            continue;
          }
          if (active_ > 1) {
            Leave(me);
            return;
          }
          // The last thread: the chunk's own reading finds whether there is room at all.
        }
        Take(*free, lock);
        continue;
      }
      if (!ended_ && free) me.wantsTurn = true;
      me.wake.wait(lock);
    }
  }

  // Under the mutex: the thread goes, and gives back the memory of its chunks that are free,
  // for the threads that stay.
  void Leave(Slot& me) noexcept {
    --active_;
    for (Job& j : me.jobs) {
      if (j.state != State::Free) continue;
      Release(j);
      j.spareStage.reset();
      j.spareCheck.reset();
    }
  }

  // True when j has what Prepare makes.
  bool Prepared(const Job& j) const {
    return j.in.size() >= kCarryRoom + chunkSize_ && (!work_.stage || j.spareStage) &&
           (!work_.check || j.spareCheck);
  }

  // True when a chunk of its own is free and prepared.
  bool Ready(const Slot& me) const {
    for (const Job& j : me.jobs)
      if (j.state == State::Free && Prepared(j)) return true;
    return false;
  }

  // The chunk of its own to convert next: cut, and handed the stage it takes over.
  static Job* Convertible(Slot& me) {
    Job* next = nullptr;
    for (Job& j : me.jobs)
      if (j.state == State::Cut && (!j.takesOver || j.handedIn) && (!next || j.index < next->index))
        next = &j;
    return next;
  }

  // Converts j, hands its stage on where it goes on, and writes it once its turn has come.
  void ConvertAndWrite(Job& j, std::unique_lock<std::mutex>& lock) {
    j.state = State::Converting;
    lock.unlock();
    if (!j.error) Convert(j);
    lock.lock();
    while (j.starved && !j.error) {
      // Memory is short: from now on the threads leave as they come to take a chunk, down to
      // one, and this chunk's result is written as it is made, a step at a time, in its turn.
      starved_ = true;
      while (!stopped_ && (writing_ || written_ != j.index)) j.owner->wake.wait(lock);
      if (stopped_) return;
      writing_ = true;
      lock.unlock();
      if (j.m == 0) {  // no room even for one step
        j.error = std::make_exception_ptr(std::bad_alloc());
      } else {
        j.starved = false;
        if (WritePart(j)) Convert(j);
      }
      lock.lock();
      writing_ = false;
    }
    if (j.goesOn) HandOn(j);
    j.state = State::Pending;
    if (!writing_ && written_ == j.index) WriteReady(lock);
  }

  // Hands j's stage and check to the chunk after it, or keeps them until it is taken.
  void HandOn(Job& j) {
    Job* to = inFlight_[(j.index + 1) % inFlight_.size()];
    if (to && to->index == j.index + 1 && to->state != State::Free) {
      to->stage = std::move(j.stage);
      to->check = std::move(j.check);
      to->handedIn = true;
      to->owner->wake.notify_one();
    } else {
      parked_ = {j.index + 1, std::move(j.stage), std::move(j.check)};
    }
  }

  // Takes the next chunk into j and reads it; from a source read in turn it is cut at once.
  void Take(Job& j, std::unique_lock<std::mutex>& lock) {
    Clear(j);
    j.index = taken_++;
    j.state = State::Reading;
    inFlight_[j.index % inFlight_.size()] = &j;
    if (parked_.stage || parked_.check) {
      if (parked_.to == j.index) {
        j.stage = std::move(parked_.stage);
        j.check = std::move(parked_.check);
        j.handedIn = true;
      }
    }
    if (atOffsets_) {
      const std::uint64_t at = next_;
      next_ += chunkSize_;
      lock.unlock();
      ReadAt(j, at);
      lock.lock();
      j.state = State::Read;
      CutWhileReady(lock);
      return;
    }
    reading_ = true;
    lock.unlock();
    Read(j);
    lock.lock();
    reading_ = false;
    CutDone(j);
    // The threads waiting for the turn to read look again.
    for (Slot& s : slots_) {
      if (!s.wantsTurn) continue;
      s.wantsTurn = false;
      s.wake.notify_one();
    }
  }

  // Cuts the chunks read at offsets whose turn has come, one after the other, whichever thread
  // read them: one thread at a time.
  void CutWhileReady(std::unique_lock<std::mutex>& lock) {
    if (cutting_) return;  // the thread cutting looks again once it is done
    while (!stopped_ && !ended_) {
      Job* j = inFlight_[cut_ % inFlight_.size()];
      if (!j || j->index != cut_ || j->state != State::Read) return;
      cutting_ = true;
      lock.unlock();
      CutRead(*j);
      lock.lock();
      cutting_ = false;
      CutDone(*j);
    }
  }

  // Under the mutex, once j is cut: the next chunk's turn.
  void CutDone(Job& j) {
    j.takesOver = goingOn_;
    goingOn_ = j.goesOn;
    cut_ = j.index + 1;
    j.state = State::Cut;
    j.owner->wake.notify_one();
    if (j.last || j.error) {
      ended_ = true;
      for (Slot& s : slots_) s.wake.notify_all();
    }
  }

  // Reads the chunk's own bytes from offset at; any thread, side by side with the others.
  void ReadAt(Job& j, std::uint64_t at) {
    try {
      if (j.in.size() < kCarryRoom + chunkSize_) j.in.resize(kCarryRoom + chunkSize_);
      std::size_t got = 0;
      while (got < chunkSize_) {
        const std::size_t k =
            source_.ReadAt(at + got, j.in.data() + kCarryRoom + got, chunkSize_ - got);
        if (k == 0) break;
        got += k;
      }
      j.got = got;
    } catch (...) {
      j.error = std::current_exception();
    }
  }

  // Puts what the chunk before left in front of the bytes ReadAt read, and cuts the chunk.
  // In turn.
  void CutRead(Job& j) {
    if (j.error) return;
    try {
      const std::size_t have = carry_.size();
      std::size_t at = kCarryRoom - std::min(have, kCarryRoom);
      if (have > kCarryRoom) {
        j.in.resize(have + j.got);
        std::copy_backward(j.in.begin() + kCarryRoom,
                           j.in.begin() + static_cast<std::ptrdiff_t>(kCarryRoom + j.got),
                           j.in.begin() + static_cast<std::ptrdiff_t>(have + j.got));
      }
      std::copy(carry_.begin(), carry_.end(), j.in.data() + at);
      j.bytes = j.in.data() + at;
      Cut(j, have, j.got < chunkSize_);
    } catch (...) {
      j.error = std::current_exception();
    }
  }

  // Reads the next chunk from the source: what the chunk before left after its cut, then up to
  // chunkSize_ bytes more, and cuts it. In turn.
  void Read(Job& j) {
    try {
      // The bytes left over go first, placed so that the read after them lands on a boundary
      // of the buffer's alignment.
      const std::size_t have = carry_.size();
      const std::size_t at = (kBufferAlignment - have % kBufferAlignment) % kBufferAlignment;
      if (j.in.size() < at + have + chunkSize_) j.in.resize(at + have + chunkSize_);
      char* const chunk = j.in.data() + at;
      std::copy(carry_.begin(), carry_.end(), chunk);
      j.got = ReadFull(source_, chunk + have, chunkSize_);
      j.bytes = chunk;
      Cut(j, have, j.got < chunkSize_);
    } catch (...) {
      j.error = std::current_exception();
    }
  }

  static void Clear(Job& j) {
    j.takesOver = j.handedIn = j.goesOn = j.last = false;
    j.n = j.fed = j.checked = 0;
    j.checkFinished = j.starved = false;
    j.m = 0;
    j.got = 0;
    j.failed.reset();
    j.refused = false;
    j.error = nullptr;
    j.stage.reset();
    j.check.reset();
  }

  // With the chunk's bytes at j.bytes (have left over, then j.got read), cuts it where the
  // operation allows (the whole of it when it is the last) and keeps what follows the cut for
  // the next chunk.
  void Cut(Job& j, std::size_t have, bool last) {
    const std::size_t length = have + j.got;
    j.last = last;
    const std::size_t k = last ? length : work_.op.cut(j.bytes, length);
    j.goesOn = !last && k == 0;
    j.n = j.goesOn ? length : k;
    carry_.assign(j.bytes + j.n, j.bytes + length);
  }

  // Converts the chunk in j, from where its conversion got.
  void Convert(Job& j) {
    try {
      if (work_.stage && !j.stage)
        j.stage = j.spareStage ? std::move(j.spareStage) : work_.op.pipeline(work_.settings);
      if (work_.check && !j.check)
        j.check = j.spareCheck ? std::move(j.spareCheck) : work_.op.MakeCheck(work_.writes);
      // Room for the whole result at once, of this chunk and of the chunks that follow (as
      // long as their leftovers stay short): a buffer grown touches fresh memory again. Where
      // that much cannot be had, the steps below ask for what each needs.
      if (j.stage && j.fed == 0) {
        try {
          Grow(j,
               j.stage->FeedBound(std::max(j.n, chunkSize_ + kCarryRoom)) + j.stage->FinishBound());
        } catch (const std::bad_alloc&) {
        }
      }
      for (std::size_t at = j.fed; at < j.n; at = j.fed) {
        const char* in = j.bytes + at;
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

  // Room for bound more bytes of result; of what the buffer held, only the result so far is
  // kept (a buffer grown in place would copy all of it into fresh memory).
  static void Grow(Job& j, std::size_t bound) {
    if (j.out.size() - j.m >= bound) return;
    RawBuffer more(std::max(j.m + bound, j.out.size() + j.out.size() / 2));
    std::copy(j.out.begin(), j.out.begin() + static_cast<std::ptrdiff_t>(j.m), more.begin());
    j.out.swap(more);
  }

  // As Grow, asking for no more than is needed where more cannot be had; false, the job
  // starved, when even that cannot.
  static bool Reserve(Job& j, std::size_t bound) {
    if (j.out.size() - j.m >= bound) return true;
    try {
      try {
        Grow(j, bound);
      } catch (const std::bad_alloc&) {
        RawBuffer more(j.m + bound);
        std::copy(j.out.begin(), j.out.begin() + static_cast<std::ptrdiff_t>(j.m), more.begin());
        j.out.swap(more);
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

  // Writes the next chunk's result while it is ready, and those after it; one thread at a time.
  void WriteReady(std::unique_lock<std::mutex>& lock) {
    writing_ = true;
    while (!stopped_) {
      Job* j = inFlight_[written_ % inFlight_.size()];
      if (!j || j->index != written_ || j->state != State::Pending) break;
      lock.unlock();
      const bool ends = Write(*j);
      lock.lock();
      ++written_;
      j->state = State::Free;
      j->owner->wake.notify_one();
      if (ends || j->last) Stop();
    }
    writing_ = false;
    // A chunk that waits to write itself a step at a time, its turn come.
    Job* next = inFlight_[written_ % inFlight_.size()];
    if (next && next->index == written_ && next->state == State::Converting)
      next->owner->wake.notify_one();
  }

  // Writes the chunk's result, every chunk before it written; true when the chunk ends the
  // conversion (its outcome or error kept for Run).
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

  // Under the mutex: every thread leaves at its next step.
  void Stop() {
    stopped_ = true;
    for (Slot& s : slots_) s.wake.notify_all();
  }

  const ChunkWork& work_;
  const std::size_t chunkSize_;
  const unsigned threads_;
  const bool atOffsets_;
  Source& source_;
  Sink* const sink_;
  const Outcome& refused_;
  const std::size_t firstStep_;  // the most the first step of a chunk's result may need
  std::vector<Slot> slots_;
  std::vector<Helper> helpers_;  // touched by the calling thread only
  unsigned started_ = 0;         // helpers started

  std::mutex mutex_;
  bool reading_ = false;     // a thread reads a chunk from a source read in turn
  bool cutting_ = false;     // a thread cuts chunks read at offsets
  bool writing_ = false;     // a thread writes results
  unsigned active_ = 1;      // threads that go round the steps
  bool starved_ = false;     // a conversion found no room for its result: threads leave
  bool ended_ = false;       // the input's last chunk has been cut
  bool stopped_ = false;     // the last chunk is written, or a chunk ended the conversion
  std::uint64_t taken_ = 0;  // chunks taken
  std::uint64_t cut_ = 0;    // chunks cut
  std::uint64_t written_ = 0;
  std::uint64_t next_ = 0;  // the offset of the next chunk's bytes, read at offsets
  // The chunks taken and not yet written, each at its index modulo the number of jobs (there
  // are never more of them); the others there are stale.
  std::vector<Job*> inFlight_;
  // Of the cut last made: the bytes after it, and whether that chunk goes on into the next.
  Buffer carry_;
  bool goingOn_ = false;
  // The stage and check that a chunk which goes on hands to the next before that is taken.
  struct Handed {
    std::uint64_t to = 0;
    std::unique_ptr<Stage> stage;
    std::unique_ptr<Check> check;
  } parked_;
  std::optional<Outcome> outcome_;
  std::exception_ptr error_;
};

}  // namespace

Payoff::Payoff(const Parallelism& parallel, const Source& source)
    : threads_(parallel.threads),
      each_(parallel.each),
      atOffsets_(source.ReadsAt()),
      size_(source.Size()) {}

unsigned Payoff::After(std::size_t n, Clock::duration read, Clock::duration converted,
                       Clock::duration wrote, std::uint64_t consumed) {
  using Rep = Clock::duration::rep;
  ++pieces_;
  reading_ += read;
  converting_ += converted;
  writing_ += wrote;
  if (each_ == Clock::duration::zero()) return threads_;
  Rep threads = threads_;
  const Clock::duration all = reading_ + converting_ + writing_;
  if (size_) {
    // The first piece also pays for the first use of its result's memory.
    if (pieces_ >= 2 && n > 0) {
      const double perByte =
          static_cast<double>((read + converted + wrote).count()) / static_cast<double>(n);
      if (fastest_ == 0 || perByte < fastest_) fastest_ = perByte;
    }
    if (fastest_ == 0 || *size_ <= consumed) return 1;
    const double left = fastest_ * static_cast<double>(*size_ - consumed);
    threads = std::min(threads, static_cast<Rep>(left / static_cast<double>(each_.count())));
  } else if (all < each_) {
    return 1;
  }
  // What goes one chunk at a time, the writing and (from a source read in turn) the reading,
  // bounds what more threads can gain: no more of them than keep it from holding them up, and
  // where the reading goes in turn, one fewer, for the waits at its turn.
  const Rep serial =
      std::max((writing_ + (atOffsets_ ? Clock::duration{} : reading_)).count(), Rep{1});
  threads = std::min(threads, all.count() / serial - (atOffsets_ ? 0 : 1));
  return threads < 2 ? 1 : static_cast<unsigned>(threads);
}

std::optional<Outcome> ConvertInChunks(const ChunkWork& work, Source& source, Buffer& piece,
                                       std::size_t n, Sink* sink, const Outcome& refused,
                                       const Parallelism& parallel, Begun begun, unsigned* ranOn) {
  Chunks chunks(work, parallel, source, sink, refused);
  return chunks.Run(piece, n, begun.before + n, std::move(begun.stage), std::move(begun.check),
                    ranOn);
}

}  // namespace pipeline
}  // namespace morvane

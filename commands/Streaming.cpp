#include "commands/Streaming.h"

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "commands/Adapters.h"
#include "commands/Chunks.h"
#include "commands/Operation.h"
#include "commands/Stages.h"

namespace morvane {

std::size_t Source::ReadAt(std::uint64_t, char*, std::size_t) {
  throw std::logic_error("the input cannot be read at an offset");
}

namespace pipeline {
namespace {

// Fills the buffer as far as the input goes; returns the bytes read.
std::size_t ReadPiece(Source& source, Buffer& buffer) {
  return ReadFull(source, buffer.data(), buffer.size());
}

// Collects a result that may only be written once the whole input has passed its check: up to
// a limit in memory, the rest in a spill made when the limit is first passed.
class HeldSink final : public Sink {
 public:
  HeldSink(SpillMaker makeSpill, std::size_t limit) : makeSpill_(makeSpill), limit_(limit) {}
  void Write(const char* data, std::size_t n) override {
    if (!spill_ && (!makeSpill_ || n <= limit_ - text_.size())) {
      text_.insert(text_.end(), data, data + n);
      return;
    }
    if (!spill_) spill_ = makeSpill_();
    spill_->Write(data, n);
  }
  // Writes everything held to sink, in order.
  void WriteTo(Sink& sink, Buffer& piece) {
    sink.Write(text_.data(), text_.size());
    if (!spill_) return;
    Buffer().swap(text_);
    spill_->StartReading();
    while (const std::size_t k = spill_->Read(piece.data(), piece.size()))
      sink.Write(piece.data(), k);
  }

 private:
  SpillMaker makeSpill_;
  std::size_t limit_;
  Buffer text_;
  std::unique_ptr<Spill> spill_;
};

// Counts the bytes read through it, by any thread.
class CountedSource final : public Source {
 public:
  explicit CountedSource(Source& source) : source_(source) {}
  std::size_t Read(char* buffer, std::size_t n) override {
    const std::size_t k = source_.Read(buffer, n);
    count += k;
    return k;
  }
  bool Rewind() override {
    count = 0;
    return source_.Rewind();
  }
  bool Changed() override { return source_.Changed(); }
  bool ReadsAt() const override { return source_.ReadsAt(); }
  std::optional<std::uint64_t> Size() const override { return source_.Size(); }
  std::size_t ReadAt(std::uint64_t at, char* buffer, std::size_t n) override {
    const std::size_t k = source_.ReadAt(at, buffer, n);
    count += k;
    return k;
  }
  std::atomic<std::uint64_t> count = 0;

 private:
  Source& source_;
};

// The outcome of an input that the stages refuse: the empty text, as the checks that they
// stand in for give it.
Outcome RefusedOutcome(Area writes) {
  return WriteOutcome(writes, {});
}

// Where a conversion on the calling thread may go on in chunks on more threads, once they pay.
struct Onward {
  ChunkWork work;
  Payoff payoff;
  std::size_t chunkSize;
  unsigned* ranOn;  // set to the threads it went on on
};

// Converts the pieces of the source, starting with the n bytes already in piece, through stage
// (when there is one) to sink (when there is one). With a check, every piece is checked before
// it is converted, and the first failure ends the conversion. A piece that the stage refuses
// ends it too, with nothing of that piece written and the outcome refused. With onward, the
// rest of the input goes on in chunks once threads pay.
std::optional<Outcome> Convert(std::unique_ptr<Stage>& stage, std::unique_ptr<Check>& check,
                               Source& source, Buffer& piece, std::size_t n, Sink* sink,
                               const Outcome& refused = {}, Onward* onward = nullptr) {
  // The pieces fed are of n bytes, then of piece.size() while they fill it: what they make
  // when first fed is made before the room for their results.
  if (stage) stage->Prepare(n);
  if (check) check->Prepare(n);
  Buffer out;
  auto reserve = [&](std::size_t bound) {
    if (out.size() < bound) out.resize(bound);
  };
  std::uint64_t consumed = n;
  for (;;) {
    const Clock::time_point converting = onward ? Clock::now() : Clock::time_point{};
    Clock::time_point writing;
    if (check) {
      if (std::optional<Outcome> failed = check->Feed(piece.data(), n)) return failed;
    }
    if (stage) {
      if (stage->Releases(piece.data(), n)) {
        reserve(stage->ReleaseBound());
        for (bool more = true; more;) {
          const std::size_t m = stage->Release(out.data(), more);
          if (m && sink) sink->Write(out.data(), m);
        }
      }
      reserve(stage->PieceBound(piece.data(), n));
      const std::size_t m = stage->Feed(piece.data(), n, out.data());
      if (stage->Refused()) return refused;
      writing = onward ? Clock::now() : Clock::time_point{};
      if (m && sink) sink->Write(out.data(), m);
    }
    if (n < piece.size()) break;
    const Clock::time_point reading = onward ? Clock::now() : Clock::time_point{};
    if (!stage) writing = reading;
    const std::size_t converted = n;
    n = ReadPiece(source, piece);
    if (n == 0) break;
    consumed += n;
    if (!onward) continue;
    const Clock::time_point read = Clock::now();
    const unsigned threads = onward->payoff.After(converted, read - reading, writing - converting,
                                                  reading - writing, consumed);
    // The first chunk must begin where the operation's cut rule holds (Operation::cut).
    if (threads < 2 || (consumed - n) % kCutPeriod != 0) continue;
    if (onward->ranOn) *onward->ranOn = threads;
    Buffer().swap(out);  // the chunks convert into buffers of their own
    return ConvertInChunks(onward->work, source, piece, n, sink, refused,
                           Parallelism{threads, onward->chunkSize, false},
                           Begun{consumed - n, std::move(stage), std::move(check)});
  }
  if (check) {
    if (std::optional<Outcome> failed = check->Finish()) return failed;
  }
  if (!stage) return std::nullopt;
  reserve(stage->FinishBound());
  const std::size_t m = stage->Finish(out.data());
  if (stage->Refused()) return refused;
  if (m && sink) sink->Write(out.data(), m);
  return std::nullopt;
}

}  // namespace

}  // namespace pipeline

bool IsStreamed(const Button& button) {
  return button.action == Action::Command && button.operation->pipeline;
}

Outcome RunStreamed(const Button& button, const Settings& settings, Source& source, Sink& sink,
                    std::size_t pieceSize, SpillMaker makeSpill, std::size_t holdLimit,
                    const Parallelism& parallel) {
  using namespace pipeline;
  Buffer piece(pieceSize == 0 ? 1 : pieceSize);
  std::size_t n = ReadPiece(source, piece);
  if (button.emptyCheck && n == 0)
    return Outcome{Outcome::Kind::Message, Area::None, std::string(InputMissingMessage)};

  const Operation& op = *button.operation;
  const Outcome written{Outcome::Kind::Write, button.writes, {}};
  // An input longer than its first piece is converted in chunks where the operation allows: on
  // the threads asked for from the start, or where they pay, once they do.
  const bool cut = op.cut && parallel.threads > 1 && n == piece.size();
  const bool inChunks = cut && !parallel.whereTheyPay;
  auto chunked = [&](bool stage, bool check) {
    return ChunkWork{op, settings, button.writes, stage, check};
  };
  std::optional<Onward> onward;
  auto goOn = [&](bool stage, bool check, const Parallelism& plan,
                  unsigned* ranOn = nullptr) -> Onward* {
    if (!cut) return nullptr;
    onward.emplace(Onward{chunked(stage, check), Payoff(plan, source), plan.chunkSize, ranOn});
    return &*onward;
  };
  std::unique_ptr<Stage> stage = op.pipeline(settings);
  std::unique_ptr<Check> check = op.MakeCheck(button.writes);
  std::unique_ptr<Check> none;
  if (!check) {
    if (inChunks)
      ConvertInChunks(chunked(true, false), source, piece, n, &sink, {}, parallel);
    else
      Convert(stage, none, source, piece, n, &sink, {}, goOn(true, false, parallel));
    return written;
  }
  if (n == piece.size() && source.Rewind()) {
    // A file: check all of it first, then read it again to convert it. The second reading must
    // see the bytes the first one passed: the same count, passing the same check, the file
    // unchanged by its size and modification time.
    CountedSource counted(source);
    // Where threads paid on the first reading, they are started at once for the second.
    Parallelism second = parallel;
    n = ReadPiece(counted, piece);
    if (inChunks) {
      if (std::optional<Outcome> failed =
              ConvertInChunks(chunked(false, true), counted, piece, n, nullptr, {}, parallel))
        return *failed;
    } else {
      std::unique_ptr<Stage> noStage;
      unsigned ranOn = 1;
      if (std::optional<Outcome> failed = Convert(noStage, check, counted, piece, n, nullptr, {},
                                                  goOn(false, true, parallel, &ranOn)))
        return *failed;
      if (ranOn > 1) second = {ranOn, parallel.chunkSize, false};
    }
    const std::uint64_t checked = counted.count;
    if (counted.Changed()) throw InputChanged();
    if (!counted.Rewind()) throw std::runtime_error("the input cannot be read a second time");
    // The check again on the second reading, unless the stages refuse what it refuses.
    if (op.checkedByStages || op.secondReadingByStages)
      check.reset();
    else
      check = op.MakeCheck(button.writes);
    try {
      n = ReadPiece(counted, piece);
      const std::optional<Outcome> failed =
          cut && !second.whereTheyPay ? ConvertInChunks(chunked(true, check != nullptr), counted,
                                                        piece, n, &sink, {}, second)
                                      : Convert(stage, check, counted, piece, n, &sink, {},
                                                goOn(true, check != nullptr, second));
      if (failed) throw InputChanged();
    } catch (const Exception&) {
      throw InputChanged();
    }
    if (counted.count != checked || counted.Changed()) throw InputChanged();
    return written;
  }
  // Input that can be read only once, or that fits in one piece: check and convert in one
  // pass, holding the result back until the whole input has passed. Where the stages refuse
  // what the check refuses, they alone judge it.
  if (op.checkedByStages) check.reset();
  try {
    HeldSink held(makeSpill, holdLimit);
    const Outcome refused = RefusedOutcome(button.writes);
    if (std::optional<Outcome> failed =
            inChunks ? ConvertInChunks(chunked(true, check != nullptr), source, piece, n, &held,
                                       refused, parallel)
                     : Convert(stage, check, source, piece, n, &held, refused,
                               goOn(true, check != nullptr, parallel)))
      return *failed;
    held.WriteTo(sink, piece);
    return written;
  } catch (const Exception& e) {
    // A check that lets through what its conversion then refuses.
    return Outcome{Outcome::Kind::Error, Area::None, ErrorText(e.Message())};
  }
}

}  // namespace morvane

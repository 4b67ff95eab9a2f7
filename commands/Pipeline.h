// The pieces that the command layer's operations are built from: stages that convert bytes
// piece by piece, checks that a whole input must pass before anything is written, and the
// record that describes one operation.
//
// Internal to the command layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/CodePage.h"
#include "commands/Commands.h"
#include "commands/Streaming.h"
#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"
#include "crypto/CRC32.h"
#include "crypto/MD5.h"
#include "crypto/RC4.h"
#include "crypto/UEncrypt.h"

namespace morvane {
namespace pipeline {

// Every buffer that input is read into or a result written from starts on a 64-byte boundary:
// the kernel copies to and from such a buffer several times faster than from one that malloc
// places 16 bytes past a boundary.
constexpr std::size_t kBufferAlignment = 64;

template <class T>
struct AlignedAllocator {
  using value_type = T;
  AlignedAllocator() = default;
  template <class U>
  AlignedAllocator(const AlignedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(kBufferAlignment)));
  }
  void deallocate(T* p, std::size_t) noexcept {
    ::operator delete(p, std::align_val_t(kBufferAlignment));
  }
  template <class U>
  bool operator==(const AlignedAllocator<U>&) const noexcept {
    return true;
  }
};

// The byte buffer of the streaming path.
using Buffer = std::vector<char, AlignedAllocator<char>>;

// One step of a conversion: bytes in, bytes out, piece by piece.
class Stage {
 public:
  virtual ~Stage() = default;
  // Bytes out must hold before Feed of n bytes, and before Finish.
  virtual std::size_t FeedBound(std::size_t n) const = 0;
  virtual std::size_t FinishBound() const { return 0; }
  // Bytes out must hold before Feed of this very piece; at most FeedBound(n).
  virtual std::size_t PieceBound(const char*, std::size_t n) const { return FeedBound(n); }
  virtual std::size_t Feed(const char* in, std::size_t n, char* out) = 0;
  virtual std::size_t Finish(char*) { return 0; }
  // True once the input fed so far is one that the stage refuses without an exception (a
  // decoder that finds malformed input); what the last Feed or Finish wrote is then to be dropped.
  virtual bool Refused() const { return false; }
  // True when the piece in, n (fed next) shows that input held back from earlier pieces must
  // now be written. Release then writes it in steps of at most kReleaseBound bytes, setting more
  // to false with the last step; Feed of the piece then needs no more than FeedBound(n).
  virtual bool Releases(const char*, std::size_t) const { return false; }
  virtual std::size_t Release(char*, bool& more) {
    more = false;
    return 0;
  }
};

// Held bytes one Release step decodes, and the most it writes.
constexpr std::size_t kReleaseChars = 256 * 1024;
constexpr std::size_t kReleaseBound = Base64AlphabetDecoder::ReleaseBound(kReleaseChars);

// A codec core of ConvBaseCores.h or CodePage.h as a stage.
template <class Core>
class CoreStage final : public Stage {
 public:
  template <class... Args>
  explicit CoreStage(Args&&... args) : core_(std::forward<Args>(args)...) {}
  std::size_t FeedBound(std::size_t n) const override { return core_.FeedBound(n); }
  std::size_t FinishBound() const override { return static_cast<std::size_t>(core_.FinishBound()); }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    return core_.Feed(in, n, out);
  }
  std::size_t Finish(char* out) override { return core_.Finish(out); }
  bool Refused() const override {
    if constexpr (requires(const Core& c) { c.Malformed(); })
      return core_.Malformed();
    else
      return false;
  }

 private:
  Core core_;
};

// The alphabet Base64 decoder holds back a run of ignore-set bytes that may turn out to be
// trailing; once a piece shows that it is not, the run goes out in bounded steps.
class Base64DecodeStage final : public Stage {
 public:
  explicit Base64DecodeStage(const AlphabetDecoding& decoding) : core_(decoding) {}
  std::size_t FeedBound(std::size_t n) const override { return core_.FeedBound(n); }
  std::size_t FinishBound() const override { return core_.FinishBound(); }
  // A piece of ignore-set bytes only is added to the held run and writes nothing.
  std::size_t PieceBound(const char* in, std::size_t n) const override {
    return core_.EndsHeldRun(in, n) ? core_.FeedBound(n) : 0;
  }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    return core_.Feed(in, n, out);
  }
  std::size_t Finish(char* out) override { return core_.Finish(out); }
  bool Releases(const char* in, std::size_t n) const override {
    return core_.Held() > 0 && core_.EndsHeldRun(in, n);
  }
  std::size_t Release(char* out, bool& more) override {
    const std::size_t m = core_.ReleaseHeld(kReleaseChars, out);
    more = core_.Held() > 0;
    return m;
  }

 private:
  Base64AlphabetDecoder core_;
};

inline const std::uint8_t* Bytes(const char* p) {
  return reinterpret_cast<const std::uint8_t*>(p);
}
inline std::uint8_t* Bytes(char* p) {
  return reinterpret_cast<std::uint8_t*>(p);
}

class Rc4Stage final : public Stage {
 public:
  explicit Rc4Stage(const Settings& s)
      : stream_(s.rc4Key.data(), static_cast<std::int32_t>(s.rc4Key.size())) {}
  std::size_t FeedBound(std::size_t n) const override { return n; }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    stream_.Crypt(Bytes(in), Bytes(out), static_cast<std::int64_t>(n));
    return n;
  }

 private:
  Rc4Stream stream_;
};

class XorEncodeStage final : public Stage {
 public:
  XorEncodeStage(std::uint16_t key, bool hex) : xor_(key), hex_(hex) {}
  std::size_t FeedBound(std::size_t n) const override { return hex_ ? 2 * n : n; }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    if (hex_) return static_cast<std::size_t>(xor_.ProcessToHex(Bytes(in), n, out) - out);
    xor_.Process(Bytes(in), Bytes(out), n);
    return n;
  }

 private:
  XorEncoder xor_;
  bool hex_;
};

class XorDecodeStage final : public Stage {
 public:
  explicit XorDecodeStage(std::uint16_t key) : xor_(key) {}
  std::size_t FeedBound(std::size_t n) const override { return n; }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    xor_.Process(Bytes(in), Bytes(out), n);
    return n;
  }

 private:
  XorDecoder xor_;
};

class NotHexStage final : public Stage {
 public:
  std::size_t FeedBound(std::size_t n) const override { return 2 * n; }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    return static_cast<std::size_t>(WriteNotHex(Bytes(in), n, out) - out);
  }
};

// Hexadecimal pairs to bytes (HexToText), or to their complements: a pair may be cut by the end
// of a piece; an odd last character is dropped; a bad pair raises HexToText's conversion error.
class HexPairsStage final : public Stage {
 public:
  explicit HexPairsStage(bool complement = false) : complement_(complement) {}
  std::size_t FeedBound(std::size_t n) const override { return n / 2 + 1; }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    return Run(in, n, Bytes(out));
  }
  // Feed that writes nothing (out null): raises what Feed of the same piece raises.
  void Scan(const char* in, std::size_t n) { Run(in, n, nullptr); }
  std::size_t Finish(char*) override {
    held_ = false;
    return 0;
  }

 private:
  std::size_t Run(const char* in, std::size_t n, std::uint8_t* out) {
    const char* p = in;
    const char* end = in + n;
    std::uint8_t* w = out;
    std::uint8_t dropped;
    if (held_ && p != end) {
      const char pair[2] = {first_, *p++};
      if (Read(pair, 1, out ? w : &dropped) != 1) ThrowBadHexPair(pair[0], pair[1]);
      if (out) ++w;
      held_ = false;
    }
    const std::size_t pairs = static_cast<std::size_t>(end - p) / 2;
    const std::size_t good = out ? Read(p, pairs, w) : CountHexPairs(p, pairs);
    if (good != pairs) ThrowBadHexPair(p[2 * good], p[2 * good + 1]);
    if (out) w += pairs;
    p += 2 * pairs;
    if (p != end) {
      first_ = *p;
      held_ = true;
    }
    return static_cast<std::size_t>(w - out);
  }
  std::size_t Read(const char* hex, std::size_t pairs, std::uint8_t* out) const {
    return complement_ ? ReadNotHexPairs(hex, pairs, out) : ReadHexPairs(hex, pairs, out);
  }
  bool complement_;
  bool held_ = false;
  char first_ = 0;
};

class Md5Stage final : public Stage {
 public:
  Md5Stage() { DigestStart(state_); }
  std::size_t FeedBound(std::size_t) const override { return 0; }
  std::size_t FinishBound() const override { return 32; }
  std::size_t Feed(const char* in, std::size_t n, char*) override {
    DigestAdd(state_, in, n);
    return 0;
  }
  std::size_t Finish(char* out) override {
    Digest digest{};
    DigestFinish(state_, digest);
    const std::string hex = DigestToHex(digest);
    hex.copy(out, hex.size());
    return hex.size();
  }

 private:
  DigestState state_;
};

class Crc32Stage final : public Stage {
 public:
  std::size_t FeedBound(std::size_t) const override { return 0; }
  std::size_t FinishBound() const override { return 24; }
  std::size_t Feed(const char* in, std::size_t n, char*) override {
    crc_ = Crc32Update(crc_, in, n);
    return 0;
  }
  std::size_t Finish(char* out) override {
    const std::string line = Crc32ResultText(crc_);
    line.copy(out, line.size());
    return line.size();
  }

 private:
  std::uint32_t crc_ = 0;
};

// first's output is second's input.
class Chain final : public Stage {
 public:
  Chain(std::unique_ptr<Stage> first, std::unique_ptr<Stage> second)
      : first_(std::move(first)), second_(std::move(second)) {}
  std::size_t FeedBound(std::size_t n) const override {
    return second_->FeedBound(first_->FeedBound(n));
  }
  std::size_t FinishBound() const override {
    return second_->FeedBound(first_->FinishBound()) + second_->FinishBound();
  }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    Reserve(first_->FeedBound(n));
    const std::size_t m = first_->Feed(in, n, middle_.data());
    return second_->Feed(middle_.data(), m, out);
  }
  bool Refused() const override { return first_->Refused() || second_->Refused(); }
  std::size_t Finish(char* out) override {
    Reserve(first_->FinishBound());
    const std::size_t m = first_->Finish(middle_.data());
    const std::size_t k = second_->Feed(middle_.data(), m, out);
    return k + second_->Finish(out + k);
  }

 private:
  void Reserve(std::size_t n) {
    if (middle_.size() < n) middle_.resize(n);
  }
  std::unique_ptr<Stage> first_, second_;
  Buffer middle_;
};

template <class S, class... Args>
std::unique_ptr<Stage> Make(Args&&... args) {
  return std::make_unique<S>(std::forward<Args>(args)...);
}
inline std::unique_ptr<Stage> Then(std::unique_ptr<Stage> a, std::unique_ptr<Stage> b) {
  return std::make_unique<Chain>(std::move(a), std::move(b));
}

// A check that the whole text must pass before anything is written; Feed gives the outcome
// that ends the command at the first piece that fails.
class Check {
 public:
  virtual ~Check() = default;
  virtual std::optional<Outcome> Feed(const char* in, std::size_t n) = 0;
  // After the last piece.
  virtual std::optional<Outcome> Finish() { return std::nullopt; }
};

// IsValidCode judges every character on its own, so the pieces may be judged one by one.
class CodeCheck final : public Check {
 public:
  CodeCheck(std::uint8_t base, std::string_view message) : base_(base), message_(message) {}
  std::optional<Outcome> Feed(const char* in, std::size_t n) override {
    if (IsValidCode(std::string_view(in, n), base_)) return std::nullopt;
    return Outcome{Outcome::Kind::Message, Area::None, std::string(message_)};
  }

 private:
  std::uint8_t base_;
  std::string_view message_;
};

// Base64ToBytes writes nothing when any character lies outside its alphabet.
class AlphabetCheck final : public Check {
 public:
  explicit AlphabetCheck(Area writes) : writes_(writes) {}
  std::optional<Outcome> Feed(const char* in, std::size_t n) override {
    if (BitStreamBase64Decoder::AllInAlphabet(in, n)) return std::nullopt;
    return Outcome{Outcome::Kind::Write, writes_, {}};
  }

 private:
  Area writes_;
};

// HexToText returns no partial result: the first bad pair is the outcome.
class HexCheck final : public Check {
 public:
  explicit HexCheck(Area) {}
  std::optional<Outcome> Feed(const char* in, std::size_t n) override {
    try {
      pairs_.Scan(in, n);
    } catch (const Exception& e) {
      return Outcome{Outcome::Kind::Error, Area::None, ErrorText(e.Message())};
    }
    return std::nullopt;
  }

 private:
  HexPairsStage pairs_;
};

// Utf8ToAnsi gives the empty text for malformed UTF-8 (after UrlDecode).
class Utf8Check final : public Check {
 public:
  explicit Utf8Check(Area writes) : writes_(writes) {}
  std::optional<Outcome> Feed(const char* in, std::size_t n) override {
    utf8_.Scan(in, n);
    return Verdict();
  }
  std::optional<Outcome> Finish() override {
    utf8_.Finish(nullptr);  // writes nothing
    return Verdict();
  }

 private:
  std::optional<Outcome> Verdict() const {
    if (!utf8_.Malformed()) return std::nullopt;
    return Outcome{Outcome::Kind::Write, writes_, {}};
  }
  Area writes_;
  UrlUtf8ToAnsiDecoder utf8_;
};

// How an operation takes its input, judges it and produces its result. Exactly one of
// pipeline and whole is set for an operation that produces a result; neither for one that
// answers with a fixed message or does nothing.
struct Operation {
  // How morvane-cli names it within its group, and its line in morvane-cli --help.
  std::string_view cliName;
  std::string_view description;
  // False for the operations that ignore the areas' text.
  bool readsText = true;
  // An empty text gets InputMissingMessage.
  bool emptyCheck = true;
  // A text that fails the validity check gets validMessage: IsValidCode when codes is true,
  // else IsValidNumber, in validBase; no such check when validBase is 0.
  std::uint8_t validBase = 0;
  bool codes = false;
  std::string_view validMessage = {};
  // The check a checked decoder runs over the whole input before anything is written; its
  // failure is the outcome of the operation.
  std::unique_ptr<Check> (*wholeCheck)(Area writes) = nullptr;
  // True when the pipeline itself refuses every input that wholeCheck refuses, with the same
  // outcome: by the exception whose error the check gives, or through Stage::Refused where the
  // check gives the empty text. The pipeline then runs alone, except on the first reading of a
  // file, which is checked before anything is written.
  bool checkedByStages = false;
  // True when the pipeline refuses (Stage::Refused) every input that the validity check or
  // wholeCheck refuses, though the check answers otherwise (a message): the second reading of a
  // file, where any refusal means that the file changed, then runs without the check.
  bool secondReadingByStages = false;
  // The result, worked out in pieces through the stages of a pipeline...
  std::unique_ptr<Stage> (*pipeline)(const Settings& settings) = nullptr;
  // ...or from the whole text at once, for the operations that cannot run in pieces.
  std::string (*whole)(std::string_view text, const Settings& settings) = nullptr;
  // A fixed message given whatever the input, instead of a result.
  std::string_view answer = {};
  // Where a pipeline may be cut, so that chunks of the input are converted apart, each by a
  // stage and check of its own, and their results joined in order give the result of one
  // pipeline over the whole: given the bytes of a chunk, the largest k <= n after which the
  // stage and the check are as new, or 0 when there is none. A chunk whose bytes have no cut
  // goes on with the stage and check of the one before, so a rule that can give 0 for n of
  // kMinChunk or more must not depend on what came before in. Null where the state runs
  // through the whole input.
  std::size_t (*cut)(const char* in, std::size_t n) = nullptr;

  constexpr bool Produces() const { return pipeline || whole || !answer.empty(); }
  // The check that the whole input must pass before anything is written, or null.
  std::unique_ptr<Check> MakeCheck(Area writes) const {
    if (validBase != 0 && codes) return std::make_unique<CodeCheck>(validBase, validMessage);
    return wholeCheck ? wholeCheck(writes) : nullptr;
  }
};

template <class C>
std::unique_ptr<Check> MakeCheckOf(Area writes) {
  return std::make_unique<C>(writes);
}

// Runs the operation on the whole text as one piece: the outcome CommandLayer::Run gives.
Outcome RunWhole(const Operation& op, Area writes, const Settings& settings, std::string_view text);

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

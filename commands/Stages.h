// Stages: steps of a conversion that take bytes in and give bytes out piece by piece, the
// aligned buffers they work in, and stages joined one after the other.
//
// Internal to the command layer.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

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
  // Makes ahead whatever the stage would make on its first Feed of pieces of up to n bytes
  // (tables it derives when first needed), so that a runner has that memory taken, or finds
  // it short (std::bad_alloc), before it sizes its own buffers. Nothing by default.
  virtual void Prepare(std::size_t) {}
  // True once the input fed so far is one that the stage refuses without an exception (a
  // decoder that finds malformed input); what the last Feed or Finish wrote is then to be dropped.
  virtual bool Refused() const { return false; }
  // True when the piece in, n (fed next) shows that input held back from earlier pieces must
  // now be written. Release then writes it in steps of at most ReleaseBound() bytes, setting
  // more to false with the last step; Feed of the piece then needs no more than FeedBound(n).
  virtual bool Releases(const char*, std::size_t) const { return false; }
  virtual std::size_t ReleaseBound() const { return 0; }
  virtual std::size_t Release(char*, bool& more) {
    more = false;
    return 0;
  }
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
  void Prepare(std::size_t n) override {
    first_->Prepare(n);
    second_->Prepare(first_->FeedBound(n));
  }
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
}  // namespace pipeline
}  // namespace morvane

// Helpers of the fuzz targets alone: reading parameters off the front of an input and checks
// that abort with a message (libFuzzer keeps the input as a crash). The reference models, the
// piece feeding and the memory source and sink come from the test kit (tests/support), which
// the unit tests share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/support/Pieces.h"
#include "tests/support/References.h"

namespace morvane::fuzz {

using namespace morvane::kit;

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "\n*** invariant failed: %s (%s:%d)\n", what, file, line);
  std::fflush(stderr);
  std::abort();
}

#define FUZZ_CHECK(cond) \
  ((cond) ? static_cast<void>(0) : ::morvane::fuzz::Fail(#cond, __FILE__, __LINE__))

// Runs the statement and checks that it raises exactly the exception type E with the message.
#define FUZZ_EXPECT_THROW(stmt, E, message)                                                       \
  do {                                                                                            \
    bool thrown_ = false;                                                                         \
    try {                                                                                         \
      stmt;                                                                                       \
    } catch (const E& e_) {                                                                       \
      thrown_ = true;                                                                             \
      if (e_.Message() != (message)) ::morvane::fuzz::Fail("message of " #E, __FILE__, __LINE__); \
    }                                                                                             \
    if (!thrown_) ::morvane::fuzz::Fail("expected " #E " from " #stmt, __FILE__, __LINE__);       \
  } while (0)

// Takes parameters off the front of the input; past its end every read gives zeros.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}

  std::uint8_t Byte() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }
  std::uint16_t U16() {
    std::uint16_t lo = Byte();
    return static_cast<std::uint16_t>(lo | (Byte() << 8));
  }
  std::string_view Take(std::size_t k) {
    if (k > n_) k = n_;
    std::string_view out(reinterpret_cast<const char*>(p_), k);
    p_ += k;
    n_ -= k;
    return out;
  }
  std::string_view Rest() { return Take(n_); }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
};

}  // namespace morvane::fuzz

// The RC4 stream cipher over caller-owned byte buffers.
#pragma once

#include <array>
#include <cstdint>

#include "common/Exceptions.h"

namespace morvane {

// The RC4 permutation; the stream indices live only inside one Rc4Crypt call.
struct Rc4State {
  std::array<std::uint8_t, 256> S{};
};

// Key schedule with the key repeated over 256 bytes. Raises Exception "RC4: Invalid key length"
// for a length outside 1 to 256 and leaves the state as it was.
void Rc4SetKey(Rc4State& state, const std::uint8_t* key, std::int32_t keyLength);
// XORs length bytes of input with the key stream into output, starting the indices at 0.
// output may equal input. A length of 0 or less does nothing.
void Rc4Crypt(Rc4State& state, const std::uint8_t* input, std::uint8_t* output,
              std::int64_t length);

// The output generator itself, with the stream indices kept by the caller: consecutive calls
// with the same i and j continue one key stream. Rc4Crypt is this with i = j = 0.
void Rc4CryptContinue(Rc4State& state, std::uint8_t& i, std::uint8_t& j, const std::uint8_t* input,
                      std::uint8_t* output, std::int64_t length);

// One message encrypted or decrypted in pieces: the result over any split of the message equals
// one Rc4Crypt call directly after the key schedule.
class Rc4Stream {
 public:
  // Starts a message on a copy of an already keyed state.
  explicit Rc4Stream(const Rc4State& keyed) : state_(keyed) {}
  // Runs the key schedule itself; raises like Rc4SetKey.
  Rc4Stream(const std::uint8_t* key, std::int32_t keyLength) { Rc4SetKey(state_, key, keyLength); }

  // output may equal input; a length of 0 or less does nothing.
  void Crypt(const std::uint8_t* input, std::uint8_t* output, std::int64_t length) {
    Rc4CryptContinue(state_, i_, j_, input, output, length);
  }

  const Rc4State& State() const { return state_; }

 private:
  Rc4State state_;
  std::uint8_t i_ = 0;
  std::uint8_t j_ = 0;
};

}  // namespace morvane

// The RC4 stream cipher over caller-owned byte buffers.
#pragma once

#include <array>
#include <cstdint>

#include "Exceptions.h"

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

}  // namespace morvane

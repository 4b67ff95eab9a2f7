#include "RC4.h"

namespace morvane {

void Rc4SetKey(Rc4State& state, const std::uint8_t* key, std::int32_t keyLength) {
  if (keyLength < 1 || keyLength > 256) throw Exception("RC4: Invalid key length");
  std::uint8_t repeated[256];
  for (int k = 0; k < 256; ++k) {
    state.S[k] = static_cast<std::uint8_t>(k);
    repeated[k] = key[k % keyLength];
  }
  unsigned j = 0;
  for (int k = 0; k < 256; ++k) {
    const std::uint8_t t = state.S[k];
    j = (j + t + repeated[k]) & 0xFF;
    state.S[k] = state.S[j];
    state.S[j] = t;
  }
}

void Rc4CryptContinue(Rc4State& state, std::uint8_t& i, std::uint8_t& j, const std::uint8_t* input,
                      std::uint8_t* output, std::int64_t length) {
  if (length <= 0) return;
  // The permutation is worked on in a local table of machine words: no byte-sized partial
  // register writes in the loop, and the compiler keeps the indices in registers.
  std::uint32_t s[256];
  for (int k = 0; k < 256; ++k) s[k] = state.S[k];
  std::uint32_t x = i;
  std::uint32_t y = j;
  const auto n = static_cast<std::uint64_t>(length);
  for (std::uint64_t k = 0; k < n; ++k) {
    x = (x + 1) & 0xFF;
    const std::uint32_t tx = s[x];
    y = (y + tx) & 0xFF;
    const std::uint32_t ty = s[y];
    s[x] = ty;
    s[y] = tx;
    // Read before write, so output may be input.
    output[k] = static_cast<std::uint8_t>(input[k] ^ s[(tx + ty) & 0xFF]);
  }
  for (int k = 0; k < 256; ++k) state.S[k] = static_cast<std::uint8_t>(s[k]);
  i = static_cast<std::uint8_t>(x);
  j = static_cast<std::uint8_t>(y);
}

void Rc4Crypt(Rc4State& state, const std::uint8_t* input, std::uint8_t* output,
              std::int64_t length) {
  std::uint8_t i = 0;
  std::uint8_t j = 0;
  Rc4CryptContinue(state, i, j, input, output, length);
}

}  // namespace morvane

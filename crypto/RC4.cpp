#include "RC4.h"

#include <cstring>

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
  // One step of the output generator at the index x; yields the key stream byte.
  auto step = [&s, &y](std::uint32_t x) -> std::uint32_t {
    const std::uint32_t tx = s[x];
    y = (y + tx) & 0xFF;
    const std::uint32_t ty = s[y];
    s[x] = ty;
    s[y] = tx;
    return s[(tx + ty) & 0xFF];
  };
  const auto n = static_cast<std::uint64_t>(length);
  std::uint64_t k = 0;
  // Single steps until x is a multiple of eight, so that within each group of eight below x
  // runs up without wrapping (only the eighth step can reach 256 and wraps to 0).
  for (; k < n && (x & 7) != 0; ++k) {
    x = (x + 1) & 0xFF;
    output[k] = static_cast<std::uint8_t>(input[k] ^ step(x));
  }
  // Eight key stream bytes are gathered into one word and XORed with eight input bytes at once;
  // the input word is read before the output word is written, so output may be input.
  for (; k + 8 <= n; k += 8) {
    std::uint64_t stream = step(x + 1);
    stream |= std::uint64_t{step(x + 2)} << 8;
    stream |= std::uint64_t{step(x + 3)} << 16;
    stream |= std::uint64_t{step(x + 4)} << 24;
    stream |= std::uint64_t{step(x + 5)} << 32;
    stream |= std::uint64_t{step(x + 6)} << 40;
    stream |= std::uint64_t{step(x + 7)} << 48;
    x = (x + 8) & 0xFF;
    stream |= std::uint64_t{step(x)} << 56;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    stream = __builtin_bswap64(stream);
#endif
    std::uint64_t word;
    std::memcpy(&word, input + k, 8);
    word ^= stream;
    std::memcpy(output + k, &word, 8);
  }
  for (; k < n; ++k) {
    x = (x + 1) & 0xFF;
    output[k] = static_cast<std::uint8_t>(input[k] ^ step(x));
  }
  for (int m = 0; m < 256; ++m) state.S[m] = static_cast<std::uint8_t>(s[m]);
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

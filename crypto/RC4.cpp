#include "crypto/RC4.h"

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
  // Groups of eight steps. Within a group the indices x + 1 to x + 7 are constant offsets from
  // p and never wrap; only the eighth and the one after it are taken modulo 256. The value at
  // the next index is read before the current swap is stored, so that the read does not wait
  // for the store to the index y, known only late: the swap can change that value only when y
  // is the next index, and then it is the current tx. The branch on that is almost never taken.
  // Eight key stream bytes are gathered into one word and XORed with eight input bytes at once;
  // the input word is read before the output word is written, so output may be input.
  if (k + 8 <= n) {
    std::uint32_t tx = s[(x + 1) & 0xFF];
    for (; k + 8 <= n; k += 8) {
      std::uint32_t* const p = s + x;
      const std::uint32_t x8 = (x + 8) & 0xFF;
      const std::uint32_t x9 = (x + 9) & 0xFF;
      std::uint64_t stream = 0;
      // The step at the entry at, whose value is tx; next is the entry of the index nextIndex.
      auto step8 = [&s, &y, &tx, &stream](std::uint32_t* at, std::uint32_t nextIndex,
                                          const std::uint32_t* next, int shift) {
        y = (y + tx) & 0xFF;
        const std::uint32_t ty = s[y];
        std::uint32_t nextTx = tx;
        if (y != nextIndex) [[likely]]
          nextTx = *next;
        *at = ty;
        s[y] = tx;
        stream |= std::uint64_t{s[(tx + ty) & 0xFF]} << shift;
        tx = nextTx;
      };
      step8(p + 1, x + 2, p + 2, 0);
      step8(p + 2, x + 3, p + 3, 8);
      step8(p + 3, x + 4, p + 4, 16);
      step8(p + 4, x + 5, p + 5, 24);
      step8(p + 5, x + 6, p + 6, 32);
      step8(p + 6, x + 7, p + 7, 40);
      step8(p + 7, x8, s + x8, 48);
      step8(s + x8, x9, s + x9, 56);
      x = x8;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      stream = __builtin_bswap64(stream);
#endif
      std::uint64_t word;
      std::memcpy(&word, input + k, 8);
      word ^= stream;
      std::memcpy(output + k, &word, 8);
    }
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

/*
 * Computes MD5 digests of byte messages, in one call or piece by piece. DigestStart sets the
 * chaining words, DigestAdd may then run many times, and DigestFinish pads the message and writes
 * the result. Between calls the DigestState carries the chaining words, the bit count and the
 * bytes of an unfinished block. Full blocks go through CompressBlocks, straight from the caller's
 * memory where possible.
 */
#include "crypto/MD5.h"

#include <bit>
#include <cstring>

namespace morvane {

namespace {

// The four step kinds: a = b + ((a + f(b, c, d) + x + t) <<< s).
inline void StepF(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t x, int s, std::uint32_t t) {
  // Picks the bit of c where b is 1 and the bit of d where b is 0, with no need for ~b.
  a = b + std::rotl(a + (d ^ (b & (c ^ d))) + x + t, s);
}
// (b & d) and (c & ~d) share no bits, so they may be added one after the other.
inline void StepG(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t x, int s, std::uint32_t t) {
  a = b + std::rotl(a + (c & ~d) + x + t + (b & d), s);
}
inline void StepH(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t x, int s, std::uint32_t t) {
  a = b + std::rotl(a + (b ^ c ^ d) + x + t, s);
}
inline void StepI(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t x, int s, std::uint32_t t) {
  a = b + std::rotl(a + (c ^ (b | ~d)) + x + t, s);
}

// Compresses count consecutive 64-byte blocks read where they lie; the chaining value stays in
// locals across blocks.
void CompressBlocks(std::uint32_t state[4], const std::uint8_t* p, std::size_t count) {
  std::uint32_t sa = state[0];
  std::uint32_t sb = state[1];
  std::uint32_t sc = state[2];
  std::uint32_t sd = state[3];
  // A count of 0 skips the loop and stores the state back unchanged, so DigestAdd need not test
  // for it.
  for (; count > 0; --count, p += 64) {
    std::uint32_t x[16];
    // The copy lets p have any alignment.
    std::memcpy(x, p, 64);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    // MD5 reads its words low byte first, so a big-endian machine has to swap them.
    for (auto& w : x) w = __builtin_bswap32(w);
#endif
    std::uint32_t a = sa;
    std::uint32_t b = sb;
    std::uint32_t c = sc;
    std::uint32_t d = sd;
    // Round 1.
    StepF(a, b, c, d, x[0], 7, 0xd76aa478);
    // The roles rotate by one variable each step, so every step builds on the result just computed
    // and the steps cannot be reordered.
    StepF(d, a, b, c, x[1], 12, 0xe8c7b756);
    StepF(c, d, a, b, x[2], 17, 0x242070db);
    StepF(b, c, d, a, x[3], 22, 0xc1bdceee);
    StepF(a, b, c, d, x[4], 7, 0xf57c0faf);
    StepF(d, a, b, c, x[5], 12, 0x4787c62a);
    StepF(c, d, a, b, x[6], 17, 0xa8304613);
    StepF(b, c, d, a, x[7], 22, 0xfd469501);
    StepF(a, b, c, d, x[8], 7, 0x698098d8);
    StepF(d, a, b, c, x[9], 12, 0x8b44f7af);
    StepF(c, d, a, b, x[10], 17, 0xffff5bb1);
    StepF(b, c, d, a, x[11], 22, 0x895cd7be);
    StepF(a, b, c, d, x[12], 7, 0x6b901122);
    StepF(d, a, b, c, x[13], 12, 0xfd987193);
    StepF(c, d, a, b, x[14], 17, 0xa679438e);
    StepF(b, c, d, a, x[15], 22, 0x49b40821);
    // Round 2.
    StepG(a, b, c, d, x[1], 5, 0xf61e2562);
    // The word index advances by 5 modulo 16 in this round, by 3 in the next and by 7 in the last.
    StepG(d, a, b, c, x[6], 9, 0xc040b340);
    StepG(c, d, a, b, x[11], 14, 0x265e5a51);
    StepG(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    StepG(a, b, c, d, x[5], 5, 0xd62f105d);
    StepG(d, a, b, c, x[10], 9, 0x02441453);
    StepG(c, d, a, b, x[15], 14, 0xd8a1e681);
    StepG(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    StepG(a, b, c, d, x[9], 5, 0x21e1cde6);
    StepG(d, a, b, c, x[14], 9, 0xc33707d6);
    StepG(c, d, a, b, x[3], 14, 0xf4d50d87);
    StepG(b, c, d, a, x[8], 20, 0x455a14ed);
    StepG(a, b, c, d, x[13], 5, 0xa9e3e905);
    StepG(d, a, b, c, x[2], 9, 0xfcefa3f8);
    StepG(c, d, a, b, x[7], 14, 0x676f02d9);
    StepG(b, c, d, a, x[12], 20, 0x8d2a4c8a);
    // Round 3.
    StepH(a, b, c, d, x[5], 4, 0xfffa3942);
    StepH(d, a, b, c, x[8], 11, 0x8771f681);
    StepH(c, d, a, b, x[11], 16, 0x6d9d6122);
    StepH(b, c, d, a, x[14], 23, 0xfde5380c);
    StepH(a, b, c, d, x[1], 4, 0xa4beea44);
    StepH(d, a, b, c, x[4], 11, 0x4bdecfa9);
    StepH(c, d, a, b, x[7], 16, 0xf6bb4b60);
    StepH(b, c, d, a, x[10], 23, 0xbebfbc70);
    StepH(a, b, c, d, x[13], 4, 0x289b7ec6);
    StepH(d, a, b, c, x[0], 11, 0xeaa127fa);
    StepH(c, d, a, b, x[3], 16, 0xd4ef3085);
    StepH(b, c, d, a, x[6], 23, 0x04881d05);
    StepH(a, b, c, d, x[9], 4, 0xd9d4d039);
    StepH(d, a, b, c, x[12], 11, 0xe6db99e5);
    StepH(c, d, a, b, x[15], 16, 0x1fa27cf8);
    StepH(b, c, d, a, x[2], 23, 0xc4ac5665);
    // Round 4.
    StepI(a, b, c, d, x[0], 6, 0xf4292244);
    StepI(d, a, b, c, x[7], 10, 0x432aff97);
    StepI(c, d, a, b, x[14], 15, 0xab9423a7);
    StepI(b, c, d, a, x[5], 21, 0xfc93a039);
    StepI(a, b, c, d, x[12], 6, 0x655b59c3);
    StepI(d, a, b, c, x[3], 10, 0x8f0ccc92);
    StepI(c, d, a, b, x[10], 15, 0xffeff47d);
    StepI(b, c, d, a, x[1], 21, 0x85845dd1);
    StepI(a, b, c, d, x[8], 6, 0x6fa87e4f);
    StepI(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    StepI(c, d, a, b, x[6], 15, 0xa3014314);
    StepI(b, c, d, a, x[13], 21, 0x4e0811a1);
    StepI(a, b, c, d, x[4], 6, 0xf7537e82);
    StepI(d, a, b, c, x[11], 10, 0xbd3af235);
    StepI(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    StepI(b, c, d, a, x[9], 21, 0xeb86d391);
    // Adding the block's input value to its result gives the chaining value for the next block.
    sa += a;
    sb += b;
    sc += c;
    sd += d;
  }
  state[0] = sa;
  state[1] = sb;
  state[2] = sc;
  state[3] = sd;
}

}  // namespace

void DigestStart(DigestState& ctx) {
  ctx.state[0] = 0x67452301;
  ctx.state[1] = 0xEFCDAB89;
  ctx.state[2] = 0x98BADCFE;
  ctx.state[3] = 0x10325476;
  ctx.count[0] = 0;
  ctx.count[1] = 0;
  std::memset(ctx.buffer, 0, sizeof ctx.buffer);
}

// Runs the bare compression on one block: no buffering, no bit count and no padding, so the caller
// keeps track of those.
void DigestBlock(std::uint32_t state[4], const std::uint8_t block[64]) {
  CompressBlocks(state, block, 1);
}

void DigestAdd(DigestState& ctx, const void* data, std::size_t length) {
  const auto* input = static_cast<const std::uint8_t*>(data);
  // Bytes already waiting in the buffer, 0 to 63, taken from the bit count; no separate fill level
  // is kept.
  const std::size_t index = (ctx.count[0] >> 3) & 0x3F;
  const std::uint32_t low = ctx.count[0];
  ctx.count[0] = low + static_cast<std::uint32_t>(length << 3);
  // The sum is smaller than the old low word exactly when it wrapped, which is the carry into the
  // high word.
  if (ctx.count[0] < low) ++ctx.count[1];
  // The bits that length << 3 pushes beyond the low word.
  ctx.count[1] += static_cast<std::uint32_t>(length >> 29);

  const std::size_t part = 64 - index;
  std::size_t pos = 0;
  // With 60 bytes waiting and 200 more, part is 4: the buffer is completed and compressed, 3
  // blocks are read in place, and the last 4 bytes are kept. When length equals part, nothing is
  // left to keep.
  if (length >= part) {
    std::memcpy(ctx.buffer + index, input, part);
    CompressBlocks(ctx.state, ctx.buffer, 1);
    pos = part;
    const std::size_t blocks = (length - pos) / 64;
    CompressBlocks(ctx.state, input + pos, blocks);
    pos += blocks * 64;
    std::memcpy(ctx.buffer, input + pos, length - pos);
  } else {
    std::memcpy(ctx.buffer + index, input, length);
  }
}

void DigestFinish(DigestState& ctx, Digest& digest) {
  static constexpr std::uint8_t kPadding[64] = {0x80};
  std::uint8_t bits[8];
  // The length is saved before padding, because DigestAdd counts the padding bytes too.
  for (int k = 0; k < 8; ++k)
    bits[k] = static_cast<std::uint8_t>(ctx.count[k / 4] >> (8 * (k % 4)));
  const std::size_t index = (ctx.count[0] >> 3) & 0x3F;
  // Pads to 56 modulo 64, leaving room for the 8 length bytes: index 3 takes 53 bytes, index 60
  // takes 60. Index 56 needs the most, 64, which is the size of kPadding.
  DigestAdd(ctx, kPadding, index < 56 ? 56 - index : 120 - index);
  DigestAdd(ctx, bits, sizeof bits);
  for (int k = 0; k < 16; ++k)
    digest[k] = static_cast<std::uint8_t>(ctx.state[k / 4] >> (8 * (k % 4)));
  // The zeroed state is not a valid starting value, so another message needs DigestStart first.
  std::memset(&ctx, 0, sizeof ctx);
}

void DigestText(std::string_view text, Digest& digest) {
  DigestState ctx;
  DigestStart(ctx);
  DigestAdd(ctx, text.data(), text.size());
  DigestFinish(ctx, digest);
}

std::string DigestToHex(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex(32, '\0');
  for (std::size_t k = 0; k < digest.size(); ++k) {
    // The high half of the byte comes first: 0x3A becomes "3a".
    hex[2 * k] = kDigits[digest[k] >> 4];
    hex[2 * k + 1] = kDigits[digest[k] & 0x0F];
  }
  return hex;
}

}  // namespace morvane

/*
 * Checks MD5 at three levels: the one-shot DigestText, the incremental DigestStart, DigestAdd and
 * DigestFinish, and the single-block DigestBlock. Known digests fix the results, and random splits
 * must give the same digest as one call. Other tests look into DigestState itself, at its start
 * values, its bit count held in two words and its cleared bytes after DigestFinish. A context must
 * be started before bytes are added, and started again once it is finished.
 */
#include "crypto/MD5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "tests/support/Bytes.h"
#include "tests/support/Pieces.h"

namespace morvane {
namespace {

std::string Md5Hex(std::string_view text) {
  Digest digest;
  DigestText(text, digest);
  return DigestToHex(digest);
}

TEST(Md5, Rfc1321Suite) {
  struct Case {
    std::string text;
    const char* hex;
  };
  for (const Case& c : {
           Case{"", "d41d8cd98f00b204e9800998ecf8427e"},
           Case{"a", "0cc175b9c0f1b6a831c399e269772661"},
           Case{"abc", "900150983cd24fb0d6963f7d28e17f72"},
           Case{"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
           Case{"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
           Case{"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                "d174ab98d277d9f5a5611c2c9f419d9f"},
           Case{"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                "57edf4a22be3c955ac49da2e2107b67a"},
       }) {
    EXPECT_EQ(Md5Hex(c.text), c.hex) << '"' << c.text << '"';
  }
}

// Both padding branches and the block boundaries.
TEST(Md5, PaddingBoundaries) {
  // Padding needs one byte 0x80 and eight bytes of length: 55 + 1 + 8 = 64 still fits one block,
  // while 56 bytes spill into a second. 119 and 120 repeat this one block later.
  struct Case {
    std::size_t length;
    const char* hex;
  };
  for (const Case& c :
       {Case{55, "ef1772b6dff9a122358552954ad0df65"}, Case{56, "3b0c8ac703f828b04c6c197006d17218"},
        Case{63, "b06521f39153d618550606be297466d5"}, Case{64, "014842d480b571495a4a0363793f7367"},
        Case{65, "c743a45e0d2e6a95cb859adae0248435"}, Case{119, "8a7bd0732ed6a28ce75f6dabc90e1613"},
        Case{120, "5f61c0ccad4cac44c75ff505e1f1e537"},
        Case{128, "e510683b3f5ffe4093d021808bc6ff70"}}) {
    EXPECT_EQ(Md5Hex(std::string(c.length, 'a')), c.hex) << c.length << " bytes";
  }
}

TEST(Md5, EveryByteValueAsIs) {
  EXPECT_EQ(Md5Hex(kit::AllByteValues()), "e2c865db4162bed963bfaa9ef6ac18f0");
}

TEST(Md5, IncrementalOverAnySplitEqualsOneAdd) {
  std::mt19937 rng(21);
  for (std::size_t length : {0u, 1u, 55u, 56u, 64u, 65u, 127u, 128u, 1000u, 9999u}) {
    const std::string text = kit::RandomText(rng, length);
    Digest whole;
    DigestText(text, whole);
    for (int round = 0; round < 6; ++round) {
      DigestState ctx;
      DigestStart(ctx);
      kit::ForEachPiece(text, kit::RandomSplit(rng, length),
                        [&](const char* piece, std::size_t k) { DigestAdd(ctx, piece, k); });
      Digest pieces;
      DigestFinish(ctx, pieces);
      ASSERT_EQ(pieces, whole) << "length " << length;
    }
  }
}

TEST(Md5, FinishClearsTheWholeState) {
  DigestState ctx;
  DigestStart(ctx);
  // 29 bytes are less than a block, so they still wait in the buffer when DigestFinish runs.
  DigestAdd(ctx, "some bytes left in the buffer", 29);
  Digest digest;
  DigestFinish(ctx, digest);
  const auto* raw = reinterpret_cast<const unsigned char*>(&ctx);
  for (std::size_t k = 0; k < sizeof ctx; ++k) ASSERT_EQ(raw[k], 0) << "byte " << k;
}

TEST(Md5, StartResetsAnyState) {
  DigestState ctx;
  // The junk makes sure that DigestStart sets the fields itself and does not count on a zeroed
  // object.
  std::memset(&ctx, 0xA5, sizeof ctx);
  DigestStart(ctx);
  EXPECT_EQ(ctx.state[0], 0x67452301u);
  EXPECT_EQ(ctx.state[1], 0xEFCDAB89u);
  EXPECT_EQ(ctx.state[2], 0x98BADCFEu);
  EXPECT_EQ(ctx.state[3], 0x10325476u);
  EXPECT_EQ(ctx.count[0], 0u);
  EXPECT_EQ(ctx.count[1], 0u);
  for (auto b : ctx.buffer) ASSERT_EQ(b, 0);
}

TEST(Md5, BitCountCarriesIntoHighWord) {
  DigestState ctx;
  DigestStart(ctx);
  ctx.count[0] = 0xFFFFFE00;  // 64-byte aligned, so the buffer is empty
  const std::string block(64, 'x');
  // 64 bytes add 512 bits: 0xFFFFFE00 + 0x200 is 2^32, so the low word wraps to 0 and the high
  // word takes the carry.
  DigestAdd(ctx, block.data(), block.size());
  EXPECT_EQ(ctx.count[0], 0x00000000u);
  EXPECT_EQ(ctx.count[1], 1u);
}

TEST(Md5, HexIsLowerCaseInByteOrder) {
  Digest digest;
  // k * 17 repeats the hex digit of k, so 10 * 17 = 170 is 0xAA.
  for (std::size_t k = 0; k < digest.size(); ++k) digest[k] = static_cast<std::uint8_t>(k * 17);
  EXPECT_EQ(DigestToHex(digest), "00112233445566778899aabbccddeeff");
}

TEST(Md5, BlockCompressesIntoTheStateWords) {
  // "abc" padded by hand to one block gives the digest of "abc" after one compression.
  std::uint8_t block[64] = {'a', 'b', 'c', 0x80};
  // The message has 3 * 8 = 24 bits; the length is stored low byte first in bytes 56 to 63.
  block[56] = 24;
  std::uint32_t state[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
  DigestBlock(state, block);
  Digest digest;
  // State words are written out low byte first: k = 5 takes bits 8 to 15 of state[1].
  for (int k = 0; k < 16; ++k) digest[k] = static_cast<std::uint8_t>(state[k / 4] >> (8 * (k % 4)));
  EXPECT_EQ(DigestToHex(digest), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace morvane

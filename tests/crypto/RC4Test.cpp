/*
 * Checks the RC4 cipher against known vectors, a reference generator and its own round trips.
 * Rc4SetKey builds the 256-entry permutation in Rc4State, and Rc4Crypt XORs data with the
 * keystream, changing that permutation as it goes. Rc4Crypt starts its two indices anew on each
 * call, whereas Rc4CryptContinue takes them from the caller and Rc4Stream keeps them between
 * calls, so the latter two can carry on a text in pieces. Repeating a keystream needs a new key
 * schedule first.
 */
#include "crypto/RC4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "tests/support/Bytes.h"
#include "tests/support/Pieces.h"
#include "tests/support/References.h"

namespace morvane {
namespace {

using kit::FromHex;

struct KeystreamVector {
  const char* key;
  std::size_t offset;
  const char* keystream;  // 16 bytes at offset
};

// Published RC4 keystream vectors.
const KeystreamVector kVectors[] = {
    {"0102030405", 0, "b2396305f03dc027ccc3524a0a1118a8"},
    {"0102030405", 16, "6982944f18fc82d589c403a47a0d0919"},
    {"0102030405", 240, "28cb1132c96ce286421dcaadb8b69eae"},
    {"0102030405", 4096, "ff25b58995996707e51fbdf08b34d875"},
    {"01020304050607", 0, "293f02d47f37c9b633f2af5285feb46b"},
    {"0102030405060708", 0, "97ab8a1bf0afb96132f2f67258da15a8"},
    {"0102030405060708090a0b0c0d0e0f10", 0, "9ac7cc9a609d1ef7b2932899cde41b97"},
    {"833222772a", 0, "80ad97bdc973df8a2e879e92a497efda"},
};

TEST(Rc4, MatchesPublishedKeystreamAfterFreshKeySchedule) {
  for (const auto& v : kVectors) {
    const auto key = FromHex(v.key);
    Rc4State state;
    Rc4SetKey(state, key.data(), static_cast<std::int32_t>(key.size()));
    // The cipher XORs data with the keystream, so zeros come out as the keystream itself. The
    // generator cannot jump ahead, so the bytes before the offset are produced too: offset 4096
    // takes 4112 bytes.
    std::vector<std::uint8_t> zeros(v.offset + 16, 0);
    Rc4Crypt(state, zeros.data(), zeros.data(), static_cast<std::int64_t>(zeros.size()));
    EXPECT_EQ(std::vector<std::uint8_t>(zeros.begin() + v.offset, zeros.end()),
              FromHex(v.keystream))
        << "key " << v.key << " offset " << v.offset;
  }
}

TEST(Rc4, EncryptsTextVectors) {
  struct Case {
    std::string key, plain, cipher;
  };
  for (const Case& c :
       {Case{"Key", "Plaintext", "bbf316e8d940af0ad3"}, Case{"Wiki", "pedia", "1021bf0420"},
        Case{"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"}}) {
    Rc4State state;
    Rc4SetKey(state, reinterpret_cast<const std::uint8_t*>(c.key.data()),
              static_cast<std::int32_t>(c.key.size()));
    std::vector<std::uint8_t> out(c.plain.size());
    Rc4Crypt(state, reinterpret_cast<const std::uint8_t*>(c.plain.data()), out.data(),
             static_cast<std::int64_t>(out.size()));
    EXPECT_EQ(out, FromHex(c.cipher)) << c.key;
  }
}

TEST(Rc4, InvalidKeyLengthRaisesAndLeavesStateAlone) {
  std::vector<std::uint8_t> key(300, 0x5A);
  // 257 is one past the longest key, and the 300-byte buffer backs it. The last value is the
  // smallest 32-bit integer, written as a difference because 2147483648 does not fit in an int.
  for (std::int32_t length : {0, -1, 257, -2147483647 - 1}) {
    Rc4State state;
    // Descending values, from 255 in S[0] to 0 in S[255], differ from the ascending order a key
    // schedule starts with, so even a schedule that was only begun would show.
    std::iota(state.S.rbegin(), state.S.rend(), 0);
    const Rc4State before = state;
    try {
      Rc4SetKey(state, key.data(), length);
      ADD_FAILURE() << "no exception for length " << length;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "RC4: Invalid key length");
    }
    EXPECT_EQ(state.S, before.S) << length;
  }
}

TEST(Rc4, KeyIsRepeatedOverTheSchedule) {
  // A short key acts as the 256-byte key that repeats it; a 256-byte key is used once.
  const std::vector<std::uint8_t> shortKey = {0x01, 0x02, 0x03, 0x04, 0x05};
  std::vector<std::uint8_t> longKey(256);
  // The 256 places hold 51 full copies of the key and then its first byte again, as 255 % 5 is 0.
  for (std::size_t k = 0; k < 256; ++k) longKey[k] = shortKey[k % 5];
  Rc4State a, b;
  Rc4SetKey(a, shortKey.data(), 5);
  Rc4SetKey(b, longKey.data(), 256);
  EXPECT_EQ(a.S, b.S);

  const std::uint8_t one = 0xA7;
  const std::vector<std::uint8_t> filled(256, one);
  Rc4SetKey(a, &one, 1);
  Rc4SetKey(b, filled.data(), 256);
  EXPECT_EQ(a.S, b.S);

  // The last byte of a 256-byte key takes part.
  longKey[255] ^= 1;
  Rc4State c;
  Rc4SetKey(c, longKey.data(), 256);
  EXPECT_NE(c.S, a.S);
}

TEST(Rc4, ScheduleGivesPermutationAndRebuildsWhateverStateHeld) {
  std::mt19937 rng(7);
  for (int length : {1, 5, 16, 255, 256}) {
    const std::string key = kit::RandomText(rng, static_cast<std::size_t>(length));
    const auto* k = reinterpret_cast<const std::uint8_t*>(key.data());
    Rc4State fresh, used;
    // 0xEE in every place is no permutation, so a schedule that built on old contents would differ
    // from the fresh one.
    used.S.fill(0xEE);
    Rc4SetKey(fresh, k, length);
    Rc4SetKey(used, k, length);
    EXPECT_EQ(fresh.S, used.S);
    // Sorting a copy must give 0 to 255, each value once. A lost or doubled value would stay in
    // the state for good, since the generator only swaps entries.
    auto sorted = fresh.S;
    std::sort(sorted.begin(), sorted.end());
    for (int v = 0; v < 256; ++v) ASSERT_EQ(sorted[v], v) << "key length " << length;
  }
}

TEST(Rc4, RoundTripInPlaceAndSeparate) {
  // 296 bytes take the first index past 255, so its wrap to 0 is covered.
  const std::string plain = kit::AllByteValues() + std::string(40, '\0');
  const std::uint8_t key[] = {0x6D, 0x6F, 0x72, 0x76, 0x61};
  const auto n = static_cast<std::int64_t>(plain.size());
  std::vector<std::uint8_t> separate(plain.size());
  std::vector<std::uint8_t> inPlace(plain.begin(), plain.end());
  Rc4State s1, s2;
  Rc4SetKey(s1, key, 5);
  Rc4SetKey(s2, key, 5);
  Rc4Crypt(s1, reinterpret_cast<const std::uint8_t*>(plain.data()), separate.data(), n);
  Rc4Crypt(s2, inPlace.data(), inPlace.data(), n);
  EXPECT_EQ(inPlace, separate);
  EXPECT_EQ(s1.S, s2.S);

  // The first pass has changed S, so the key must be scheduled again to get the same keystream; a
  // second XOR with it restores the text.
  Rc4SetKey(s1, key, 5);
  Rc4Crypt(s1, inPlace.data(), inPlace.data(), n);
  EXPECT_EQ(std::string(inPlace.begin(), inPlace.end()), plain);
}

TEST(Rc4, NonPositiveLengthTouchesNothing) {
  const std::uint8_t key[] = {1, 2, 3};
  // A negative length counts as empty and must not turn into a huge unsigned size.
  for (std::int64_t length : {0, -1, -100}) {
    Rc4State state;
    Rc4SetKey(state, key, 3);
    const Rc4State before = state;
    std::uint8_t in[4] = {1, 2, 3, 4};
    std::uint8_t out[4] = {9, 9, 9, 9};
    Rc4Crypt(state, in, out, length);
    EXPECT_EQ(state.S, before.S);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), std::vector<std::uint8_t>(4, 9));
  }
}

TEST(Rc4, EachCryptRestartsTheIndices) {
  const std::uint8_t key[] = {1, 2, 3, 4, 5};
  std::uint8_t ten[10] = {};
  std::uint8_t fives[10] = {};
  Rc4State state;
  Rc4SetKey(state, key, 5);
  Rc4Crypt(state, ten, ten, 10);
  Rc4SetKey(state, key, 5);
  Rc4Crypt(state, fives, fives, 5);
  // The single call went on at this point with index 6 and its current j. This call starts again
  // from zero on an already changed permutation, so the second halves differ.
  Rc4Crypt(state, fives + 5, fives + 5, 5);
  EXPECT_TRUE(std::equal(ten, ten + 5, fives));
  EXPECT_FALSE(std::equal(ten + 5, ten + 10, fives + 5));
}

// The unrolled generator must agree from any permutation and any pair of indices, whatever the
// length, including the steps where j lands on the index of the next step.
TEST(Rc4, ContinueMatchesTheTextbookGeneratorFromAnyState) {
  std::mt19937 rng(3);
  for (int round = 0; round < 300; ++round) {
    Rc4State state;
    std::iota(state.S.begin(), state.S.end(), 0);
    std::shuffle(state.S.begin(), state.S.end(), rng);
    // Rounds 0, 10, 20 and so on use the identity, an order that shuffling practically never
    // gives.
    if (round % 10 == 0) std::iota(state.S.begin(), state.S.end(), 0);
    const auto i = static_cast<std::uint8_t>(rng());
    const auto j = static_cast<std::uint8_t>(rng());
    // Rounds 0 to 39 use each length from 0 to 39, so short inputs and the leftovers of an
    // unrolled loop are met; later rounds go up to 2999 bytes.
    const std::size_t length = round < 40 ? static_cast<std::size_t>(round) : rng() % 3000;
    const std::string plain = kit::RandomText(rng, length);
    const auto* in = reinterpret_cast<const std::uint8_t*>(plain.data());

    Rc4State expected = state;
    std::uint8_t ei = i, ej = j;
    std::vector<std::uint8_t> want(length);
    kit::RefRc4::Generate(expected.S, ei, ej, in, want.data(), length);

    std::uint8_t gi = i, gj = j;
    std::vector<std::uint8_t> got(length);
    Rc4CryptContinue(state, gi, gj, in, got.data(), static_cast<std::int64_t>(length));
    // Equal bytes are not enough: the permutation and both indices must match as well, or a
    // following call would go astray.
    ASSERT_EQ(got, want) << "round " << round << " length " << length;
    ASSERT_EQ(state.S, expected.S) << "round " << round;
    ASSERT_EQ(gi, ei);
    ASSERT_EQ(gj, ej);
  }
}

TEST(Rc4Stream, AnySplitEqualsOneCryptAfterFreshSchedule) {
  std::mt19937 rng(11);
  const std::uint8_t key[] = {0x6D, 0x6F, 0x72, 0x76, 0x61};
  for (std::size_t length : {0u, 1u, 255u, 256u, 257u, 1000u, 5000u}) {
    const std::string plain = kit::RandomText(rng, length);
    std::vector<std::uint8_t> whole(length);
    Rc4State state;
    Rc4SetKey(state, key, 5);
    Rc4Crypt(state, reinterpret_cast<const std::uint8_t*>(plain.data()), whole.data(),
             static_cast<std::int64_t>(length));
    for (int round = 0; round < 5; ++round) {
      // Each round needs a new stream, because the one before has moved its permutation and
      // indices to the end of the text.
      Rc4Stream stream(key, 5);
      std::vector<std::uint8_t> pieces;
      kit::ForEachPiece(plain, kit::RandomSplit(rng, length),
                        [&](const char* piece, std::size_t k) {
                          std::vector<std::uint8_t> part(piece, piece + k);  // in place
                          stream.Crypt(part.data(), part.data(), static_cast<std::int64_t>(k));
                          pieces.insert(pieces.end(), part.begin(), part.end());
                        });
      ASSERT_EQ(pieces, whole) << "length " << length;
      EXPECT_EQ(stream.State().S, state.S);
    }
  }
}

TEST(Rc4Stream, StartsFromAKeyedStateAndRejectsBadKeys) {
  const std::uint8_t key[] = {9, 8, 7};
  Rc4State keyed;
  Rc4SetKey(keyed, key, 3);
  Rc4Stream a(keyed), b(key, 3);
  EXPECT_EQ(a.State().S, b.State().S);
  // A zero length fails in the constructor as it does in Rc4SetKey.
  EXPECT_THROW(Rc4Stream(key, 0), Exception);
}

}  // namespace
}  // namespace morvane

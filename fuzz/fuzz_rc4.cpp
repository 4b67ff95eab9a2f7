// RC4 with a fuzzed key of any length (valid or not) over fuzzed data: the key schedule and the
// crypt against the published algorithm, in place and into a separate buffer, the state left
// as it was by a bad key length or a length of 0 or less, and decryption undoing encryption.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "crypto/RC4.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  std::uint8_t sel = in.Byte();
  std::int32_t keyLength = sel == 0xFF ? 256 : sel == 0xFE ? 257 : sel == 0xFD ? -1 : sel;
  std::string key(in.Take(keyLength > 0 ? static_cast<std::size_t>(keyLength) : 0));
  key.resize(keyLength > 0 ? static_cast<std::size_t>(keyLength) : 0, '\0');
  std::string_view text = in.Rest();
  const auto* keyBytes = reinterpret_cast<const std::uint8_t*>(key.data());

  Rc4State state;
  for (int k = 0; k < 256; ++k)
    state.S[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(255 - k);
  const Rc4State before = state;
  if (keyLength < 1 || keyLength > 256) {
    FUZZ_EXPECT_THROW(Rc4SetKey(state, keyBytes, keyLength), Exception, "RC4: Invalid key length");
    FUZZ_CHECK(state.S == before.S);
    return 0;
  }

  Rc4SetKey(state, keyBytes, keyLength);
  RefRc4 ref(keyBytes, static_cast<std::size_t>(keyLength));
  FUZZ_CHECK(std::memcmp(state.S.data(), ref.S.data(), 256) == 0);
  const Rc4State keyed = state;

  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[text.size()]);
  const auto* plain = reinterpret_cast<const std::uint8_t*>(text.data());
  Rc4Crypt(state, plain, out.get(), static_cast<std::int64_t>(text.size()));
  std::string cipher = ref.Crypt(text);
  FUZZ_CHECK(std::memcmp(out.get(), cipher.data(), text.size()) == 0);
  FUZZ_CHECK(std::memcmp(state.S.data(), ref.S.data(), 256) == 0);

  Rc4State again = keyed;
  std::string inPlace(text);
  auto* buf = reinterpret_cast<std::uint8_t*>(inPlace.data());
  Rc4Crypt(again, buf, buf, static_cast<std::int64_t>(inPlace.size()));
  FUZZ_CHECK(inPlace == cipher && again.S == state.S);

  Rc4State back = keyed;
  Rc4Crypt(back, buf, buf, static_cast<std::int64_t>(inPlace.size()));
  FUZZ_CHECK(inPlace == text);

  // One message in pieces continues one key stream.
  Rc4Stream stream(keyed);
  std::string pieces;
  ForEachPiece(text, Pieces(text.size(), sel), [&](const char* piece, std::size_t k) {
    std::unique_ptr<std::uint8_t[]> part(new std::uint8_t[k]);
    stream.Crypt(reinterpret_cast<const std::uint8_t*>(piece), part.get(),
                 static_cast<std::int64_t>(k));
    pieces.append(reinterpret_cast<const char*>(part.get()), k);
  });
  FUZZ_CHECK(pieces == cipher && stream.State().S == state.S);
  Rc4Stream fresh(keyBytes, keyLength);
  FUZZ_CHECK(fresh.State().S == keyed.S);

  Rc4State idle = keyed;
  std::uint8_t canary = 0x5A;
  Rc4Crypt(idle, plain, &canary, 0);
  Rc4Crypt(idle, plain, &canary, -static_cast<std::int64_t>(sel) - 1);
  FUZZ_CHECK(canary == 0x5A && idle.S == keyed.S);
  return 0;
}

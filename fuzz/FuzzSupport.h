// Helpers shared by the fuzz targets: reading parameters off the front of an input, checks
// that abort with a message (libFuzzer keeps the input as a crash), small reference codecs
// written straight from their definitions, and feeding the incremental cores in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"

namespace morvane::fuzz {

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

// Piece lengths for cutting an input of n bytes, drawn from a small generator seeded by seed:
// mostly short pieces (0 to 7 bytes, empty pieces included), now and then a longer one; with
// the top bit of seed set, pieces of up to a kilobyte.
inline std::vector<std::size_t> Pieces(std::size_t n, std::uint8_t seed) {
  std::vector<std::size_t> out;
  std::uint32_t x = 0x9E3779B9u ^ (seed * 0x01000193u) ^ static_cast<std::uint32_t>(n);
  const std::uint32_t longest = seed & 0x80 ? 1031 : 97;
  std::size_t left = n;
  while (left > 0) {
    x = x * 1664525u + 1013904223u;
    std::size_t k = (x >> 28) < 12 ? (x >> 24) % 8 : (x >> 12) % longest;
    if (k > left) k = left;
    out.push_back(k);
    left -= k;
  }
  return out;
}

// Calls f(piece, length) for each piece of the input in turn, every piece copied into a heap
// block of exactly its length, so that reading past a piece is caught.
template <class F>
void ForEachPiece(std::string_view input, const std::vector<std::size_t>& pieces, F&& f) {
  std::size_t pos = 0;
  for (std::size_t k : pieces) {
    std::unique_ptr<char[]> piece(new char[k]);
    if (k) std::memcpy(piece.get(), input.data() + pos, k);
    f(piece.get(), k);
    pos += k;
  }
  FUZZ_CHECK(pos == input.size());
}

// Feeds input to core in the given pieces; every piece is a heap block of its own and every
// output buffer a heap block of exactly the bound the core states, so that reading past a piece
// or writing one byte past a buffer is caught by the address sanitizer.
template <class Core>
std::string FeedInPieces(Core& core, std::string_view input,
                         const std::vector<std::size_t>& pieces) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t k : pieces) {
    std::size_t bound = core.FeedBound(k);
    std::unique_ptr<char[]> buf(new char[bound]);
    std::unique_ptr<char[]> piece(new char[k]);
    if (k) std::memcpy(piece.get(), input.data() + pos, k);
    std::size_t w = core.Feed(piece.get(), k, buf.get());
    FUZZ_CHECK(w <= bound);
    out.append(buf.get(), w);
    pos += k;
  }
  FUZZ_CHECK(pos == input.size());
  std::size_t bound = static_cast<std::size_t>(core.FinishBound());
  std::unique_ptr<char[]> buf(new char[bound]);
  std::size_t w = core.Finish(buf.get());
  FUZZ_CHECK(w <= bound);
  out.append(buf.get(), w);
  return out;
}

// Base64AlphabetDecoder fed in pieces the way a caller with small buffers feeds it: before a
// piece that ends the held run, the run is taken out with ReleaseHeld in steps of step bytes.
inline std::string FeedReleasingHeld(Base64AlphabetDecoder& core, std::string_view input,
                                     const std::vector<std::size_t>& pieces, std::size_t step) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t k : pieces) {
    std::unique_ptr<char[]> piece(new char[k]);
    if (k) std::memcpy(piece.get(), input.data() + pos, k);
    if (core.EndsHeldRun(piece.get(), k)) {
      while (core.Held() > 0) {
        std::size_t before = core.Held();
        std::size_t bound = Base64AlphabetDecoder::ReleaseBound(step);
        std::unique_ptr<char[]> buf(new char[bound]);
        std::size_t w = core.ReleaseHeld(step, buf.get());
        FUZZ_CHECK(w <= bound && core.Held() < before);
        out.append(buf.get(), w);
      }
    }
    std::size_t bound = core.FeedBound(k);
    std::unique_ptr<char[]> buf(new char[bound]);
    std::size_t w = core.Feed(piece.get(), k, buf.get());
    FUZZ_CHECK(w <= bound);
    out.append(buf.get(), w);
    pos += k;
  }
  std::unique_ptr<char[]> buf(new char[Base64AlphabetDecoder::FinishBound()]);
  std::size_t w = core.Finish(buf.get());
  FUZZ_CHECK(w <= Base64AlphabetDecoder::FinishBound());
  out.append(buf.get(), w);
  return out;
}

inline bool AllOf(std::string_view text, std::string_view alphabet) {
  return text.find_first_not_of(alphabet) == std::string_view::npos;
}

inline std::string Stripped(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

inline int Digit64(char c) {
  auto k = Digits64.find(c);
  return k == std::string_view::npos ? -1 : static_cast<int>(k);
}

// ---- Reference codecs, one byte at a time, as their definitions read ------------------------

inline std::string RefBase64Decode(std::string_view in, std::string_view alphabet,
                                   const ByteSet& ignore) {
  std::size_t n = in.size(), s = 0;
  if (!ignore.Empty())
    while (s < n && ignore.Contains(static_cast<std::uint8_t>(in[n - 1 - s]))) ++s;
  std::size_t m = n - s;
  std::string out;
  if (m == 0) return out;
  std::uint8_t table[256] = {};
  for (int j = 0; j < 64; ++j)
    table[static_cast<std::uint8_t>(alphabet[j])] = static_cast<std::uint8_t>(j);
  std::uint8_t p0 = 0, p1 = 0, p2 = 0;
  int phase = 0;
  for (std::size_t i = 0; i < m; ++i) {
    unsigned v = table[static_cast<std::uint8_t>(in[i])];
    switch (phase) {
      case 0:
        p0 = static_cast<std::uint8_t>(v << 2);
        break;
      case 1:
        p0 = static_cast<std::uint8_t>(p0 | (v >> 4));
        out += static_cast<char>(p0);
        p1 = static_cast<std::uint8_t>(v << 4);
        break;
      case 2:
        p1 = static_cast<std::uint8_t>(p1 | (v >> 2));
        out += static_cast<char>(p1);
        p2 = static_cast<std::uint8_t>(v << 6);
        break;
      case 3:
        out += static_cast<char>(p2 | v);
        break;
    }
    phase = (phase + 1) % 4;
  }
  if (phase != 0 && s == 0) {
    std::uint8_t pending = phase == 1 ? p0 : phase == 2 ? p1 : p2;
    if (pending != 0) out += static_cast<char>(pending);
  }
  return out;
}

inline std::string RefBase64Encode(std::string_view in, std::string_view alphabet, bool pad,
                                   std::int32_t width, char padChar) {
  std::string out;
  unsigned c = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    unsigned b = static_cast<std::uint8_t>(in[i]);
    switch (i % 3) {
      case 0:
        out += alphabet[b >> 2];
        c = (b & 3) << 4;
        break;
      case 1:
        out += alphabet[c + (b >> 4)];
        c = (b & 15) << 2;
        break;
      case 2:
        out += alphabet[c + (b >> 6)];
        out += alphabet[b & 63];
        break;
    }
  }
  if (in.size() % 3) out += alphabet[c];
  if (pad && width > 1 && !out.empty()) {
    std::size_t r = out.size() % static_cast<std::size_t>(width);
    if (r) out.append(static_cast<std::size_t>(width) - r, padChar);
  }
  return out;
}

// Base64ToText: stops at the first byte outside BitStreamAlphabet, keeps what came before.
inline std::string RefBitStreamDecode(std::string_view in) {
  std::string out;
  std::int32_t acc = 0;
  int k = 0;
  for (char c : in) {
    auto v = BitStreamAlphabet.find(c);
    if (v == std::string_view::npos) break;
    acc = acc * 64 + static_cast<std::int32_t>(v);
    k += 6;
    if (k >= 8) {
      k -= 8;
      out += static_cast<char>((acc >> k) & 0xFF);
      acc &= (1 << k) - 1;
    }
  }
  return out;
}

inline bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
inline int HexValue(char c) {
  return c <= '9' ? c - '0' : c <= 'F' ? c - 'A' + 10 : c - 'a' + 10;
}

// HexToText: the decoded bytes, or the message of the first bad pair in *error.
inline std::string RefHexToText(std::string_view hex, std::string* error) {
  std::string out;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
    if (!IsHexDigit(hex[k]) || !IsHexDigit(hex[k + 1])) {
      *error = "'$" + std::string(hex.substr(k, 2)) + "' is not a valid integer value";
      return {};
    }
    out += static_cast<char>(HexValue(hex[k]) * 16 + HexValue(hex[k + 1]));
  }
  error->clear();
  return out;
}

// The keyed XOR scrambler with its register constants passed in.
inline std::string RefXor(std::string_view in, std::uint16_t key, bool encode, std::uint16_t mul,
                          std::uint16_t add) {
  std::string out(in.size(), '\0');
  std::uint16_t r = key;
  for (std::size_t i = 0; i < in.size(); ++i) {
    std::uint8_t b = static_cast<std::uint8_t>(in[i]);
    std::uint8_t x = static_cast<std::uint8_t>(b ^ (r >> 8));
    out[i] = static_cast<char>(x);
    std::uint8_t c = encode ? x : b;
    r = static_cast<std::uint16_t>((static_cast<std::uint32_t>(r) + c) * mul + add);
  }
  return out;
}

// RC4 as published: the key schedule with the key repeated over 256 bytes, then one run of the
// output generator from i = j = 0.
struct RefRc4 {
  std::uint8_t S[256];

  RefRc4(const std::uint8_t* key, std::size_t length) {
    for (int k = 0; k < 256; ++k) S[k] = static_cast<std::uint8_t>(k);
    unsigned j = 0;
    for (int k = 0; k < 256; ++k) {
      j = (j + S[k] + key[static_cast<std::size_t>(k) % length]) & 255;
      std::swap(S[k], S[j]);
    }
  }
  std::string Crypt(std::string_view in) {
    std::string out(in.size(), '\0');
    unsigned i = 0, j = 0;
    for (std::size_t n = 0; n < in.size(); ++n) {
      i = (i + 1) & 255;
      j = (j + S[i]) & 255;
      std::swap(S[i], S[j]);
      out[n] = static_cast<char>(static_cast<std::uint8_t>(in[n]) ^ S[(S[i] + S[j]) & 255]);
    }
    return out;
  }
};

// The code points of well-formed UTF-8 (one to four bytes a character, no overlong form, no
// surrogate, nothing above U+10FFFF); false for anything else.
inline bool DecodeUtf8(std::string_view s, std::vector<char32_t>* out) {
  out->clear();
  for (std::size_t i = 0; i < s.size();) {
    std::uint8_t b = static_cast<std::uint8_t>(s[i]);
    int len = b < 0x80                 ? 1
              : b >= 0xC2 && b <= 0xDF ? 2
              : b >= 0xE0 && b <= 0xEF ? 3
              : b >= 0xF0 && b <= 0xF4 ? 4
                                       : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > s.size()) return false;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) {
      std::uint8_t t = static_cast<std::uint8_t>(s[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
      return false;
    out->push_back(c);
    i += static_cast<std::size_t>(len);
  }
  return true;
}

}  // namespace morvane::fuzz

// Incremental cores of the codecs that can run in pieces.
//
// Each core is fed its input piece by piece and writes what it can produce so far into a
// caller buffer; Finish writes the tail. For every way of cutting an input into pieces the
// concatenated output equals the whole-text operation of ConvBaseX.h, byte for byte (the
// whole-text operations are thin wrappers over these cores). The cores never allocate on
// their own, apart from Base64AlphabetDecoder when an ignore set holds bytes of different
// decode values (see there).
//
// Buffer sizes: before Feed(in, n, out) the buffer must hold FeedBound(n) bytes, before
// Finish(out) FinishBound() bytes. Both return the number of bytes written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Exceptions.h"
#include "convbase/Alphabets.h"

namespace morvane {

// How an alphabet Base64 encoding writes: its alphabet, and whether it pads with padChar to a
// multiple of blockWidth characters.
struct AlphabetEncoding {
  std::string_view alphabet;
  bool pad;
  std::int32_t blockWidth;
  char padChar;
};
// How an alphabet Base64 decoding reads: its alphabet, and the bytes dropped when they end the
// input.
struct AlphabetDecoding {
  std::string_view alphabet;
  ByteSet ignore;
};

// MimeEncode and MimeDecode: the MIME alphabet, padded with "=" to blocks of 4; a run of "=" at
// the end of the input is dropped.
inline constexpr AlphabetEncoding MimeEncoding{MimeAlphabet, true, 4, '='};
inline constexpr AlphabetDecoding MimeDecoding{MimeAlphabet, [] {
                                                 ByteSet set;
                                                 set.Add('=');
                                                 return set;
                                               }()};
// XXDecode: the XX alphabet, nothing dropped at the end.
inline constexpr AlphabetDecoding XxDecoding{XxAlphabet, ByteSet{}};

// Base64 over a caller-given 64-byte alphabet, with optional padding to a block width
// (Base64EncodeWithAlphabet, MimeEncode). Raises EAssertionFailed (line 571) when the
// alphabet is not 64 bytes long.
class Base64AlphabetEncoder {
 public:
  Base64AlphabetEncoder(std::string_view alphabet, bool pad, std::int32_t blockWidth, char padChar);
  explicit Base64AlphabetEncoder(const AlphabetEncoding& e)
      : Base64AlphabetEncoder(e.alphabet, e.pad, e.blockWidth, e.padChar) {}
  // Exact length of the encoding of n bytes, padding included.
  static std::uint64_t EncodedSize(std::uint64_t n, bool pad, std::int32_t blockWidth);
  static constexpr std::size_t FeedBound(std::size_t n) { return (n / 3 + 1) * 4; }
  std::size_t Feed(const char* in, std::size_t n, char* out);
  // Exact number of bytes Finish writes: at most 3 plus the padding (below the block width).
  std::uint64_t FinishBound() const;
  std::size_t Finish(char* out);

 private:
  const std::uint16_t* Pairs() const;

  // Two output characters for each 12-bit value; the shared table serves the MIME alphabet.
  std::array<std::uint16_t, 4096> ownPairs_;
  bool ownTable_;
  char alphabet_[64];
  bool pad_;
  std::int32_t blockWidth_;
  char padChar_;
  std::uint64_t total_ = 0;  // input bytes seen
  unsigned char held_[2] = {0, 0};
  std::size_t nHeld_ = 0;
};

// Decoder of alphabet Base64 (Base64DecodeWithAlphabet, MimeDecode, XXDecode). Bytes outside
// the alphabet decode as 0. A run of ignore-set bytes at the very end of the whole input is
// dropped and turns the tail rule off; since a run is only known to be trailing at Finish,
// the decoder holds back the run that ends the input seen so far and decodes it when a
// non-member follows. When all members of the ignore set decode to the same value (MIME:
// "=", XX: empty set) the run is held as a count; otherwise its bytes are kept in a string.
// Raises EAssertionFailed (line 640) when the alphabet is not 64 bytes long.
//
// Feed decodes the whole held run at once, so FeedBound grows with it. A caller that must keep
// its buffers small asks EndsHeldRun of the next piece and, when it is true, takes the run out
// with ReleaseHeld in bounded steps before it feeds that piece.
class Base64AlphabetDecoder {
 public:
  Base64AlphabetDecoder(std::string_view alphabet, const ByteSet& ignore);
  explicit Base64AlphabetDecoder(const AlphabetDecoding& d)
      : Base64AlphabetDecoder(d.alphabet, d.ignore) {}
  // Depends on the run held back so far; with no held run it is (3 * n) / 4 + 3.
  std::size_t FeedBound(std::size_t n) const { return (3 * (n + held_)) / 4 + 3; }
  std::size_t Feed(const char* in, std::size_t n, char* out);
  static constexpr std::size_t FinishBound() { return 1; }
  std::size_t Finish(char* out);

  // Length of the run held back so far.
  std::size_t Held() const { return held_; }
  // True when the piece holds a byte outside the ignore set: fed next, it ends the held run,
  // which is then not trailing and is decoded as data.
  bool EndsHeldRun(const char* in, std::size_t n) const;
  // Decodes the first min(maxChars, Held()) bytes of the held run as data, as the next Feed
  // would. Only for a run known not to be trailing (EndsHeldRun of the next piece). out must
  // hold ReleaseBound(maxChars) bytes; returns the number written.
  static constexpr std::size_t ReleaseBound(std::size_t maxChars) { return (3 * maxChars) / 4 + 3; }
  std::size_t ReleaseHeld(std::size_t maxChars, char* out);

 private:
  char* DecodeRun(const unsigned char* p, std::size_t n, char* out);
  char* DecodeRepeated(std::uint32_t v, std::size_t n, char* out);
  char* Step(std::uint32_t v, char* out);

  std::array<std::uint32_t, 256> t0_, t1_, t2_, t3_;  // value placed at its bits in a group
  std::array<std::uint8_t, 256> value_;
  ByteSet ignore_;
  bool mime_ = false;    // the alphabet is MimeAlphabet: Feed may take the AVX2 path
  bool uniform_ = true;  // every member of the ignore set has the same value
  std::uint32_t uniformValue_ = 0;
  std::size_t held_ = 0;   // length of the held-back run
  std::string heldBytes_;  // when not uniform: its bytes are the last held_ of this string
  std::uint32_t acc_ = 0;  // bits of the group being read, phase_ values of 6 bits
  unsigned phase_ = 0;
};

// Under MimeAlphabet the encoder and decoder above take an AVX2 path for the bulk of a piece on
// a processor that runs it; the output is the same byte for byte.

// Bit-stream Base64 encoder (BytesToBase64, TextToBase64): the standard alphabet without
// padding.
class BitStreamBase64Encoder : public Base64AlphabetEncoder {
 public:
  BitStreamBase64Encoder() : Base64AlphabetEncoder(MimeAlphabet, false, 0, '=') {}
};

// Bit-stream Base64 decoder (Base64ToText): alphabet BitStreamAlphabet, "=" is the value 64,
// and decoding stops for good at the first byte outside the alphabet. Leftover bits are
// dropped, so Finish writes nothing.
class BitStreamBase64Decoder {
 public:
  static constexpr std::size_t FeedBound(std::size_t n) { return (3 * n) / 4 + 3; }
  std::size_t Feed(const char* in, std::size_t n, char* out);
  static constexpr std::size_t FinishBound() { return 0; }
  std::size_t Finish(char*) { return 0; }
  // True once a byte outside the alphabet was met; later input is ignored.
  bool Stopped() const { return stopped_; }
  // True when every byte of the piece lies in BitStreamAlphabet.
  static bool AllInAlphabet(const char* in, std::size_t n);

 private:
  std::uint32_t acc_ = 0;
  unsigned phase_ = 0;
  bool stopped_ = false;
};

// URL encoder (UrlEncode). Stateless between pieces.
class UrlEncoder {
 public:
  static constexpr std::size_t FeedBound(std::size_t n) { return 3 * n; }
  // Exact length of the encoding of a piece.
  static std::size_t EncodedSize(const char* in, std::size_t n);
  std::size_t Feed(const char* in, std::size_t n, char* out);
  static constexpr std::size_t FinishBound() { return 0; }
  std::size_t Finish(char*) { return 0; }
};

// URL decoder (UrlDecode). An escape consumes "%" and the two positions after it, also
// across pieces; an escape cut short by the end of the input yields nothing. A vector path
// takes 16 positions a step where the processor runs SSSE3 (UrlDecodeKernels); both give the
// same bytes.
class UrlDecoder {
 public:
  static constexpr std::size_t FeedBound(std::size_t n) { return n; }
  std::size_t Feed(const char* in, std::size_t n, char* out);
  static constexpr std::size_t FinishBound() { return 0; }
  std::size_t Finish(char*) {
    pending_ = 0;
    return 0;
  }
  // True outside an escape.
  bool Idle() const { return pending_ == 0; }
  // The largest k <= n after which the decoder is outside an escape whatever it held before in:
  // k >= 3 and none of in[k - 3], in[k - 2], in[k - 1] is "%", so that no escape covers
  // in[k - 1]. 0 when in has no such k.
  static std::size_t LastCut(const char* in, std::size_t n);

 private:
  unsigned pending_ = 0;     // positions of the escape read so far: 0, 1 ("%") or 2
  unsigned char first_ = 0;  // the position after "%"
};

// Character codes in base 64 (EncodeCharCodes with base 64): two digits per byte.
class CharCodes64Encoder {
 public:
  static constexpr std::size_t FeedBound(std::size_t n) { return 2 * n; }
  std::size_t Feed(const char* in, std::size_t n, char* out);
  static constexpr std::size_t FinishBound() { return 0; }
  std::size_t Finish(char*) { return 0; }
};

// The two digits of every byte for CharCodes64Encoder, 2 * n of them; out must not overlap in.
// Takes the fastest path this processor runs (the paths one by one: ConvBaseCoresTesting.h).
char* WriteCodes64(const char* in, std::size_t n, char* out);

// Character codes in base 64 read back (DecodeCharCodes with base 64): spaces are skipped, a
// digit pair gives the low 8 bits of its value, an odd last digit is dropped at Finish.
class CharCodes64Decoder {
 public:
  static constexpr std::size_t FeedBound(std::size_t n) { return n / 2 + 1; }
  std::size_t Feed(const char* in, std::size_t n, char* out);
  static constexpr std::size_t FinishBound() { return 0; }
  std::size_t Finish(char*) {
    hasHigh_ = false;
    return 0;
  }
  // True once a byte outside Digits64 other than a space was read: one that IsValidCode in
  // base 64 refuses.
  bool Foreign() const { return foreign_; }

 private:
  bool hasHigh_ = false;
  bool foreign_ = false;
  int high_ = 0;
};

}  // namespace morvane

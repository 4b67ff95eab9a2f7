// The system's ANSI code page (949, the Unified Hangul Code) and its conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convbase/ConvBaseCores.h"

namespace morvane {

// Every character to its UTF-8 form; a byte that begins no valid character becomes "?" and
// decoding goes on at the next byte.
std::string AnsiToUtf8(std::string_view ansi);

// AnsiToUtf8 in pieces: a lead byte that ends a piece waits for the next one. For every split
// of a text, the output of the pieces and of Finish together equals AnsiToUtf8 of the text.
class AnsiToUtf8Converter {
 public:
  // Bytes out must hold before Feed of n bytes, and before Finish.
  static constexpr std::size_t FeedBound(std::size_t n) { return 3 * n + 3; }
  static constexpr std::size_t FinishBound() { return 1; }
  // Both return the number of bytes written to out.
  std::size_t Feed(const char* in, std::size_t n, char* out);
  std::size_t Finish(char* out);

 private:
  bool held_ = false;
  unsigned char lead_ = 0;
};
// The character at bytes[0, length): its UTF-16 unit in c and its length in bytes (1 or 2), or
// 0 when the first byte begins no valid character (also a lead byte whose pair length cuts off).
std::size_t DecodeAnsi(const unsigned char* bytes, std::size_t length, char16_t& c);

// UrlEncode(AnsiToUtf8(text)) in one pass and in pieces, as AnsiToUtf8Converter and UrlEncoder
// one after the other give it for every split of a text. The vector path finds the characters
// of 64 bytes at a time (AnsiToUrlUtf8Kernels); the portable one gives the same bytes.
class AnsiToUrlUtf8Encoder {
 public:
  // A byte gives at most three UTF-8 bytes of three characters each; the store of a character
  // may reach 16 bytes past its end.
  static constexpr std::size_t FeedBound(std::size_t n) { return 9 * n + 9 + 16; }
  static constexpr std::size_t FinishBound() { return 3; }
  // Makes the tables that Feed of a piece of n bytes would make, so that the memory they take
  // is had (or found short, std::bad_alloc) before the pieces are fed; nothing for a piece too
  // short to take the fast loops.
  static void Prepare(std::size_t n);
  std::size_t Feed(const char* in, std::size_t n, char* out);
  std::size_t Finish(char* out);
  // The largest k <= n after which the encoder is between characters whatever it held before
  // in: in[k - 1] is no lead byte. 0 when in has no such byte.
  static std::size_t LastCut(const char* in, std::size_t n);

 private:
  bool held_ = false;
  unsigned char lead_ = 0;
};

// Well-formed UTF-8 to ANSI; a character the code page lacks becomes "?". Any malformed input
// gives the empty text.
std::string Utf8ToAnsi(std::string_view utf8);

// Utf8ToAnsi in pieces: a character may be cut by the end of a piece. Once the input shows
// itself malformed (here or at Finish), Malformed() is true and the whole result is the empty
// text; what the pieces wrote before is then to be dropped.
class Utf8ToAnsiConverter {
 public:
  static constexpr std::size_t FeedBound(std::size_t n) { return n + 2; }
  static constexpr std::size_t FinishBound() { return 0; }
  std::size_t Feed(const char* in, std::size_t n, char* out);
  std::size_t Finish(char* out);
  bool Malformed() const { return malformed_; }
  // True between characters.
  bool Idle() const { return need_ == 0; }

 private:
  bool malformed_ = false;
  unsigned need_ = 0;  // continuation bytes still to come
  std::uint32_t cp_ = 0;
  unsigned char low_ = 0x80, high_ = 0xBF;  // range of the next continuation byte
};

// Utf8ToAnsi(UrlDecode(text)) in one pass and in pieces, as UrlDecoder and Utf8ToAnsiConverter
// one after the other give it for every split of a text, Malformed() included. Characters
// written as escapes of one to three UTF-8 bytes, "+" and ASCII go straight to the code page;
// the rest goes through the two cores. Scan judges 64 bytes a step in vector registers where
// the processor has them (Utf8CheckKernels); the character loop alone judges every text alike.
class UrlUtf8ToAnsiDecoder {
 public:
  static constexpr std::size_t FeedBound(std::size_t n) { return n + 2; }
  static constexpr std::size_t FinishBound() { return 0; }
  // As AnsiToUrlUtf8Encoder::Prepare, for Feed and Scan.
  static void Prepare(std::size_t n);
  std::size_t Feed(const char* in, std::size_t n, char* out);
  // Feed that writes nothing, for a check of the whole input: Malformed() after it is what it
  // is after Feed of the same piece.
  void Scan(const char* in, std::size_t n);
  std::size_t Finish(char* out);
  bool Malformed() const { return utf8_.Malformed(); }
  // The largest k <= n after which the decoder is between characters (or already malformed)
  // whatever it held before in: in[k - 1] is an ASCII byte that no escape covers
  // (UrlDecoder::LastCut). 0 when in has no such k.
  static std::size_t LastCut(const char* in, std::size_t n);

 private:
  template <bool kWrite>
  std::size_t Run(const char* in, std::size_t n, char* out);
  UrlDecoder url_;
  Utf8ToAnsiConverter utf8_;
};

// The text areas' form: UTF-16 that keeps every byte up to the first zero byte.
// A byte that begins no valid character shows as AreaPlaceholderBase + byte and reads back as
// that byte. CR LF, a lone CR and a lone LF show as one line break (u'\n'), which reads back as
// CR LF.
inline constexpr char16_t AreaPlaceholderBase = 0xF700;
std::u16string AnsiToArea(std::string_view ansi);
// The same written to out, which has room for ansi.size() characters; returns how many it wrote.
std::size_t AnsiToArea(std::string_view ansi, char16_t* out);
std::string AreaToAnsi(std::u16string_view area);

}  // namespace morvane

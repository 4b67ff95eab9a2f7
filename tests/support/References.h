// Slow reference models of the codecs, for the unit tests and the fuzz targets to check the fast
// code against. Each is written one byte (or one digit) at a time from the rule it models, never
// from the fast code, and is kept that way: plain loops, no tables, no shortcuts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convbase/Alphabets.h"

namespace morvane::kit {

// ---- Small helpers -----------------------------------------------------------------------------

// True when every byte of text lies in alphabet.
bool AllOf(std::string_view text, std::string_view alphabet);
// The text without its spaces (code 32).
std::string Stripped(std::string_view text);
// Position of c in the 64-digit alphabet "0-9A-Za-z+/", or -1.
int RefDigit64(char c);
bool RefIsHexDigit(char c);
// Value of a hexadecimal digit of either case (c must be one).
int RefHexValue(char c);
// The bitwise complement of every byte.
std::string RefNot(std::string_view bytes);

// ---- Transfer encodings ------------------------------------------------------------------------

// Alphabet Base64: bytes outside the alphabet count as 0; a trailing run of ignore-set bytes is
// dropped and then the pending bits of an unfinished group are not written; otherwise they are
// written when they are not all zero.
std::string RefBase64Decode(std::string_view in, std::string_view alphabet, const ByteSet& ignore);
// Alphabet Base64 with optional padding to a multiple of width (width 2 or more).
std::string RefBase64Encode(std::string_view in, std::string_view alphabet, bool pad,
                            std::int32_t width, char padChar);
// Bit-stream Base64: stops at the first byte outside BitStreamAlphabet and keeps what came
// before; leftover bits are dropped.
std::string RefBitStreamDecode(std::string_view in);
// Form-style URL decoding: "+" is a space; "%" and the two positions after it are one escape,
// decoded when both lie between "0" and "f" (a position that is no hexadecimal digit counts as
// -1) and dropped otherwise, also when cut short by the end.
std::string RefUrlDecode(std::string_view text);
// The body of a UU line: groups of four characters, each less 32 modulo 64; a group cut short
// of two characters is dropped, missing characters of a longer one count as 0.
std::string RefUUDecodeBody(std::string_view body);
// Character codes in base 8, 16, 32 or 64 (any other base gives the empty text).
std::string RefEncodeCharCodes(std::string_view text, std::int64_t count, std::uint8_t base);
std::string RefDecodeCharCodes(std::string_view text, std::uint8_t base);

// ---- Numbers -----------------------------------------------------------------------------------

// Schoolbook long division of a decimal digit string: its digits in base 2 to 16 without zero
// fill ("0" for zero).
std::string RefDecimalToBase(std::string decimal, int base);
// Schoolbook multiply-and-add of digits in base 2 to 16: the decimal digits without leading
// zeros.
std::string RefBaseToDecimal(std::string_view digits, int base);
// The digits of v in base 2 to 16, upper case.
std::string RefWrite128(unsigned __int128 v, unsigned base);
// The value of a digit string in base, when it stays below 2^120; false otherwise.
bool RefRead128(std::string_view digits, unsigned base, unsigned __int128* v);

// ---- Hexadecimal text, the XOR scrambler, RC4, CRC-32 -----------------------------------------

// Two upper-case digits a byte, of the complement of each byte when complement is set.
std::string RefHex(std::string_view bytes, bool complement = false);
// HexToText: the decoded bytes, or the message of the first bad pair in *error (cleared when
// there is none).
std::string RefHexToText(std::string_view hex, std::string* error);
// The keyed XOR scrambler with its register constants passed in.
std::string RefXor(std::string_view in, std::uint16_t key, bool encode, std::uint16_t mul,
                   std::uint16_t add);

// RC4 as published: the key schedule with the key repeated over 256 bytes, then the output
// generator.
struct RefRc4 {
  std::array<std::uint8_t, 256> S;

  RefRc4(const std::uint8_t* key, std::size_t length);
  // One run of the output generator from i = j = 0.
  std::string Crypt(std::string_view in);
  // The output generator over a permutation S with the indices i and j carried by the caller.
  static void Generate(std::array<std::uint8_t, 256>& S, std::uint8_t& i, std::uint8_t& j,
                       const std::uint8_t* in, std::uint8_t* out, std::size_t length);
};

// CRC-32/ISO-HDLC one bit at a time, straight from the reflected polynomial 0xEDB88320.
std::uint32_t RefCrc32(std::string_view text);

// ---- Text ----------------------------------------------------------------------------------

// The code points of well-formed UTF-8 (one to four bytes a character, no overlong form, no
// surrogate, nothing above U+10FFFF); false for anything else.
bool RefDecodeUtf8(std::string_view s, std::vector<char32_t>* out);
// What a text area holding the bytes reads back as: the bytes up to the first zero byte, each
// line break (CR LF, a lone CR, a lone LF) as CR LF.
std::string RefShownInArea(std::string_view bytes);

}  // namespace morvane::kit

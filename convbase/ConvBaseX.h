// Character codes, number bases and transfer encodings.
//
// A text is a std::string of bytes: any byte value may occur and one byte is one character.
// Every operation is free-standing and stateless; inputs are read, results are new texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/Exceptions.h"
#include "convbase/Alphabets.h"

namespace morvane {

// ---- Digit alphabets and positional numbers -------------------------------------------------

inline constexpr std::string_view Digits64 =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
inline constexpr std::string_view Digits16 = "0123456789ABCDEF";

// Position of c in Digits64 counted from 0, or -1.
std::int32_t DigitValue(char c);
// Character of Digits64 at position value (0 to 63).
char DigitChar(std::uint8_t value);
// value (0 to 2147483647) written in base over alphabet, zero-filled on the left to a multiple
// of width.
std::string IntToRadix(std::int32_t value, std::uint8_t base, std::uint8_t width,
                       std::string_view alphabet);
// Value of the digit string in base over alphabet, wrapping in 32 bits; 0 when a digit is too
// large for the base.
std::int32_t RadixToInt(std::string_view text, std::uint8_t base, std::string_view alphabet);
// The text without any space (code 32).
std::string StripSpaces(std::string_view text);
// True when the text, spaces aside, holds only Digits64 digits whose value is below base. Each
// character is judged on its own: the first one that fails decides the answer for every text
// that holds it.
bool IsValidCode(std::string_view text, std::uint8_t base);
bool IsValidNumber(std::string_view text, std::uint8_t base);

// ---- Character codes -------------------------------------------------------------------------

// The first count characters as fixed-width codes in base 8, 16, 32 or 64. A count larger than
// the text encodes the whole text; a count of 0 or less gives the empty text.
std::string EncodeCharCodes(std::string_view text, std::int64_t count, std::uint8_t base);
// Reads codes back; spaces are skipped. Base 64: each pair of digits gives the low 8 bits of
// its value, a byte outside Digits64 counting as the digit -1; an odd last digit is dropped.
// Base 8 (groups of 3) and 16 or 32 (groups of 2): a group gives the Digits64 character of the
// low 8 bits of its value, "?" when that is 64 or more, and the character of 0 when the group
// holds a digit outside the base (a byte outside Digits64 included); digits short of a group at
// the end are dropped. Any other base gives the empty text. Nothing is raised.
std::string DecodeCharCodes(std::string_view text, std::uint8_t base);

// ---- Number bases (exact, any length) ---------------------------------------------------------

// The decimal number in base 2 (padded with "0" to groups of 8 digits), 8 (groups of 3) or 16
// (groups of 2, upper case). Spaces are dropped first; any other byte that is not "0" to "9"
// makes the whole number 0. The empty text, or any other base, gives the empty text.
std::string DecimalToBase(std::string_view text, std::uint8_t base);
// The number in base 2, 8 or 16 in decimal. Spaces are skipped; digits are not checked against
// the base: each byte counts with its Digits64 value, a byte outside Digits64 as 255, and the
// excess carries into the next place. The empty text, or any other base, gives the empty text.
std::string BaseToDecimal(std::string_view text, std::uint8_t base);

// ---- Alphabet Base64 ---------------------------------------------------------------------------

// Raise EAssertionFailed "Alphabet must contain 64 characters." (line 571 / 640) when the
// alphabet is not 64 bytes long.
std::string Base64EncodeWithAlphabet(std::string_view input, std::string_view alphabet, bool pad,
                                     std::int32_t blockWidth, char padChar);
std::string Base64DecodeWithAlphabet(std::string_view input, std::string_view alphabet,
                                     const ByteSet& ignore);
std::string MimeEncode(std::string_view input);
// Decoding: a byte outside the alphabet decodes as the value 0 and is never skipped; a run of
// ignore-set bytes that ends the input is dropped, and one anywhere else decodes as data. For
// MimeDecode the ignore set is "=", for XXDecode it is empty. Nothing is raised.
std::string MimeDecode(std::string_view input);
std::string XXDecode(std::string_view input);

// ---- Bit-stream Base64 -------------------------------------------------------------------------

// count of 0 or less gives the empty text.
std::string BytesToBase64(const std::uint8_t* bytes, std::int64_t count);
std::string TextToBase64(std::string_view text);
// Decodes up to the first character outside BitStreamAlphabet; keeps what came before it.
std::string Base64ToText(std::string_view text);
// Decodes the first count characters into buffer, which must hold (3 * count) / 4 bytes.
// Writes nothing and returns 0 when it meets a character outside the alphabet (positions past
// the end of the text count as such); otherwise returns the number of bytes written.
std::int64_t Base64ToBytes(std::string_view text, std::uint8_t* buffer, std::int64_t count);

// ---- UUencode ----------------------------------------------------------------------------------

// Raise Exception "UUEncode: String too long" / "UUDecode: Incorrect string format".
// UUEncode raises for more than 45 bytes. UUDecode raises when the text is empty or its first
// byte (the length) lies outside "!" to "a"; every other byte counts as (byte - 32) modulo 64,
// and the length cuts the output or lengthens it with zero bytes.
std::string UUEncode(std::string_view text);
std::string UUDecode(std::string_view text);
// True when the first bytes of a text, head, already decide what UUEncode or UUDecode gives
// for the whole text (the same outcome for head and for any text that begins with it), so that
// the rest need not be read: for UUEncode more than 45 bytes; for UUDecode a first byte outside
// "!" to "a", or the body that the length character covers (all of it under "`", so never).
bool UUEncodeDecided(std::string_view head);
bool UUDecodeDecided(std::string_view head);
std::string UUEncodeBody(std::string_view text);
std::string UUDecodeBody(std::string_view text);

// ---- URL encoding ------------------------------------------------------------------------------

std::string UrlEncode(std::string_view text);
// "+" gives a space, "%" and the two bytes after it an escape, any other byte itself. An escape
// whose two bytes both lie in "0" to "f" gives 16 * first + second, a byte of that range that
// is not a hexadecimal digit counting as -1 (modulo 256); an escape with a byte outside that
// range, or cut short by the end of the text, gives nothing. Nothing is raised.
std::string UrlDecode(std::string_view text);

}  // namespace morvane

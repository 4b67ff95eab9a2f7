/*
 * Converts text between the ANSI code page, UTF-8 and the UTF-16 form of the text areas by looking
 * characters up in constant tables reached through CodePage(). The two converter classes take text
 * in pieces and carry a character cut by the end of a piece in their fields, so an object serves
 * one text at a time and needs Finish after the last piece. AnsiToUtf8 and Utf8ToAnsi drive them
 * over a whole text with a fixed buffer. A code page byte that begins no character is used up
 * alone, and decoding goes on at the byte after it.
 */
#include "codepage/CodePage.h"

#include <algorithm>
#include <cstdint>

#include "codepage/CodePageDetail.h"
#include "codepage/CodePageTables.h"

namespace morvane {
namespace {

constexpr std::uint16_t NoAnsi = detail::kNoAnsi;
constexpr char16_t NoPair = detail::kNoPair;

// The whole code page as lookup tables, written at build time from the platform's conversion.
struct Tables {
  const std::int32_t (&single)[256];   // UTF-16 of a one-byte character, or -1
  const char16_t (&pair)[65536];       // [lead << 8 | trail]: UTF-16, or NoPair
  const std::uint16_t (&ansi)[65536];  // [UTF-16 unit]: byte, lead << 8 | trail, or NoAnsi
};

const Tables& CodePage() {
  static constexpr Tables tables{detail::kAnsiSingle, detail::kAnsiPair, detail::kAnsiOf};
  return tables;
}

// Decodes the character at text[i]; returns its length in bytes (1 or 2), or 0 when the byte
// begins no valid character.
inline std::size_t DecodeAt(const Tables& t, std::string_view text, std::size_t i, char16_t& c) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (t.single[b] >= 0) {
    c = static_cast<char16_t>(t.single[b]);
    return 1;
  }
  if (i + 1 < text.size()) {
    // The lead byte is the high half of the index: B0 A1 looks up pair[0xB0A1], which is U+AC00.
    // When DecodeAt returns 0, c holds no character, so callers test the length first.
    c = t.pair[b << 8 | static_cast<unsigned char>(text[i + 1])];
    if (c != NoPair) return 2;
  }
  return 0;
}

inline void AppendAnsi(const Tables& t, std::string& out, std::uint32_t unit) {
  const std::uint16_t a = t.ansi[unit];
  if (a == NoAnsi) {
    out += '?';
  } else if (a < 0x100) {
    out += static_cast<char>(a);
  } else {
    // Lead byte first: U+AC00 has the entry 0xB0A1 and writes B0, then A1.
    out += static_cast<char>(a >> 8);
    out += static_cast<char>(a & 0xFF);
  }
}

}  // namespace

namespace detail {
const std::uint16_t* AnsiTable(std::uint16_t& noAnsi) {
  noAnsi = NoAnsi;
  return CodePage().ansi;
}
}  // namespace detail

std::size_t DecodeAnsi(const unsigned char* bytes, std::size_t length, char16_t& c) {
  if (length == 0) return 0;
  return DecodeAt(CodePage(), std::string_view(reinterpret_cast<const char*>(bytes), length), 0, c);
}

std::size_t AnsiToUtf8Converter::Feed(const char* in, std::size_t n, char* out) {
  const Tables& t = CodePage();
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* end = p + n;
  char* w = out;
  // An empty piece leaves the held byte waiting. Otherwise lead_ and the first new byte are tried
  // as a pair; if they are none, only the lead becomes "?" and p stays, so that the loop below
  // decodes the new byte on its own.
  if (held_ && p != end) {
    held_ = false;
    const char16_t c = t.pair[lead_ << 8 | *p];
    if (c != NoPair) {
      w = detail::PutUtf8(w, c);
      ++p;
    } else {
      *w++ = '?';
    }
  }
  while (p != end) {
    const unsigned char b = *p;
    if (b < 0x80 && t.single[b] == b) {  // the common case: plain ASCII
      *w++ = static_cast<char>(b);
      ++p;
      continue;
    }
    if (t.single[b] >= 0) {
      w = detail::PutUtf8(w, static_cast<char16_t>(t.single[b]));
      ++p;
      continue;
    }
    if (p + 1 == end) {  // may begin a pair that the next piece completes
      held_ = true;
      lead_ = b;
      ++p;
      break;
    }
    const char16_t c = t.pair[b << 8 | p[1]];
    if (c != NoPair) {
      w = detail::PutUtf8(w, c);
      p += 2;
    } else {
      *w++ = '?';
      // Only the lead byte is used up: B0 20 gives "?" and then a space, so the space is not lost.
      ++p;
    }
  }
  return static_cast<std::size_t>(w - out);
}

std::size_t AnsiToUtf8Converter::Finish(char* out) {
  if (!held_) return 0;
  held_ = false;
  *out = '?';
  return 1;
}

std::string AnsiToUtf8(std::string_view ansi) {
  AnsiToUtf8Converter converter;
  std::string out;
  out.reserve(ansi.size() + ansi.size() / 2);  // a pair of bytes gives at most three
  constexpr std::size_t Piece = 16 * 1024;
  char buffer[AnsiToUtf8Converter::FeedBound(Piece)];
  for (std::size_t at = 0; at < ansi.size(); at += Piece) {
    const std::size_t n = std::min(Piece, ansi.size() - at);
    // Feed has filled buffer by the time append reads it, because arguments are evaluated before
    // the call runs.
    out.append(buffer, converter.Feed(ansi.data() + at, n, buffer));
  }
  out.append(buffer, converter.Finish(buffer));
  return out;
}

std::size_t Utf8ToAnsiConverter::Feed(const char* in, std::size_t n, char* out) {
  if (malformed_) return 0;
  const Tables& t = CodePage();
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* end = p + n;
  char* w = out;
  while (p != end) {
    // The bulk reader starts only between characters, as it is not given need_ or cp_. Where it
    // stops short, for example at a four-byte character, the byte loop takes over for that
    // character, and the bulk reader is tried again after it.
    if (need_ == 0 && end - p >= 64 && detail::TablesPay(n)) {
      p = detail::Utf8ToAnsiBulk(p, end, w);
      if (p == end) break;
    }
    const unsigned char c = *p++;
    if (need_ == 0) {
      if (c < 0x80) {
        *w++ = static_cast<char>(c);
        continue;
      }
      low_ = 0x80;
      high_ = 0xBF;
      if (c >= 0xC2 && c <= 0xDF) {
        need_ = 1;
        cp_ = c & 0x1F;
      } else if (c >= 0xE0 && c <= 0xEF) {
        need_ = 2;
        cp_ = c & 0x0F;
        if (c == 0xE0) low_ = 0xA0;   // overlong
        if (c == 0xED) high_ = 0x9F;  // surrogates
      } else if (c >= 0xF0 && c <= 0xF4) {
        need_ = 3;
        cp_ = c & 0x07;
        if (c == 0xF0) low_ = 0x90;   // overlong
        if (c == 0xF4) high_ = 0x8F;  // above U+10FFFF
      } else {
        malformed_ = true;  // stray continuation, overlong lead or invalid byte
        return static_cast<std::size_t>(w - out);
      }
      continue;
    }
    // After E0 the range is A0 to BF, so E0 80 fails here, before an overlong form is put
    // together.
    if (c < low_ || c > high_) {
      malformed_ = true;
      return static_cast<std::size_t>(w - out);
    }
    // The narrowed range holds for the second byte alone; later ones may be anything from 80 to
    // BF.
    low_ = 0x80;
    high_ = 0xBF;
    // EA B0 80 builds up as 0xA, 0x2B0 and 0xAC00.
    cp_ = cp_ << 6 | (c & 0x3F);
    if (--need_ != 0) continue;
    // Tested before the lookup, because the table ends at 0xFFFF.
    if (cp_ > 0xFFFF) {
      *w++ = '?';  // the code page has no character outside the BMP
      continue;
    }
    const std::uint16_t a = t.ansi[cp_];
    if (a == NoAnsi) {
      *w++ = '?';
    } else if (a < 0x100) {
      *w++ = static_cast<char>(a);
    } else {
      *w++ = static_cast<char>(a >> 8);
      *w++ = static_cast<char>(a & 0xFF);
    }
  }
  return static_cast<std::size_t>(w - out);
}

// malformed_ is never cleared, so a converter that has failed cannot take another text.
std::size_t Utf8ToAnsiConverter::Finish(char*) {
  if (need_ != 0) malformed_ = true;  // cut off at the end
  need_ = 0;
  return 0;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  Utf8ToAnsiConverter converter;
  std::string out;
  // Characters of one to four UTF-8 bytes write at most 1, 2, 2 and 1 bytes, so the result never
  // outgrows the input.
  out.reserve(utf8.size());
  constexpr std::size_t Piece = 16 * 1024;
  char buffer[Utf8ToAnsiConverter::FeedBound(Piece)];
  for (std::size_t at = 0; at < utf8.size() && !converter.Malformed(); at += Piece) {
    const std::size_t n = std::min(Piece, utf8.size() - at);
    out.append(buffer, converter.Feed(utf8.data() + at, n, buffer));
  }
  converter.Finish(buffer);
  // What earlier pieces wrote is dropped as well. An empty result alone does not tell malformed
  // input from an empty text.
  if (converter.Malformed()) return {};
  return out;
}

std::size_t AnsiToArea(std::string_view ansi, char16_t* out) {
  const Tables& t = CodePage();
  const std::size_t zero = ansi.find('\0');
  if (zero != std::string_view::npos) ansi = ansi.substr(0, zero);
  char16_t* w = out;
  for (std::size_t i = 0; i < ansi.size();) {
    const char b = ansi[i];
    if (b == '\r' || b == '\n') {
      *w++ = u'\n';
      i += (b == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    char16_t c;
    const std::size_t n = DecodeAt(t, ansi, i, c);
    if (n == 0) {
      *w++ = static_cast<char16_t>(AreaPlaceholderBase + static_cast<unsigned char>(b));
      ++i;
    } else {
      *w++ = c;
      i += n;
    }
  }
  return static_cast<std::size_t>(w - out);
}

std::u16string AnsiToArea(std::string_view ansi) {
  // Never more characters than bytes: written in place, then cut to the length written.
  std::u16string out(ansi.size(), u'\0');
  out.resize(AnsiToArea(ansi, out.data()));
  return out;
}

std::string AreaToAnsi(std::u16string_view area) {
  const Tables& t = CodePage();
  std::string out;
  // No unit writes more than two bytes, a line break included.
  out.reserve(area.size() * 2);
  for (std::size_t i = 0; i < area.size(); ++i) {
    const char16_t c = area[i];
    if (c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029') {
      // CR LF is one break, so its LF is skipped here instead of giving a second one.
      if (c == u'\r' && i + 1 < area.size() && area[i + 1] == u'\n') ++i;
      out += "\r\n";
    } else if (c >= AreaPlaceholderBase + 0x80 && c <= AreaPlaceholderBase + 0xFF) {
      out += static_cast<char>(c - AreaPlaceholderBase);
    } else if (c >= 0xD800 && c < 0xE000) {
      // A surrogate pair is one character outside the BMP; either way the code page lacks it.
      if (c < 0xDC00 && i + 1 < area.size() && area[i + 1] >= 0xDC00 && area[i + 1] < 0xE000) ++i;
      out += '?';
    } else {
      AppendAnsi(t, out, c);
    }
  }
  return out;
}

}  // namespace morvane

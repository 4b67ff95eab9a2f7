// The one-pass percent-encoded UTF-8 encoder and the UTF-8 reader's fast loop, against the
// step-by-step conversions; each case both on the fast loops (forced for short pieces too) and
// on the cores alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "codepage/CodePage.h"
#include "codepage/CodePageTesting.h"
#include "convbase/ConvBaseX.h"
#include "tests/support/VectorPaths.h"

namespace morvane {
namespace {

// Code page text: Hangul pairs, pairs of the extended area (trail bytes among the ASCII
// letters), ASCII words, and now and then any byte at all.
std::string AnsiText(std::mt19937& rng, std::size_t n) {
  std::string s;
  while (s.size() < n) {
    switch (rng() % 8) {
      case 0:
        s += static_cast<char>(rng());
        break;
      case 1:
        s += static_cast<char>(0x81 + rng() % 0x20);
        s += static_cast<char>("AZaz\x41\x61\x81"[rng() % 7]);
        break;
      case 2:
        s += " word.*@+%";
        break;
      default:
        s += static_cast<char>(0xB0 + rng() % 0x19);
        s += static_cast<char>(0xA1 + rng() % 0x5E);
    }
  }
  s.resize(n);
  return s;
}

// The encoder's result on its vector path (the best the processor runs) or its portable one.
std::string Encode(const std::string& text, bool vector, const std::vector<std::size_t>& cuts) {
  const kit::PathScope scope(AnsiToUrlUtf8Kernels(), vector ? AnsiToUrlUtf8Kernels().Paths().back()
                                                            : kit::VectorPath::Portable);
  AnsiToUrlUtf8Encoder encoder;
  std::string out;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const std::size_t n = cuts[k + 1] - cuts[k];
    std::string buffer(AnsiToUrlUtf8Encoder::FeedBound(n), '\0');
    out.append(buffer.data(), encoder.Feed(text.data() + cuts[k], n, buffer.data()));
  }
  char tail[AnsiToUrlUtf8Encoder::FinishBound()];
  out.append(tail, encoder.Finish(tail));
  return out;
}

std::vector<std::size_t> Whole(std::size_t n) {
  return {0, n};
}

// A scope inside another gives the length back that the outer one set, and the last one the
// length of every piece outside a scope.
TEST(CodePageTablesScope, NestedScopesRestoreTheLengthBefore) {
  ASSERT_EQ(CodePageTablesFrom(), kCodePageTablesFrom);
  {
    const kit::CodePageTablesScope outer(false);
    EXPECT_EQ(CodePageTablesFrom(), SIZE_MAX);
    {
      const kit::CodePageTablesScope inner(true);
      EXPECT_EQ(CodePageTablesFrom(), 0u);
    }
    EXPECT_EQ(CodePageTablesFrom(), SIZE_MAX);
  }
  EXPECT_EQ(CodePageTablesFrom(), kCodePageTablesFrom);
}

TEST(AnsiToUrlUtf8, EveryPairOfBytes) {
  for (const bool tables : kit::kCodePageTableChoices) {
    const kit::CodePageTablesScope tablesScope(tables);
    SCOPED_TRACE(tables ? "on the fast loops" : "on the cores");
    // All 65536 pairs, each behind a lead byte and behind an ASCII byte, so that every byte is
    // read both as the start of a character and as a second byte.
    for (const char* before : {"", "a", "\xB0"}) {
      std::string text;
      for (int b = 0; b < 256; ++b)
        for (int t = 0; t < 256; ++t) {
          text += before;
          text += static_cast<char>(b);
          text += static_cast<char>(t);
        }
      const std::string expected = UrlEncode(AnsiToUtf8(text));
      EXPECT_TRUE(Encode(text, true, Whole(text.size())) == expected) << "after " << before;
      EXPECT_TRUE(Encode(text, false, Whole(text.size())) == expected) << "after " << before;
    }
  }
}

TEST(AnsiToUrlUtf8, EveryLengthAndAlignment) {
  for (const bool tables : kit::kCodePageTableChoices) {
    const kit::CodePageTablesScope tablesScope(tables);
    SCOPED_TRACE(tables ? "on the fast loops" : "on the cores");
    std::mt19937 rng(41);
    for (int round = 0; round < 3; ++round) {
      const std::string text = AnsiText(rng, 360);
      for (std::size_t at = 0; at < 40; at += 13) {
        for (std::size_t length = 0; length <= 300; ++length) {
          const std::string piece = text.substr(at, length);
          const std::string expected = UrlEncode(AnsiToUtf8(piece));
          ASSERT_EQ(Encode(piece, true, Whole(length)), expected)
              << ::testing::PrintToString(piece);
          ASSERT_EQ(Encode(piece, false, Whole(length)), expected);
        }
      }
    }
  }
}

TEST(AnsiToUrlUtf8, PiecesAndLargeInput) {
  for (const bool tables : kit::kCodePageTableChoices) {
    const kit::CodePageTablesScope tablesScope(tables);
    SCOPED_TRACE(tables ? "on the fast loops" : "on the cores");
    std::mt19937 rng(42);
    for (int round = 0; round < 40; ++round) {
      const std::string text = AnsiText(rng, 1 + rng() % 3000);
      std::vector<std::size_t> cuts{0};
      while (cuts.back() < text.size())
        cuts.push_back(std::min(text.size(), cuts.back() + rng() % 150));
      const std::string expected = UrlEncode(AnsiToUtf8(text));
      ASSERT_EQ(Encode(text, true, cuts), expected) << ::testing::PrintToString(text);
      ASSERT_EQ(Encode(text, false, cuts), expected);
    }
    const std::string large = AnsiText(rng, 1 << 20);
    EXPECT_TRUE(Encode(large, true, Whole(large.size())) == UrlEncode(AnsiToUtf8(large)));
  }
}

// ---- UTF-8 to the code page ---------------------------------------------------------------------

// The reader fed one byte at a time never takes its fast loop (which needs 64 bytes in a piece):
// the reference for the same reader fed whole.
std::string ByteByByte(const std::string& utf8) {
  Utf8ToAnsiConverter converter;
  std::string out;
  char buffer[Utf8ToAnsiConverter::FeedBound(1)];
  for (char c : utf8) out.append(buffer, converter.Feed(&c, 1, buffer));
  converter.Finish(buffer);
  return converter.Malformed() ? std::string() : out;
}

std::string Utf8Text(std::mt19937& rng, std::size_t n) {
  static const std::string kPieces[] = {"한",
                                        "국",
                                        "어",
                                        " ",
                                        "text ",
                                        "\xC2\xA9",
                                        "\xCE\xB1",
                                        "\xE3\x80\x80",
                                        "\xEF\xBF\xBD",
                                        "\xE0\xA0\x80",
                                        "\xED\x9F\xBF",
                                        "\xEE\x80\x80",
                                        "\xF0\x9F\x98\x80",
                                        "\x7F",
                                        std::string(70, 'x')};
  std::string s;
  while (s.size() < n) s += kPieces[rng() % std::size(kPieces)];
  return s;
}

TEST(Utf8ToAnsiFast, AgreesWithTheByteByByteReader) {
  for (const bool tables : kit::kCodePageTableChoices) {
    const kit::CodePageTablesScope tablesScope(tables);
    SCOPED_TRACE(tables ? "on the fast loops" : "on the cores");
    std::mt19937 rng(43);
    // Malformed pieces put in at every place of a 64-byte window.
    const std::string kBad[] = {"\x80",         "\xBF",         "\xC0\xAF",        "\xC1\xBF",
                                "\xC2",         "\xE0\x80\xAF", "\xE0\x9F\xBF",    "\xED\xA0\x80",
                                "\xED\xBF\xBF", "\xEA\xB0",     "\xF5\x80\x80",    "\xFF",
                                "\xE2\x28\xA1", "\xC3\x28",     "\xF4\x90\x80\x80"};
    for (int round = 0; round < 30; ++round) {
      const std::string good = Utf8Text(rng, 200 + rng() % 300);
      ASSERT_EQ(Utf8ToAnsi(good), ByteByByte(good));
      ASSERT_FALSE(Utf8ToAnsi(good).empty());
      for (const std::string& bad : kBad) {
        for (std::size_t place = 0; place < 70 && place < good.size(); place += 1 + rng() % 5) {
          const std::string text = good.substr(0, place) + bad + good.substr(place);
          ASSERT_EQ(Utf8ToAnsi(text), ByteByByte(text)) << ::testing::PrintToString(text);
        }
      }
    }
  }
}

TEST(Utf8ToAnsiFast, EveryCharacterOfTheBasicPlane) {
  for (const bool tables : kit::kCodePageTableChoices) {
    const kit::CodePageTablesScope tablesScope(tables);
    SCOPED_TRACE(tables ? "on the fast loops" : "on the cores");
    std::string utf8;
    for (std::uint32_t u = 0; u < 0x10000; ++u) {
      if (u >= 0xD800 && u < 0xE000) continue;
      if (u < 0x80) {
        utf8 += static_cast<char>(u);
      } else if (u < 0x800) {
        utf8 += static_cast<char>(0xC0 | u >> 6);
        utf8 += static_cast<char>(0x80 | (u & 0x3F));
      } else {
        utf8 += static_cast<char>(0xE0 | u >> 12);
        utf8 += static_cast<char>(0x80 | (u >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (u & 0x3F));
      }
    }
    const std::string ansi = Utf8ToAnsi(utf8);
    EXPECT_TRUE(ansi == ByteByByte(utf8));
    EXPECT_FALSE(ansi.empty());
  }
}

// ---- Percent-encoded UTF-8 to the code page in one pass ---------------------------------------

// What Utf8ToAnsi(UrlDecode(text)) gives, and whether the text is malformed, through the pieces.
struct Decoded {
  std::string text;
  bool malformed;
  bool operator==(const Decoded&) const = default;
};

Decoded DecodeInOnePass(const std::string& text, const std::vector<std::size_t>& cuts) {
  UrlUtf8ToAnsiDecoder decoder;
  std::string out;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const std::size_t n = cuts[k + 1] - cuts[k];
    std::string buffer(UrlUtf8ToAnsiDecoder::FeedBound(n), '\0');
    out.append(buffer.data(), decoder.Feed(text.data() + cuts[k], n, buffer.data()));
  }
  decoder.Finish(nullptr);
  return {decoder.Malformed() ? std::string() : out, decoder.Malformed()};
}

Decoded DecodeStepByStep(const std::string& text) {
  const std::string utf8 = UrlDecode(text);
  const std::string ansi = Utf8ToAnsi(utf8);
  return {ansi, ansi.empty() && !utf8.empty()};
}

// Escaped UTF-8 of Korean and other characters, in both cases of digits, among "+", ASCII and
// raw bytes, with broken escapes and malformed UTF-8 now and then.
std::string EscapedText(std::mt19937& rng, std::size_t n, bool withFaults) {
  static const std::string kGood[] = {"%ED%95%9C", "%ea%b5%ad",    "%EC%96%B4", "+",
                                      "abc",       "%41",          "%0D%0A",    "%C2%A9",
                                      "%ce%b1",    "%E3%80%80",    "%EF%BF%BD", "%F0%9F%98%80",
                                      "*.@",       "\xED\x95\x9C", "%7F",       "%25"};
  static const std::string kFaults[] = {
      "%",   "%4",  "%G1",    "%1:", "%@_",  "%C0%AF",    "%ED%A0%80", "%E0%80%AF",
      "%80", "%C2", "%EA%B0", "%FF", "%%41", "%E2%28%A1", "\x80",      "%F4%90%80%80"};
  std::string s;
  while (s.size() < n) {
    if (withFaults && rng() % 40 == 0)
      s += kFaults[rng() % std::size(kFaults)];
    else
      s += kGood[rng() % std::size(kGood)];
  }
  return s;
}

TEST(UrlUtf8ToAnsi, AgreesWithTheTwoStepsWholeAndInPieces) {
  for (const bool tables : kit::kCodePageTableChoices) {
    const kit::CodePageTablesScope tablesScope(tables);
    SCOPED_TRACE(tables ? "on the fast loops" : "on the cores");
    std::mt19937 rng(44);
    for (int round = 0; round < 300; ++round) {
      const std::string text = EscapedText(rng, 1 + rng() % 600, round % 3 != 0);
      const Decoded expected = DecodeStepByStep(text);
      ASSERT_EQ(DecodeInOnePass(text, Whole(text.size())), expected)
          << ::testing::PrintToString(text);
      std::vector<std::size_t> cuts{0};
      while (cuts.back() < text.size())
        cuts.push_back(std::min(text.size(), cuts.back() + rng() % 40));
      ASSERT_EQ(DecodeInOnePass(text, cuts), expected) << ::testing::PrintToString(text);
    }
  }
}

// Scan, which writes nothing, judges every piece as Feed does, whatever the cuts, on every path.
TEST(UrlUtf8ToAnsi, ScanJudgesEveryPieceAsFeedDoes) {
  for (const bool tables : kit::kCodePageTableChoices) {
    const kit::CodePageTablesScope tablesScope(tables);
    SCOPED_TRACE(tables ? "on the fast loops" : "on the cores");
    std::mt19937 rng(46);
    for (const kit::VectorPath path : Utf8CheckKernels().Paths()) {
      const kit::PathScope scope(Utf8CheckKernels(), path);
      for (int round = 0; round < 300; ++round) {
        const std::string text = EscapedText(rng, 1 + rng() % 600, round % 3 != 0);
        UrlUtf8ToAnsiDecoder fed, scanned;
        std::size_t at = 0;
        while (at < text.size()) {
          const std::size_t n = std::min<std::size_t>(text.size() - at, rng() % 70);
          std::string buffer(UrlUtf8ToAnsiDecoder::FeedBound(n), '\0');
          fed.Feed(text.data() + at, n, buffer.data());
          scanned.Scan(text.data() + at, n);
          ASSERT_EQ(scanned.Malformed(), fed.Malformed()) << ::testing::PrintToString(text) << at;
          at += n;
        }
        fed.Finish(nullptr);
        scanned.Finish(nullptr);
        ASSERT_EQ(scanned.Malformed(), DecodeStepByStep(text).malformed)
            << ::testing::PrintToString(text);
      }
    }
  }
}

bool ScanFindsMalformed(const std::string& text) {
  UrlUtf8ToAnsiDecoder scanned;
  scanned.Scan(text.data(), text.size());
  scanned.Finish(nullptr);
  return scanned.Malformed();
}

// The block path reads 64 bytes at a time and carries what a lead byte asks of the bytes after
// it into the next block: every kind of character, good or not, at every place in and across
// two blocks, within long good text.
TEST(UrlUtf8ToAnsi, ScanJudgesEveryCharacterAtEveryPlaceOfABlock) {
  for (const bool tables : kit::kCodePageTableChoices) {
    const kit::CodePageTablesScope tablesScope(tables);
    SCOPED_TRACE(tables ? "on the fast loops" : "on the cores");
    const std::string kUnits[] = {
        "%E0%A0%80", "%E0%9F%BF",    "%ED%9F%BF", "%ED%A0%80",    "%EA%B0%80",    "%ea%B0%8a",
        "%C2%80",    "%C1%BF",       "%DF%BF",    "%F0%90%80%80", "%F4%8F%BF%BF", "%80",
        "%BF",       "%C2",          "%EA%B0",    "%EA%B0a",      "%EA+%80",      "%41",
        "%7f",       "%4",           "%G1",       "%1g",          "%%41",         "%4%41",
        "\x80",      "\xEA\xB0\x80", "+",         "%00",          "%C2%C2%80",    "%E1%80%80%80",
        "%FF",       "%2B"};
    const std::string good = "%ED%95%9C%EA%B5%AD+abc%41%C2%A9%E3%80%80";  // 41 bytes
    std::string filler;
    while (filler.size() < 200) filler += good;
    for (const kit::VectorPath path : Utf8CheckKernels().Paths()) {
      const kit::PathScope scope(Utf8CheckKernels(), path);
      for (const std::string& unit : kUnits) {
        for (std::size_t before = 0; before <= 140; ++before) {
          // Good text cut at a character boundary: whole copies of good, then ASCII letters.
          std::string text = filler.substr(0, before / good.size() * good.size());
          text.append(before % good.size(), 'a');
          text += unit;
          text += filler;
          ASSERT_EQ(ScanFindsMalformed(text), DecodeStepByStep(text).malformed)
              << ::testing::PrintToString(unit) << " after " << before << " on " << PathName(path);
        }
      }
    }
  }
}

TEST(UrlUtf8ToAnsi, EveryEscapeOfEveryByteAfterAnyDigits) {
  for (const bool tables : kit::kCodePageTableChoices) {
    const kit::CodePageTablesScope tablesScope(tables);
    SCOPED_TRACE(tables ? "on the fast loops" : "on the cores");
    // "%XY" for every byte as X and as Y, in front of a long good text and inside it.
    std::mt19937 rng(45);
    const std::string good = EscapedText(rng, 200, false);
    for (int b = 0; b < 256; ++b) {
      for (int which = 1; which < 3; ++which) {
        std::string escape = "%4A";
        escape[which] = static_cast<char>(b);
        for (const std::string& text : {escape + good, good.substr(0, 90) + escape + good}) {
          ASSERT_EQ(DecodeInOnePass(text, Whole(text.size())), DecodeStepByStep(text))
              << ::testing::PrintToString(text);
        }
      }
    }
    // Every character of the basic plane, escaped.
    std::string all;
    for (std::uint32_t u = 0x80; u < 0x10000; ++u) {
      if (u >= 0xD800 && u < 0xE000) continue;
      std::string utf8 = u < 0x800 ? std::string{static_cast<char>(0xC0 | u >> 6),
                                                 static_cast<char>(0x80 | (u & 0x3F))}
                                   : std::string{static_cast<char>(0xE0 | u >> 12),
                                                 static_cast<char>(0x80 | (u >> 6 & 0x3F)),
                                                 static_cast<char>(0x80 | (u & 0x3F))};
      all += UrlEncode(utf8);
    }
    EXPECT_TRUE(DecodeInOnePass(all, Whole(all.size())) == DecodeStepByStep(all));
  }
}

}  // namespace
}  // namespace morvane

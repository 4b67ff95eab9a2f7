#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codepage/CodePage.h"
#include "tests/support/Pieces.h"

namespace morvane {
namespace {

using namespace std::string_literals;

const std::string KoreanAnsi =
    "\xC7\xD1\xB1\xB9\xBE\xEE \xC5\xD8\xBD\xBA\xC6\xAE";  // 한국어 텍스트
const std::string KoreanUtf8 = "한국어 텍스트";

TEST(CodePage, KoreanTextBothWays) {
  EXPECT_EQ(AnsiToUtf8(KoreanAnsi), KoreanUtf8);
  EXPECT_EQ(Utf8ToAnsi(KoreanUtf8), KoreanAnsi);
  EXPECT_EQ(AnsiToUtf8("a\0b\r\n"s), "a\0b\r\n"s);
  EXPECT_EQ(Utf8ToAnsi("a\0b\r\n"s), "a\0b\r\n"s);
  EXPECT_EQ(AnsiToUtf8(""), "");
  EXPECT_EQ(Utf8ToAnsi(""), "");
}

TEST(CodePage, BytesThatBeginNoCharacterBecomeOneQuestionMarkEach) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xC9\xA0", "??"},  // user-defined lead byte, a trail out of range, a lone lead at the end
      {"\xC9\x41", "?A"},  // decoding goes on at the next byte
      {"\xB0", "?"},       // lead byte cut off
      {"\xB0\x20", "? "},  // a trail byte out of range is read on its own
      {"\xFF\xC7\xD1", "?한"}, {"\xA1\xA1\xA1", "\u3000?"},  // a pair, then a lone lead
  };
  for (const auto& [ansi, utf8] : cases) EXPECT_EQ(AnsiToUtf8(ansi), utf8);
}

TEST(CodePage, MalformedUtf8GivesTheEmptyText) {
  const std::string malformed[] = {
      "\xED\x95",              // cut off at the end
      "abc\xC3",               // cut off after good text
      "\xC3\x28",              // continuation out of range
      "\xE2\x28\xA1",          //
      "\xF0\x9F\x98\x28",      //
      "\x80",                  // stray continuation
      "a\xBFz",                //
      "\xC0\xAF",              // overlong
      "\xC1\xBF",              //
      "\xE0\x80\xAF",          //
      "\xF0\x80\x80\xAF",      //
      "\xED\xA0\x80",          // surrogate
      "\xED\xBF\xBF",          //
      "\xF4\x90\x80\x80",      // above U+10FFFF
      "\xF5\x80\x80\x80",      // invalid lead bytes
      "\xF8\x88\x80\x80\x80",  //
      "\xFE",                  //
      "\xFF",                  //
      "\xEA\xB0\x80\xEA\xB0",  // good character, then one cut off
  };
  for (const std::string& s : malformed)
    EXPECT_EQ(Utf8ToAnsi(s), "") << ::testing::PrintToString(s);
}

TEST(CodePage, CharactersTheCodePageLacksBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToAnsi("caf\xC3\xA9"), "caf?");         // U+00E9
  EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80!"), "?!");     // outside the BMP
  EXPECT_EQ(Utf8ToAnsi("\xF4\x8F\xBF\xBF"), "?");       // U+10FFFF
  EXPECT_EQ(Utf8ToAnsi("\xEF\xBF\xBF"), "?");           // U+FFFF
  EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC"), "\xA2\xE6");    // the euro sign is there
  EXPECT_EQ(Utf8ToAnsi("\xDF\xBF\xE0\xA0\x80"), "??");  // U+07FF, U+0800: edges of lengths
}

TEST(CodePage, EveryCharacterOfTheCodePageRoundTripsThroughUtf8) {
  int pairs = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x41; trail <= 0xFE; ++trail) {
      const std::string ansi{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf8 = AnsiToUtf8(ansi);
      if (utf8.find('?') != std::string::npos) continue;
      ++pairs;
      ASSERT_EQ(Utf8ToAnsi(utf8), ansi) << lead << " " << trail;
    }
  EXPECT_EQ(pairs, 17048 + 188);  // the double-byte characters, and the user-defined ones
  for (int b = 1; b <= 0x80; ++b) {
    const std::string ansi(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(ansi)), ansi);
  }
}

// The entries that the Windows table has and glibc's CP949 lacks.
TEST(CodePage, TheControlByteAndTheUserDefinedCharacters) {
  const std::pair<std::string, std::string> both[] = {
      {"\x80", "\xC2\x80"},          // U+0080
      {"\xC9\xA1", "\xEE\x80\x80"},  // U+E000, the first user-defined character
      {"\xC9\xFE", "\xEE\x81\x9D"},  // U+E05D, the end of the first row
      {"\xFE\xA1", "\xEE\x81\x9E"},  // U+E05E, the second row follows on
      {"\xFE\xFE", "\xEE\x82\xBB"},  // U+E0BB, the last
  };
  for (const auto& [ansi, utf8] : both) {
    EXPECT_EQ(AnsiToUtf8(ansi), utf8);
    EXPECT_EQ(Utf8ToAnsi(utf8), ansi);
  }
  EXPECT_EQ(Utf8ToAnsi("\xEE\x82\xBC"), "?");     // U+E0BC has no bytes
  EXPECT_EQ(Utf8ToAnsi("\xEF\xA3\xB7"), "\xFF");  // U+F8F7 is written as 0xFF ...
  EXPECT_EQ(AnsiToUtf8("\xFF"), "?");             // ... which reads as no character
  EXPECT_EQ(AnsiToUtf8("a\xC9\xA1z"), "a\xEE\x80\x80z");
}

TEST(CodePage, PiecesGiveTheWholeTextsConversion) {
  std::mt19937 rng(3);
  for (int n = 0; n < 300; ++n) {
    std::string ansi(rng() % 40, '\0');
    for (char& c : ansi) c = static_cast<char>(n % 3 ? 0x80 | rng() : rng());
    const std::string whole = AnsiToUtf8(ansi);
    for (std::size_t cut1 = 0; cut1 <= ansi.size(); ++cut1) {
      const std::size_t cut2 = cut1 + rng() % (ansi.size() - cut1 + 1);
      AnsiToUtf8Converter converter;
      // An empty piece at the first cut too.
      const auto pieces = kit::PiecesAt({cut1, cut1, cut2}, ansi.size());
      ASSERT_EQ(kit::FeedInPieces(converter, ansi, pieces), whole)
          << ::testing::PrintToString(ansi) << " " << cut1;
    }
  }
}

TEST(CodePage, Utf8InPiecesGivesTheWholeTextsConversion) {
  std::mt19937 rng(8);
  const std::string pieces[] = {
      "a",    "\xC3\xA9",     "\xED\x95\x9C", "\xF0\x9F\x98\x80", "\xE2\x82\xAC",
      "\x80", "\xED\xA0\x80", "\xC0\xAF",     "\xF4\x90\x80\x80", "\xE0"};
  for (int n = 0; n < 3000; ++n) {
    std::string utf8;
    const int count = static_cast<int>(rng() % 12);
    for (int i = 0; i < count; ++i) utf8 += pieces[rng() % (n % 2 ? 10 : 5)];
    const std::string whole = Utf8ToAnsi(utf8);
    const std::size_t cut = rng() % (utf8.size() + 1);
    Utf8ToAnsiConverter converter;
    const std::string out = kit::FeedInPieces(converter, utf8, kit::PiecesAt({cut}, utf8.size()));
    ASSERT_EQ(converter.Malformed() ? std::string() : out, whole)
        << ::testing::PrintToString(utf8) << " cut at " << cut;
    ASSERT_EQ(converter.Malformed(), whole.empty() && !utf8.empty());
  }
}

// ---- The text areas' form --------------------------------------------------------------------

std::string Normalized(const std::string& ansi) {
  // What reading an area back gives: every line break as CR LF.
  std::string out;
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] == '\r' || ansi[i] == '\n') {
      if (ansi[i] == '\r' && i + 1 < ansi.size() && ansi[i + 1] == '\n') ++i;
      out += "\r\n";
    } else {
      out += ansi[i];
    }
  }
  return out;
}

TEST(TextArea, ValidTextShowsAsItsCharacters) {
  EXPECT_EQ(AnsiToArea(KoreanAnsi), u"한국어 텍스트");
  EXPECT_EQ(AreaToAnsi(u"한국어 텍스트"), KoreanAnsi);
  EXPECT_EQ(AnsiToArea("\xA2\xE6"), u"€");
}

TEST(TextArea, ShowsTheTextUpToItsFirstZeroByte) {
  EXPECT_EQ(AnsiToArea("Man\0tail"s), u"Man");
  EXPECT_EQ(AnsiToArea("\0x"s), u"");
}

TEST(TextArea, LineBreaks) {
  EXPECT_EQ(AnsiToArea("a\r\nb\rc\nd\r\r\n\n\r"), u"a\nb\nc\nd\n\n\n\n");
  EXPECT_EQ(AreaToAnsi(u"a\nb\rc\r\nd\u2028e\u2029"), "a\r\nb\r\nc\r\nd\r\ne\r\n");
  EXPECT_EQ(AreaToAnsi(u"\r\r\n\n"), "\r\n\r\n\r\n");
}

TEST(TextArea, BytesThatBeginNoCharacterShowAsPlaceholders) {
  EXPECT_EQ(AnsiToArea("\xC9\xA0"), u"\uF7C9\uF7A0");
  EXPECT_EQ(AnsiToArea("\x80"
                       "A\xFF"),
            u"\u0080A\uF7FF");
  EXPECT_EQ(AnsiToArea("\xC9\xA1"), u"\uE000");
  EXPECT_EQ(AnsiToArea("\xC7\xD1\xB0"), u"한\uF7B0");
  EXPECT_EQ(AreaToAnsi(u"\uF7C9\uF7A1"), "\xC9\xA1");
  EXPECT_EQ(AreaToAnsi(u"\uF780\uF7FF"), "\x80\xFF");
}

TEST(TextArea, CharactersWithoutBytesBecomeQuestionMarks) {
  EXPECT_EQ(AreaToAnsi(u"caf\u00E9"), "caf?");
  EXPECT_EQ(AreaToAnsi(u"\uF700\uF77F"), "??");  // not placeholders: no byte below 0x80 needs one
  EXPECT_EQ(AreaToAnsi(u"a\xD800"
                       u"b"),
            "a?b");                           // lone high surrogate
  EXPECT_EQ(AreaToAnsi(u"a\xDC00"), "a?");    // lone low surrogate
  EXPECT_EQ(AreaToAnsi(u"\U0001F600"), "?");  // one character outside the BMP
}

TEST(TextArea, EveryByteAndEveryPairRoundTrips) {
  for (int a = 1; a < 256; ++a) {
    const std::string one(1, static_cast<char>(a));
    ASSERT_EQ(AreaToAnsi(AnsiToArea(one)), Normalized(one)) << a;
    for (int b = 1; b < 256; ++b) {
      const std::string two{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(AreaToAnsi(AnsiToArea(two)), Normalized(two)) << a << " " << b;
    }
  }
}

TEST(TextArea, RandomBytesRoundTrip) {
  std::mt19937 rng(949);
  for (int n = 0; n < 2000; ++n) {
    std::string ansi(rng() % 64, '\0');
    for (char& c : ansi) c = static_cast<char>(1 + rng() % 255);
    // Mostly high bytes, where leads, trails and placeholders meet.
    if (n % 2)
      for (char& c : ansi) c = static_cast<char>(c | 0x80);
    ASSERT_EQ(AreaToAnsi(AnsiToArea(ansi)), Normalized(ansi)) << ::testing::PrintToString(ansi);
  }
}

}  // namespace
}  // namespace morvane

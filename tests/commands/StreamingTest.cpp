#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codepage/CodePage.h"
#include "commands/Commands.h"
#include "commands/Streaming.h"
#include "convbase/ConvBaseX.h"
#include "tests/support/MemoryStreams.h"

namespace morvane {
namespace {

using namespace std::string_literals;

const Settings kTestKeys{{0x6B, 0x65, 0x79, 0x21, 0x00}, 0xBEEF};

using kit::MemorySink;
using kit::MemorySource;

std::string Random(std::mt19937& rng, std::size_t n, std::string_view alphabet = {}) {
  std::string s(n, '\0');
  for (char& c : s)
    c = alphabet.empty() ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
  return s;
}

// Inputs that reach every tail rule and every check: valid text of each form, failures early,
// in the middle and at the very end, and pieces cut anywhere.
std::vector<std::string> Inputs() {
  std::mt19937 rng(2718);
  std::vector<std::string> in = {"",
                                 "A",
                                 "=",
                                 "%",
                                 "\xB0",
                                 " ",
                                 "\r\n",
                                 "TWFu",
                                 "TQ==",
                                 "TWF",
                                 "TWFu====TWFu==",
                                 "T===",
                                 "%%41",
                                 "%4",
                                 "x%",
                                 "4a6B",
                                 "414",
                                 "41 42",
                                 "181b1i 1l",
                                 "18=1",
                                 "\xC7\xD1\xB1\xB9\xBE"};
  const std::string bytes = Random(rng, 1500);
  const std::string korean = [&] {
    std::string s;
    for (int i = 0; i < 500; ++i)
      s += rng() % 4 ? std::string{static_cast<char>(0xB0 + rng() % 0x17),
                                   static_cast<char>(0xA1 + rng() % 0x5E)}
                     : std::string(1, static_cast<char>(rng()));
    return s;
  }();
  const std::string mime = MimeEncode(bytes);
  const std::string bits = TextToBase64(bytes);
  const std::string hex = Random(rng, 1001, "0123456789ABCDEFabcdef");
  const std::string codes = Random(rng, 1201, std::string(Digits64) + " ");
  const std::string url = Random(rng, 1200, "%%%0123456789abcdefABCDEFGg:+x \xC7");
  for (const std::string& s : {bytes, korean, mime, bits, hex, codes, url}) {
    in.push_back(s);
    in.push_back(s + "\n");                                // fails at the very end
    in.push_back(s.substr(0, 700) + "-" + s.substr(700));  // fails in the middle
    in.push_back(s.substr(0, 3) + "\x80" + s.substr(3));   // fails early
  }
  const std::string utf8 = UrlEncode(AnsiToUtf8(korean));
  in.push_back(utf8);
  in.push_back(utf8 + "%ED%95");  // cut off at the very end
  in.push_back(utf8.substr(0, 900) + "%C0%AF" + utf8.substr(900));
  in.push_back(AnsiToUtf8(korean));
  in.push_back(mime + "===");
  in.push_back(mime.substr(0, 600) + "====" + mime.substr(600) + "==");
  in.push_back(std::string(900, '='));
  in.push_back(Random(rng, 1300, "ABCDEFGHabcdefgh0123+/="));
  return in;
}

// The outcome o of a streamed run, with what it wrote to sink, is the whole-text outcome: the
// same kind and area, the same bytes written, and nothing written before a message or an
// error is known.
void ExpectTheWholeTextOutcome(const Outcome& whole, const Outcome& o, const MemorySink& sink) {
  ASSERT_EQ(o.kind, whole.kind);
  ASSERT_EQ(o.target, whole.target);
  if (whole.kind == Outcome::Kind::Write) {
    ASSERT_TRUE(sink.text == whole.text) << sink.text.size() << " bytes, not " << whole.text.size();
    ASSERT_EQ(o.text, "");
  } else {
    ASSERT_EQ(o.text, whole.text);
    ASSERT_EQ(sink.writes, 0);
  }
}

TEST(Streaming, GivesTheWholeTextOutcomeForEveryPieceSize) {
  const std::vector<std::string> inputs = Inputs();
  for (const Button& b : Buttons()) {
    if (!IsStreamed(b)) continue;
    for (const std::string& input : inputs) {
      CommandLayer layer(kTestKeys);
      const Outcome whole = layer.Run(b, input);
      for (std::size_t piece : {1, 2, 3, 4, 5, 7, 64, 1000, 4096}) {
        for (bool rewindable : {false, true}) {
          SCOPED_TRACE(std::string(b.name) + " piece " + std::to_string(piece) +
                       (rewindable ? " file " : " pipe ") + ::testing::PrintToString(input));
          MemorySource source(input, rewindable,
                              kit::ShortReads(input.size(), static_cast<unsigned>(piece)));
          MemorySink sink;
          const Outcome o = RunStreamed(b, kTestKeys, source, sink, piece);
          ASSERT_NO_FATAL_FAILURE(ExpectTheWholeTextOutcome(whole, o, sink));
        }
      }
    }
  }
}

// Inputs whose cuts into chunks fall where a conversion cannot be cut: long stretches with no
// place to cut at all (the chunks then go on one from the other), a place to cut only now and
// then, and failures next to the chunks' ends.
std::vector<std::string> ChunkInputs() {
  std::mt19937 rng(3141);
  std::vector<std::string> in;
  std::string hangul, escaped;
  for (int i = 0; i < 1500; ++i)
    hangul +=
        std::string{static_cast<char>(0xB0 + rng() % 0x17), static_cast<char>(0xA1 + rng() % 0x5E)};
  escaped = UrlEncode(AnsiToUtf8(hangul));
  in.push_back(std::string(3000, 'A') + " " + std::string(3000, 'a'));  // no byte ends a character
  in.push_back(hangul);
  in.push_back(hangul.substr(0, 1001) + " " + hangul.substr(1001) + "\xB0");  // a lead cut off
  in.push_back(escaped);  // an escape at every third
  in.push_back(escaped.substr(0, 3000) + "+" + escaped.substr(3000, 5000) + "+");
  in.push_back(std::string(2000, '%') + "41" + std::string(999, '%'));
  in.push_back(escaped.substr(0, 5000) + "%ED%95" + escaped.substr(5000));  // malformed late
  in.push_back(AnsiToUtf8(hangul) + "x");
  std::string letters;  // pairs whose second byte is a letter, among letters of their own
  while (letters.size() < 6000)
    letters += rng() % 2 ? std::string{static_cast<char>(0x81 + rng() % 0x40),
                                       static_cast<char>(rng() % 2 ? 'A' + rng() % 26 : 'z')}
                         : std::string(1 + rng() % 3, static_cast<char>('A' + rng() % 26));
  in.push_back(letters);
  in.push_back(letters.substr(0, 3001) + "-" + letters.substr(3001));
  std::string leads;  // lead bytes whose second byte is no second byte of a pair
  while (leads.size() < 4000) leads += rng() % 2 ? "\xB0 " : "\xC7\x30,";
  in.push_back(leads);
  std::string words;  // escapes, "+" and ASCII, with stray "%" between them
  while (words.size() < 6000) {
    const unsigned pick = rng() % 8;
    words += pick == 0   ? "+"
             : pick == 1 ? "%"
             : pick == 2 ? "ab"
                         : escaped.substr(rng() % 90 * 9, 9);
  }
  in.push_back(words);
  const std::string hex = Random(rng, 6001, "0123456789ABCDEFabcdef");
  for (std::size_t bad : {63, 64, 127, 128, 1000, 5999, 6000}) {
    std::string s = hex;
    s[bad] = 'G';
    in.push_back(s);
  }
  in.push_back(hex.substr(0, 6000));
  const std::string bytes = Random(rng, 5000);
  for (std::size_t n : {4998, 4999, 5000}) in.push_back(bytes.substr(0, n));
  return in;
}

// Converted in chunks on several threads, every command gives what it gives on the whole text:
// the same bytes, the same outcome, nothing written before the outcome is known.
TEST(Streaming, InChunksGivesTheWholeTextOutcome) {
  std::vector<std::string> inputs = Inputs();
  for (std::string& s : ChunkInputs()) inputs.push_back(std::move(s));
  const Parallelism plans[] = {{2, 64}, {3, 100}, {8, 1000}, {4, 1}};
  for (const Button& b : Buttons()) {
    if (!IsStreamed(b)) continue;
    for (const std::string& input : inputs) {
      CommandLayer layer(kTestKeys);
      const Outcome whole = layer.Run(b, input);
      for (const Parallelism& plan : plans) {
        for (bool rewindable : {false, true}) {
          SCOPED_TRACE(std::string(b.name) + " threads " + std::to_string(plan.threads) +
                       " chunk " + std::to_string(plan.chunkSize) +
                       (rewindable ? " file " : " pipe ") + std::to_string(input.size()) +
                       " bytes");
          MemorySource source(input, rewindable,
                              kit::ShortReads(input.size(), static_cast<unsigned>(plan.threads)));
          MemorySink sink;
          const Outcome o = RunStreamed(b, kTestKeys, source, sink, 64, nullptr, HoldLimit, plan);
          ASSERT_NO_FATAL_FAILURE(ExpectTheWholeTextOutcome(whole, o, sink));
        }
      }
    }
  }
}

TEST(Streaming, TheStreamedCommands) {
  std::vector<std::string> streamed;
  for (const Button& b : Buttons())
    if (IsStreamed(b))
      streamed.push_back(std::string(b.group == Group::Encode ? "en " : "de ") +
                         std::string(b.cliName));
  const std::vector<std::string> expected = {
      "en base64",  "en crc32", "en url",     "en rc4",    "en md5",     "en utf8", "en not-hex",
      "en xor-b64", "en mime",  "en xor-hex", "de base64", "de xor-hex", "de url",  "de rc4",
      "de xor-b64", "de utf8",  "de xx",      "de mime",   "de not-hex"};
  EXPECT_EQ(streamed, expected);
}

TEST(Streaming, ChecksAFileBeforeItWritesAndReadsItTwice) {
  std::mt19937 rng(1);
  const std::string bytes = Random(rng, 10000);
  CommandLayer layer(kTestKeys);
  const std::string hex = layer.Run(*FindButton("btnEnXORKeyHex"), bytes).text;
  {
    MemorySource source(hex, true, kit::ShortReads(hex.size(), 1));
    MemorySink sink;
    const Outcome o = RunStreamed(*FindButton("btnDeXORKeyHex"), kTestKeys, source, sink, 512);
    EXPECT_EQ(o.kind, Outcome::Kind::Write);
    EXPECT_EQ(sink.text, bytes);
    EXPECT_EQ(source.Rewinds(), 2);
  }
  {
    const std::string bad = hex.substr(0, hex.size() - 2) + "G0";  // the last pair is bad
    MemorySource source(bad, true, kit::ShortReads(bad.size(), 1));
    MemorySink sink;
    const Outcome o = RunStreamed(*FindButton("btnDeXORKeyHex"), kTestKeys, source, sink, 512);
    EXPECT_EQ(o.kind, Outcome::Kind::Error);
    EXPECT_EQ(o.text, "'$G0' is not a valid integer value.");
    EXPECT_EQ(sink.writes, 0);
  }
}

// A file that another program changes between the check and the conversion: a second reading
// that differs is reported, never passed off as the result.
class ChangingSource final : public Source {
 public:
  ChangingSource(std::string first, std::string second, bool saysChanged)
      : texts_{std::move(first), std::move(second)}, saysChanged_(saysChanged) {}
  std::size_t Read(char* buffer, std::size_t n) override {
    const std::string& text = texts_[reading_ > 1 ? 1 : 0];
    const std::size_t k = std::min(n, text.size() - at_);
    text.copy(buffer, k, at_);
    at_ += k;
    return k;
  }
  bool Rewind() override {
    ++reading_;
    at_ = 0;
    return true;
  }
  bool Changed() override { return saysChanged_ && reading_ > 1; }

 private:
  std::string texts_[2];
  bool saysChanged_;
  int reading_ = 0;  // 1: the check, 2: the conversion
  std::size_t at_ = 0;
};

TEST(Streaming, AFileChangedBetweenItsReadingsIsReported) {
  std::mt19937 rng(4);
  const std::string bytes = Random(rng, 5000);
  CommandLayer layer(kTestKeys);
  const std::string hex = layer.Run(*FindButton("btnEnNotHex"), bytes).text;
  const std::string b64 = layer.Run(*FindButton("btnEnRC4"), bytes).text;
  const std::string codes = layer.Run(*FindButton("btnEnBase64"), bytes).text;
  std::string korean;
  while (korean.size() < 3000) korean += "\xC7\xD1\xB1\xDB abc+%\r\n";
  const std::string url = layer.Run(*FindButton("btnEnUTF8"), korean).text;
  std::string badHex = hex, badB64 = b64, badUrl = url, badCodes = codes;
  badHex[3000] = 'x';
  badB64[3000] = '-';
  badCodes[3000] = '-';
  badUrl.replace(badUrl.rfind('%', 3000), 3, "%C0");
  const struct {
    const char* button;
    std::string first, second;
    bool saysChanged;
  } cases[] = {
      {"btnDeNotHex", hex, badHex, false},      // fails the conversion the second time
      {"btnDeRC4", b64, badB64, false},         // fails the check the second time
      {"btnDeNotHex", hex, hex + "41", false},  // longer the second time
      {"btnDeRC4", b64, b64.substr(0, 4000), false},
      {"btnDeNotHex", hex, hex, true},    // the same bytes, but a new size or time
      {"btnDeUTF8", url, badUrl, false},  // malformed UTF-8 the second time
      {"btnDeUTF8", url, url + "%ED", false},
      {"btnDeXORKeyHex", hex, badHex, false},
      {"btnDeBase64", codes, badCodes, false},  // a byte no code holds the second time
      {"btnDeBase64", codes, codes.substr(0, 3001), false},
  };
  for (const auto& c : cases) {
    for (const Parallelism& plan : {Parallelism{}, Parallelism{3, 256}}) {
      SCOPED_TRACE(std::string(c.button) + " threads " + std::to_string(plan.threads));
      ChangingSource source(c.first, c.second, c.saysChanged);
      MemorySink sink;
      EXPECT_THROW(RunStreamed(*FindButton(c.button), kTestKeys, source, sink, 512, nullptr,
                               HoldLimit, plan),
                   InputChanged);
    }
  }
  ChangingSource same(hex, hex, false);
  MemorySink sink;
  EXPECT_EQ(RunStreamed(*FindButton("btnDeNotHex"), kTestKeys, same, sink, 512).kind,
            Outcome::Kind::Write);
  EXPECT_EQ(sink.text, bytes);
  ChangingSource sameUrl(url, url, false);
  MemorySink urlSink;
  EXPECT_EQ(RunStreamed(*FindButton("btnDeUTF8"), kTestKeys, sameUrl, urlSink, 512).kind,
            Outcome::Kind::Write);
  EXPECT_EQ(urlSink.text, korean);
}

// A spill that keeps its bytes in memory, to show what goes there.
class MemorySpill final : public Spill {
 public:
  void Write(const char* data, std::size_t n) override { spilled().append(data, n); }
  void StartReading() override { at_ = 0; }
  std::size_t Read(char* buffer, std::size_t n) override {
    const std::size_t k = std::min(n, spilled().size() - at_);
    spilled().copy(buffer, k, at_);
    at_ += k;
    return k;
  }
  static std::string& spilled() {
    static std::string s;
    return s;
  }

 private:
  std::size_t at_ = 0;
};

TEST(Streaming, AHeldResultBeyondTheLimitGoesToTheSpill) {
  std::mt19937 rng(6);
  const std::string bytes = Random(rng, 70000);
  CommandLayer layer(kTestKeys);
  const std::string hex = layer.Run(*FindButton("btnEnXORKeyHex"), bytes).text;
  const SpillMaker make = [] { return std::unique_ptr<Spill>(new MemorySpill); };
  for (const std::string& input : {hex, hex + "4"}) {
    MemorySpill::spilled().clear();
    MemorySource source(input, false, kit::ShortReads(input.size(), 2));
    MemorySink sink;
    const Outcome o =
        RunStreamed(*FindButton("btnDeXORKeyHex"), kTestKeys, source, sink, 4096, make, 10000);
    EXPECT_EQ(o.kind, Outcome::Kind::Write);
    EXPECT_EQ(sink.text, bytes);
    EXPECT_GE(MemorySpill::spilled().size(), bytes.size() - 10000);
  }
  // A failure found at the end writes nothing, whatever was spilled.
  const std::string bad = hex + "4G";
  MemorySource source(bad, false, kit::ShortReads(bad.size(), 2));
  MemorySink sink;
  EXPECT_EQ(
      RunStreamed(*FindButton("btnDeXORKeyHex"), kTestKeys, source, sink, 4096, make, 10000).kind,
      Outcome::Kind::Error);
  EXPECT_EQ(sink.writes, 0);
}

TEST(Streaming, WritesInPieces) {
  const std::string input(100000, 'a');
  MemorySource source(input, false, kit::ShortReads(input.size(), 1));
  MemorySink sink;
  RunStreamed(*FindButton("btnEnMIMEB64"), kTestKeys, source, sink, 4096);
  EXPECT_GT(sink.writes, 20);
  EXPECT_EQ(sink.text, MimeEncode(input));
}

// A piece is read into, and every result written from, the start of a buffer that lies on a
// 64-byte boundary: the kernel copies to and from such a buffer much faster.
TEST(Streaming, ReadsIntoAndWritesFromAlignedBuffers) {
  std::mt19937 rng(5);
  const std::string bytes = Random(rng, 300000);
  const std::string mime = MimeEncode(bytes);
  for (const Button& b : Buttons()) {
    if (!IsStreamed(b)) continue;
    for (const std::string* input : {&bytes, &mime}) {
      for (bool rewindable : {false, true}) {
        for (const Parallelism& plan : {Parallelism{}, Parallelism{3, 20000}}) {
          SCOPED_TRACE(std::string(b.name) + (rewindable ? " file" : " pipe") + " threads " +
                       std::to_string(plan.threads));
          MemorySource source(*input, rewindable);
          MemorySink sink;
          RunStreamed(b, kTestKeys, source, sink, 64 * 1024, nullptr, HoldLimit, plan);
          EXPECT_EQ(source.MisalignedReads(), 0);
          EXPECT_EQ(sink.misaligned, 0);
        }
      }
    }
  }
}

// A run of "=" is held back by the decoder until it is known not to be trailing; a run longer
// than many pieces must still go out in writes of bounded size.
TEST(Streaming, ALongRunOfPadIsWrittenInBoundedPieces) {
  const std::string run(6 * 1024 * 1024 + 3, '=');
  for (const char* button : {"btnDeMIMEDecode", "btnDeXXDecode"}) {
    for (const std::string& input :
         {"TWFu" + run + "TWFu", "TWF" + run + "u" + run, run + "TQ" + run + "=x"}) {
      SCOPED_TRACE(std::string(button) + " on " + std::to_string(input.size()) + " bytes");
      CommandLayer layer(kTestKeys);
      const Outcome whole = layer.Run(*FindButton(button), input);
      for (bool rewindable : {false, true}) {
        MemorySource source(input, rewindable, kit::ShortReads(input.size(), 3));
        MemorySink sink;
        const Outcome o = RunStreamed(*FindButton(button), kTestKeys, source, sink);
        ASSERT_EQ(o.kind, whole.kind);
        EXPECT_TRUE(sink.text == whole.text)
            << sink.text.size() << " bytes, not " << whole.text.size();
        EXPECT_LE(sink.largest, DefaultPieceSize);
      }
    }
  }
}

}  // namespace
}  // namespace morvane

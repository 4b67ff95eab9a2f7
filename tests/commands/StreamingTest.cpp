#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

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
  // On threads from the start; where they pay (never, for inputs as short as these); and where
  // they always pay, from the second piece on, the chunks taking over from the calling thread.
  const Parallelism plans[] = {{2, 64}, {3, 100},      {8, 1000},
                               {4, 1},  {4, 64, true}, {3, 64, true, std::chrono::microseconds(0)}};
  enum Kind { Pipe, File, FileAtOffsets };
  for (const Button& b : Buttons()) {
    if (!IsStreamed(b)) continue;
    for (const std::string& input : inputs) {
      CommandLayer layer(kTestKeys);
      const Outcome whole = layer.Run(b, input);
      for (const Parallelism& plan : plans) {
        for (Kind kind : {Pipe, File, FileAtOffsets}) {
          SCOPED_TRACE(std::string(b.name) + " threads " + std::to_string(plan.threads) +
                       " chunk " + std::to_string(plan.chunkSize) +
                       (kind == Pipe   ? " pipe "
                        : kind == File ? " file "
                                       : " file at offsets ") +
                       std::to_string(input.size()) + " bytes");
          MemorySource source(input, kind != Pipe,
                              kit::ShortReads(input.size(), static_cast<unsigned>(plan.threads)),
                              kind == FileAtOffsets);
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

// A file whose every read takes a while (as from a slow disk), noting which threads read it
// and how many read at the same time.
class SlowFile final : public Source {
 public:
  SlowFile(std::string_view text, bool atOffsets, std::chrono::microseconds wait)
      : text_(text), atOffsets_(atOffsets), wait_(wait) {}
  std::size_t Read(char* buffer, std::size_t n) override {
    const std::size_t k = Copy(at_, buffer, n);
    at_ += k;
    return k;
  }
  bool Rewind() override {
    at_ = 0;
    return true;
  }
  bool ReadsAt() const override { return atOffsets_; }
  std::size_t ReadAt(std::uint64_t at, char* buffer, std::size_t n) override {
    return Copy(static_cast<std::size_t>(at), buffer, n);
  }
  std::optional<std::uint64_t> Size() const override {
    if (!atOffsets_) return std::nullopt;
    return text_.size();
  }

  std::set<std::thread::id> Readers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return readers_;
  }
  int MostAtOnce() const { return most_; }

 private:
  std::size_t Copy(std::size_t at, char* buffer, std::size_t n) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      readers_.insert(std::this_thread::get_id());
      most_ = std::max(most_.load(), ++inside_);
    }
    std::this_thread::sleep_for(wait_);
    const std::size_t k = at < text_.size() ? std::min(n, text_.size() - at) : 0;
    if (k) std::memcpy(buffer, text_.data() + at, k);
    --inside_;
    return k;
  }
  std::string_view text_;
  bool atOffsets_;
  std::chrono::microseconds wait_;
  std::size_t at_ = 0;
  std::mutex mutex_;
  std::set<std::thread::id> readers_;
  std::atomic<int> inside_ = 0, most_ = 0;
};

// From a file, every thread reads its own chunks, at the same time as the others.
TEST(Streaming, TheChunksOfAFileAreReadSideBySide) {
  std::mt19937 rng(7);
  const std::string bytes = Random(rng, 64 * 1024);
  CommandLayer layer(kTestKeys);
  for (const char* button : {"btnEnNotHex", "btnDeNotHex"}) {
    SCOPED_TRACE(button);
    const std::string input =
        button[2] == 'E' ? bytes : layer.Run(*FindButton("btnEnNotHex"), bytes).text;
    const Outcome whole = layer.Run(*FindButton(button), input);
    SlowFile file(input, true, std::chrono::microseconds(2000));
    MemorySink sink;
    const Outcome o = RunStreamed(*FindButton(button), kTestKeys, file, sink, 4096, nullptr,
                                  HoldLimit, Parallelism{4, 4096});
    ASSERT_NO_FATAL_FAILURE(ExpectTheWholeTextOutcome(whole, o, sink));
    EXPECT_GE(file.MostAtOnce(), 2);
    EXPECT_GE(file.Readers().size(), 2u);
  }
}

// Where threads pay: not where reading a piece takes far longer than converting it and the
// reading goes one piece at a time; where the chunks can be read side by side and the input is
// long enough.
TEST(Streaming, ThreadsJoinOnlyWhereTheyPay) {
  std::mt19937 rng(8);
  const std::string bytes = Random(rng, 96 * 1024);
  const Button& b = *FindButton("btnEnNotHex");
  CommandLayer layer(kTestKeys);
  const Outcome whole = layer.Run(b, bytes);
  const Parallelism wherePaying{4, 4096, true, std::chrono::microseconds(1)};
  {
    SlowFile pipe(bytes, false, std::chrono::microseconds(1000));
    MemorySink sink;
    const Outcome o = RunStreamed(b, kTestKeys, pipe, sink, 4096, nullptr, HoldLimit, wherePaying);
    ASSERT_NO_FATAL_FAILURE(ExpectTheWholeTextOutcome(whole, o, sink));
    EXPECT_EQ(pipe.Readers(), std::set<std::thread::id>{std::this_thread::get_id()});
  }
  {
    SlowFile file(bytes, true, std::chrono::microseconds(1000));
    MemorySink sink;
    const Outcome o = RunStreamed(b, kTestKeys, file, sink, 4096, nullptr, HoldLimit, wherePaying);
    ASSERT_NO_FATAL_FAILURE(ExpectTheWholeTextOutcome(whole, o, sink));
    EXPECT_GE(file.Readers().size(), 2u);
  }
}

// A file that cannot be read past some offset (a disk error part-way): the error comes out of
// the conversion, raised once the chunks before it are written, and what was written is the
// start of the result.
class FailingFile final : public Source {
 public:
  FailingFile(std::string_view text, std::size_t failsAt) : text_(text), failsAt_(failsAt) {}
  std::size_t Read(char* buffer, std::size_t n) override { return Copy(at_, buffer, n, at_); }
  bool Rewind() override {
    at_ = 0;
    return true;
  }
  bool ReadsAt() const override { return true; }
  std::size_t ReadAt(std::uint64_t at, char* buffer, std::size_t n) override {
    std::size_t unused = 0;
    return Copy(static_cast<std::size_t>(at), buffer, n, unused);
  }
  std::optional<std::uint64_t> Size() const override { return text_.size(); }

 private:
  std::size_t Copy(std::size_t at, char* buffer, std::size_t n, std::size_t& moved) {
    const std::size_t k = at < text_.size() ? std::min(n, text_.size() - at) : 0;
    if (k && at + k > failsAt_) throw std::runtime_error("the disk failed");
    if (k) std::memcpy(buffer, text_.data() + at, k);
    moved += k;
    return k;
  }
  std::string_view text_;
  std::size_t failsAt_, at_ = 0;
};

TEST(Streaming, AReadErrorInAChunkIsRaised) {
  std::mt19937 rng(9);
  const std::string bytes = Random(rng, 64 * 1024);
  CommandLayer layer(kTestKeys);
  const std::string hex = layer.Run(*FindButton("btnEnNotHex"), bytes).text;
  const Parallelism plans[] = {{4, 4096}, {4, 4096, true, std::chrono::microseconds(0)}};
  for (const char* button : {"btnEnNotHex", "btnDeNotHex"}) {
    const std::string& input = button[2] == 'E' ? bytes : hex;
    const std::string whole = layer.Run(*FindButton(button), input).text;
    for (const Parallelism& plan : plans) {
      SCOPED_TRACE(std::string(button) + (plan.whereTheyPay ? " where they pay" : ""));
      FailingFile file(input, input.size() - 10000);
      MemorySink sink;
      EXPECT_THROW(
          RunStreamed(*FindButton(button), kTestKeys, file, sink, 4096, nullptr, HoldLimit, plan),
          std::runtime_error);
      EXPECT_EQ(sink.text, whole.substr(0, sink.text.size()));
    }
  }
}

// The default number of threads follows the processors the process may run on, at most
// MaxDefaultThreads.
TEST(Streaming, TheDefaultThreadsFollowTheAffinityMask) {
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  std::vector<DWORD_PTR> cpus;
  for (DWORD_PTR bit = 1; bit; bit <<= 1)
    if (process & bit) cpus.push_back(bit);
  if (cpus.size() < 2) GTEST_SKIP() << "one processor";
  for (std::size_t k : {std::size_t{1}, std::size_t{2}}) {
    DWORD_PTR mask = 0;
    for (std::size_t i = 0; i < k; ++i) mask |= cpus[i];
    if (!SetProcessAffinityMask(GetCurrentProcess(), mask)) GTEST_SKIP() << "no affinity";
    EXPECT_EQ(DefaultThreads(), k);
  }
  SetProcessAffinityMask(GetCurrentProcess(), process);
#else
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  EXPECT_EQ(DefaultThreads(), std::min<std::size_t>(cpus.size(), MaxDefaultThreads));
  if (cpus.size() < 2) GTEST_SKIP() << "one processor";
  for (std::size_t k : {std::size_t{1}, std::size_t{2}}) {
    cpu_set_t some;
    CPU_ZERO(&some);
    for (std::size_t i = 0; i < k; ++i) CPU_SET(cpus[i], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(DefaultThreads(), k);
  }
  sched_setaffinity(0, sizeof all, &all);
#endif
}

}  // namespace
}  // namespace morvane

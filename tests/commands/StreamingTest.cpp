#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "commands/CodePage.h"
#include "commands/Commands.h"
#include "commands/Streaming.h"
#include "convbase/ConvBaseX.h"

namespace morvane {
namespace {

using namespace std::string_literals;

const Settings kTestKeys{{0x6B, 0x65, 0x79, 0x21, 0x00}, 0xBEEF};

class MemorySource final : public Source {
 public:
  MemorySource(std::string_view text, bool rewindable, unsigned seed)
      : text_(text), rewindable_(rewindable), rng_(seed) {}
  std::size_t Read(char* buffer, std::size_t n) override {
    // Short reads of any size, as a pipe gives them.
    const std::size_t k =
        std::min({n, text_.size() - at_, static_cast<std::size_t>(1 + rng_() % 97)});
    text_.copy(buffer, k, at_);
    at_ += k;
    return k;
  }
  bool Rewind() override {
    if (!rewindable_) return false;
    at_ = 0;
    ++rewinds;
    return true;
  }
  int rewinds = 0;

 private:
  std::string_view text_;
  bool rewindable_;
  std::mt19937 rng_;
  std::size_t at_ = 0;
};

class StringSink final : public Sink {
 public:
  void Write(const char* data, std::size_t n) override {
    text.append(data, n);
    ++writes;
    largest = std::max(largest, n);
  }
  std::string text;
  int writes = 0;
  std::size_t largest = 0;  // the longest single write
};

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
          MemorySource source(input, rewindable, static_cast<unsigned>(piece));
          StringSink sink;
          const Outcome o = RunStreamed(b, kTestKeys, source, sink, piece);
          ASSERT_EQ(o.kind, whole.kind);
          ASSERT_EQ(o.target, whole.target);
          if (whole.kind == Outcome::Kind::Write) {
            ASSERT_EQ(sink.text, whole.text);
            ASSERT_EQ(o.text, "");
          } else {
            ASSERT_EQ(o.text, whole.text);
            ASSERT_EQ(sink.writes, 0);  // nothing is written before the outcome is known
          }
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
    MemorySource source(hex, true, 1);
    StringSink sink;
    const Outcome o = RunStreamed(*FindButton("btnDeXORKeyHex"), kTestKeys, source, sink, 512);
    EXPECT_EQ(o.kind, Outcome::Kind::Write);
    EXPECT_EQ(sink.text, bytes);
    EXPECT_EQ(source.rewinds, 2);
  }
  {
    const std::string bad = hex.substr(0, hex.size() - 2) + "G0";  // the last pair is bad
    MemorySource source(bad, true, 1);
    StringSink sink;
    const Outcome o = RunStreamed(*FindButton("btnDeXORKeyHex"), kTestKeys, source, sink, 512);
    EXPECT_EQ(o.kind, Outcome::Kind::Error);
    EXPECT_EQ(o.text, "'$G0' is not a valid integer value.");
    EXPECT_EQ(sink.writes, 0);
  }
}

TEST(Streaming, WritesInPieces) {
  const std::string input(100000, 'a');
  MemorySource source(input, false, 1);
  StringSink sink;
  RunStreamed(*FindButton("btnEnMIMEB64"), kTestKeys, source, sink, 4096);
  EXPECT_GT(sink.writes, 20);
  EXPECT_EQ(sink.text, MimeEncode(input));
}

// A piece is read into, and every result written from, the start of a buffer that lies on a
// 64-byte boundary: the kernel copies to and from such a buffer much faster.
TEST(Streaming, ReadsIntoAndWritesFromAlignedBuffers) {
  class FullSource final : public Source {
   public:
    explicit FullSource(std::string_view text) : text_(text) {}
    std::size_t Read(char* buffer, std::size_t n) override {
      const std::size_t k = text_.copy(buffer, n, at_);
      if (k > 0 && reinterpret_cast<std::uintptr_t>(buffer) % 64 != 0) ++misaligned;
      at_ += k;
      return k;
    }
    bool Rewind() override {
      at_ = 0;
      return rewindable;
    }
    bool rewindable = false;
    int misaligned = 0;

   private:
    std::string_view text_;
    std::size_t at_ = 0;
  };
  class AlignSink final : public Sink {
   public:
    void Write(const char* data, std::size_t) override {
      if (reinterpret_cast<std::uintptr_t>(data) % 64 != 0) ++misaligned;
    }
    int misaligned = 0;
  };
  std::mt19937 rng(5);
  const std::string bytes = Random(rng, 300000);
  const std::string mime = MimeEncode(bytes);
  for (const Button& b : Buttons()) {
    if (!IsStreamed(b)) continue;
    for (const std::string* input : {&bytes, &mime}) {
      for (bool rewindable : {false, true}) {
        SCOPED_TRACE(std::string(b.name) + (rewindable ? " file" : " pipe"));
        FullSource source(*input);
        source.rewindable = rewindable;
        AlignSink sink;
        RunStreamed(b, kTestKeys, source, sink, 64 * 1024);
        EXPECT_EQ(source.misaligned, 0);
        EXPECT_EQ(sink.misaligned, 0);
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
        MemorySource source(input, rewindable, 3);
        StringSink sink;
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

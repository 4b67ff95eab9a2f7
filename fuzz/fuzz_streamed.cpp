// Every command that runs in pieces, over a source that hands out the fuzz input in fuzzed
// short reads (rewindable or not) and with a fuzzed piece size: the outcome and the bytes
// written equal what the command layer gives for the whole text.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/Commands.h"
#include "commands/Streaming.h"
#include "fuzz/FuzzSupport.h"

using namespace morvane;
using namespace morvane::fuzz;

namespace {

class PieceSource : public Source {
 public:
  PieceSource(std::string_view text, std::vector<std::size_t> reads, bool rewindable)
      : text_(text), reads_(std::move(reads)), rewindable_(rewindable) {}

  std::size_t Read(char* buffer, std::size_t n) override {
    if (pos_ == text_.size() || n == 0) return 0;
    std::size_t k = next_ < reads_.size() ? std::max<std::size_t>(reads_[next_], 1) : n;
    ++next_;
    k = std::min({k, n, text_.size() - pos_});
    std::memcpy(buffer, text_.data() + pos_, k);
    pos_ += k;
    return k;
  }
  bool Rewind() override {
    if (!rewindable_) return false;
    pos_ = 0;
    next_ = 0;
    ++rewinds_;
    return true;
  }
  int rewinds_ = 0;

 private:
  std::string_view text_;
  std::vector<std::size_t> reads_;
  bool rewindable_;
  std::size_t pos_ = 0, next_ = 0;
};

class StringSink : public Sink {
 public:
  void Write(const char* data, std::size_t n) override {
    // Each piece passes through a heap block of its own length, so reading past it is caught.
    std::unique_ptr<char[]> copy(new char[n]);
    if (n) std::memcpy(copy.get(), data, n);
    out.append(copy.get(), n);
  }
  std::string out;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  Settings settings;
  for (auto& k : settings.rc4Key) k = in.Byte();
  settings.xorKey = in.U16();
  std::uint8_t flags = in.Byte(), seed = in.Byte(), pieceSel = in.Byte();
  // Pieces of 1 to 16 bytes, of up to 4 KiB, or the default size.
  std::size_t pieceSize = pieceSel == 0    ? DefaultPieceSize
                          : pieceSel < 128 ? 1 + pieceSel % 16
                                           : 16 + 32 * static_cast<std::size_t>(pieceSel - 128);
  std::string_view text = in.Rest();

  for (const Button& b : Buttons()) {
    if (!IsStreamed(b)) continue;
    CommandLayer layer(settings);
    Outcome whole = layer.Run(b, text);
    PieceSource source(text, Pieces(text.size(), seed), flags & 1);
    StringSink sink;
    Outcome streamed = RunStreamed(b, settings, source, sink, pieceSize);
    bool same = streamed.kind == whole.kind && streamed.target == whole.target;
    if (whole.kind == Outcome::Kind::Write)
      same = same && streamed.text.empty() && sink.out == whole.text;
    else
      same = same && streamed.text == whole.text && sink.out.empty();
    if (!same) {
      std::fprintf(stderr,
                   "\n%.*s: streamed kind %d (%zu bytes written), whole kind %d (%zu bytes)\n",
                   static_cast<int>(b.name.size()), b.name.data(), static_cast<int>(streamed.kind),
                   sink.out.size(), static_cast<int>(whole.kind), whole.text.size());
      Fail("streamed outcome differs from the whole-text outcome", __FILE__, __LINE__);
    }
  }
  return 0;
}

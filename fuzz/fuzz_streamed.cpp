// Every command that runs in pieces, over a source that hands out the fuzz input in fuzzed
// short reads (rewindable or not), with a fuzzed piece size and on one thread or in fuzzed
// chunks on several: the outcome and the bytes written equal what the command layer gives for
// the whole text.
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
#include "tests/support/MemoryStreams.h"

using namespace morvane;
using namespace morvane::fuzz;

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
  // Half the inputs in chunks of 64 to 1,000 bytes on 2 to 4 threads.
  Parallelism parallel;
  if (flags & 2) parallel = {2 + (flags >> 2) % 3u, 64 + 937u * seed / 255};
  std::string_view text = in.Rest();

  for (const Button& b : Buttons()) {
    if (!IsStreamed(b)) continue;
    CommandLayer layer(settings);
    Outcome whole = layer.Run(b, text);
    MemorySource source(text, flags & 1, Pieces(text.size(), seed));
    MemorySink sink;
    Outcome streamed =
        RunStreamed(b, settings, source, sink, pieceSize, nullptr, HoldLimit, parallel);
    bool same = streamed.kind == whole.kind && streamed.target == whole.target;
    if (whole.kind == Outcome::Kind::Write)
      same = same && streamed.text.empty() && sink.text == whole.text;
    else
      same = same && streamed.text == whole.text && sink.text.empty();
    if (!same) {
      std::fprintf(stderr,
                   "\n%.*s: streamed kind %d (%zu bytes written), whole kind %d (%zu bytes)\n",
                   static_cast<int>(b.name.size()), b.name.data(), static_cast<int>(streamed.kind),
                   sink.text.size(), static_cast<int>(whole.kind), whole.text.size());
      Fail("streamed outcome differs from the whole-text outcome", __FILE__, __LINE__);
    }
  }
  return 0;
}

// The code page conversions, the command layer behind every button, and the adapter lookup.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench/inputs.h"
#include "codepage/CodePage.h"
#include "codepage/CodePageTesting.h"
#include "commands/Commands.h"
#include "convbase/ConvBaseX.h"
#include "hostinfo/MacIP.h"
#include "tests/support/VectorPaths.h"

namespace morvane::bench {
namespace {

std::size_t Size(const benchmark::State& state) {
  return static_cast<std::size_t>(state.range(0));
}

// ---- Code page 949 ---------------------------------------------------------------------------

void BM_AnsiToUtf8(benchmark::State& state) {
  const std::string& in = Input(Kind::Ansi, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(AnsiToUtf8(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_AnsiToUtf8)->Apply(Sizes);

void BM_Utf8ToAnsi(benchmark::State& state) {
  const std::string& in = Input(Kind::Utf8, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(Utf8ToAnsi(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_Utf8ToAnsi)->Apply(Sizes);

// The one-pass percent-encoded UTF-8 paths as the streaming layer runs them: pieces of 256 KiB
// into one buffer that is used again.
constexpr std::size_t kPiece = 256 << 10;

void BM_AnsiToUrlUtf8(benchmark::State& state) {
  const std::string& in = Input(Kind::Ansi, Size(state));
  std::string out(AnsiToUrlUtf8Encoder::FeedBound(kPiece), '\0');
  const kit::PathScope path(AnsiToUrlUtf8Kernels(), state.range(1) != 0
                                                        ? kit::VectorPath::Sse2
                                                        : kit::VectorPath::Portable);
  for (auto _ : state) {
    AnsiToUrlUtf8Encoder encoder;
    for (std::size_t at = 0; at < in.size(); at += kPiece)
      benchmark::DoNotOptimize(
          encoder.Feed(in.data() + at, std::min(kPiece, in.size() - at), out.data()));
    benchmark::DoNotOptimize(encoder.Finish(out.data()));
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_AnsiToUrlUtf8)->ArgNames({"size", "vector"})->ArgsProduct({{LargeSize}, {0, 1}});

// The bytes counted are those of the percent-encoded text; scan is the check that writes nothing,
// avx2 0 keeps the check's block path on SSE2.
void BM_UrlUtf8ToAnsi(benchmark::State& state) {
  const std::string in = UrlEncode(AnsiToUtf8(Input(Kind::Ansi, Size(state))));
  std::string out(UrlUtf8ToAnsiDecoder::FeedBound(kPiece), '\0');
  const kit::PathScope path(Utf8CheckKernels(), state.range(1) == 0   ? kit::VectorPath::Portable
                                                : state.range(3) != 0 ? kit::VectorPath::Avx2
                                                                      : kit::VectorPath::Sse2);
  for (auto _ : state) {
    UrlUtf8ToAnsiDecoder decoder;
    for (std::size_t at = 0; at < in.size(); at += kPiece) {
      const std::size_t n = std::min(kPiece, in.size() - at);
      if (state.range(2))
        decoder.Scan(in.data() + at, n);
      else
        benchmark::DoNotOptimize(decoder.Feed(in.data() + at, n, out.data()));
    }
    benchmark::DoNotOptimize(decoder.Finish(out.data()));
  }
  CountBytes(state, in.size());
}
BENCHMARK(BM_UrlUtf8ToAnsi)
    ->ArgNames({"size", "vector", "scan", "avx2"})
    ->ArgsProduct({{LargeSize}, {0, 1}, {0, 1}, {1}})
    ->Args({LargeSize, 1, 1, 0});

void BM_AnsiToArea(benchmark::State& state) {
  const std::string& in = Input(Kind::Ansi, Size(state));
  for (auto _ : state) benchmark::DoNotOptimize(AnsiToArea(in));
  CountBytes(state, in.size());
}
BENCHMARK(BM_AnsiToArea)->Apply(Sizes);

// The bytes counted are those of the ANSI text that the area holds.
void BM_AreaToAnsi(benchmark::State& state) {
  const std::string& ansi = Input(Kind::Ansi, Size(state));
  const std::u16string area = AnsiToArea(ansi);
  for (auto _ : state) benchmark::DoNotOptimize(AreaToAnsi(area));
  CountBytes(state, ansi.size());
}
BENCHMARK(BM_AreaToAnsi)->Apply(Sizes);

// ---- The button table ------------------------------------------------------------------------

void BM_FindButton(benchmark::State& state) {
  for (auto _ : state)
    for (const Button& b : Buttons()) benchmark::DoNotOptimize(FindButton(b.name));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Buttons().size()));
}
BENCHMARK(BM_FindButton);

void BM_FindCliCommand(benchmark::State& state) {
  for (auto _ : state)
    for (const Button& b : Buttons()) benchmark::DoNotOptimize(FindCliCommand(b.group, b.cliName));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * Buttons().size()));
}
BENCHMARK(BM_FindCliCommand);

// ---- Every command button through CommandLayer::Run ------------------------------------------

// UU lines carry at most 45 bytes, so those two commands run on one full line only.
constexpr std::size_t UuLine = 45;

// What an encode command reads: a number for the number bases, code page 949 text for UTF8,
// prose for character codes, and any bytes for the rest.
std::string EncodeInput(std::string_view cli, std::size_t size) {
  if (cli == "binary" || cli == "octal" || cli == "hexa") return Input(Kind::Decimal, size);
  if (cli == "utf8") return Input(Kind::Ansi, size);
  if (cli == "base64") return Input(Kind::Text, size);
  if (cli == "uu") return Input(Kind::Bytes, UuLine);
  return Input(Kind::Bytes, size);
}

// What a decode command reads: the number bases take digits of their base, XX takes its
// alphabet, and every other command takes what its encode counterpart writes, from a source
// sized so that the encoded text comes out at about size bytes.
std::string DecodeInput(CommandLayer& layer, const Button& button, std::size_t size) {
  const std::string_view cli = button.cliName;
  if (cli == "binary") return Input(Kind::Binary, size);
  if (cli == "octal") return Input(Kind::Octal, size);
  if (cli == "hexa") return Input(Kind::Hexa, size);
  if (cli == "xx") return Input(Kind::Xx, size);
  const Button* encoder = FindCliCommand(Group::Encode, cli);
  if (!encoder || encoder->action != Action::Command) return Input(Kind::Text, size);
  if (cli == "uu") return layer.Run(*encoder, EncodeInput(cli, UuLine)).text;
  const std::size_t sample = 3000;
  const std::size_t grown =
      std::max<std::size_t>(1, layer.Run(*encoder, EncodeInput(cli, sample)).text.size());
  const std::size_t source = std::max<std::size_t>(1, size * sample / grown);
  return layer.Run(*encoder, EncodeInput(cli, source)).text;
}

void RunCommand(benchmark::State& state, const Button& button) {
  CommandLayer layer;
  const std::string in = button.group == Group::Encode ? EncodeInput(button.cliName, Size(state))
                                                       : DecodeInput(layer, button, Size(state));
  if (layer.Run(button, in).kind != Outcome::Kind::Write) {
    state.SkipWithError("the command writes no area for this input");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(layer.Run(button, in));
  CountBytes(state, in.size());
}

std::string_view GroupName(Group group) {
  switch (group) {
    case Group::Encode:
      return "encode/";
    case Group::Decode:
      return "decode/";
    case Group::Window:
      break;
  }
  return "window/";
}

// Commands that answer a small input with a message instead of a result (the buttons whose
// conversions are not offered) are left out.
bool WritesResult(const Button& button) {
  CommandLayer layer;
  const std::size_t probe = 3000;
  const std::string in = button.group == Group::Encode ? EncodeInput(button.cliName, probe)
                                                       : DecodeInput(layer, button, probe);
  return layer.Run(button, in).kind == Outcome::Kind::Write;
}

void RunWindowCommand(benchmark::State& state, const Button& button) {
  CommandLayer layer;
  for (auto _ : state) benchmark::DoNotOptimize(layer.Run(button, {}));
}

}  // namespace

// Called from main, once the button table of the command layer is surely initialised.
void RegisterCommandBenchmarks() {
  for (const Button& button : Buttons()) {
    if (button.action != Action::Command || button.cliName.empty()) continue;
    if (!WritesResult(button)) continue;
    const std::string name =
        std::string("BM_Run/") + std::string(GroupName(button.group)) + std::string(button.cliName);
    if (button.reads == Area::None) {
      benchmark::RegisterBenchmark(name.c_str(), [&button](benchmark::State& s) {
        RunWindowCommand(s, button);
      })->Unit(benchmark::kMicrosecond);
      continue;
    }
    auto* b = benchmark::RegisterBenchmark(
        name.c_str(), [&button](benchmark::State& s) { RunCommand(s, button); });
    const std::string_view cli = button.cliName;
    if (cli == "uu")
      b->Arg(static_cast<std::int64_t>(UuLine));
    else if (cli == "binary" || cli == "octal" || cli == "hexa")
      b->Apply(NumberSizes);
    else
      b->Apply(Sizes);
  }
}

namespace {

// ---- Adapter address ---------------------------------------------------------------------------

void BM_ReadAdapterAddress(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadAdapterAddress());
}
BENCHMARK(BM_ReadAdapterAddress)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvane::bench

// A long single-line result appearing in a text area: written, laid out and painted, offscreen;
// and how the areas find the characters that they draw as boxes.
//
//   morvane_window_bench            (QT_QPA_PLATFORM defaults to offscreen)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench/inputs.h"
#include "codepage/CodePage.h"
#include "qt/ByteFont.h"
#include "qt/Main.h"

namespace morvane::bench {
namespace {

class NoDialogs final : public Dialogs {
 public:
  void ShowMessage(const QString&) override {}
  void ShowError(const QString&) override {}
};

class NoOpener final : public UrlOpener {
 public:
  void OpenUrl(const QUrl&) override {}
};

// Lays out and paints what the area now shows, as the first frame after a press does.
void Show(TextArea* area) {
  QApplication::processEvents();
  area->viewport()->repaint();
}

struct Window {
  Window() {
    form.show();
    QApplication::processEvents();
  }
  NoDialogs dialogs;
  NoOpener opener;
  TForm1 form{dialogs, opener};
};

// Writing a single-line result of range(0) bytes into the lower area and showing it; range(1)
// turns the text areas' shaping back on, for comparison.
void BM_WriteAndShowLine(benchmark::State& state) {
  const std::string& line = Input(Kind::Mime, static_cast<std::size_t>(state.range(0)));
  Window window;
  if (state.range(1)) {
    QFont font = window.form.mmDecode->font();
    font.setStyleStrategy(QFont::PreferDefault);
    window.form.mmDecode->setFont(font);
  }
  for (auto _ : state) {
    window.form.WriteArea(Area::Decode, line);
    Show(window.form.mmDecode);
    state.PauseTiming();
    window.form.WriteArea(Area::Decode, "");
    Show(window.form.mmDecode);
    state.ResumeTiming();
  }
  state.SetLabel(state.range(1) ? "default shaping" : "no shaping");
  CountBytes(state, line.size());
}
BENCHMARK(BM_WriteAndShowLine)
    ->ArgsProduct({{1 << 20, 4 << 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The whole press of button on input in area from: reading that area, converting, writing the
// result into the other area and showing it; between rounds, untimed, the other area is emptied.
void TimePress(benchmark::State& state, const char* button, Area from, const std::string& input) {
  Window window;
  const Area to = from == Area::Encode ? Area::Decode : Area::Encode;
  TextArea* const shown = to == Area::Decode ? window.form.mmDecode : window.form.mmEncode;
  window.form.WriteArea(from, input);
  Show(from == Area::Encode ? window.form.mmEncode : window.form.mmDecode);
  QPushButton* pressed = window.form.ButtonWidget(button);
  for (auto _ : state) {
    pressed->click();
    Show(shown);
    state.PauseTiming();
    window.form.WriteArea(to, "");
    Show(shown);
    state.ResumeTiming();
  }
  CountBytes(state, input.size());
}

// The whole press of "MIMEEncode" on range(0) bytes of text: reading the upper area, encoding,
// writing the single-line result into the lower area and showing it.
void BM_PressMimeEncode(benchmark::State& state) {
  TimePress(state, "btnEnMIMEB64", Area::Encode,
            Input(Kind::Text, static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_PressMimeEncode)
    ->Arg(768 << 10)
    ->Arg(3 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The lower "Hexa" on range(0) hexadecimal digits, the whole press: reading the lower area,
// decoding, writing the decimal result into the upper area and showing it. morvane-cli's
// "decode hexa" of the same digits is the mark to compare with.
void BM_PressHexaDecode(benchmark::State& state) {
  TimePress(state, "btnDeHexa", Area::Decode,
            std::string(static_cast<std::size_t>(state.range(0)), 'F'));
}
BENCHMARK(BM_PressHexaDecode)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The lower "Hexa" on range(0) hexadecimal digits: the whole press against the decoding alone,
// timed in turns in one process (three rounds, each timing one press and one decoding, the
// order flipping each round), so that the machine's load weighs on both alike. The reported time
// is the median press; the counters give both medians and their ratio. bench/compare-tools
// judges the press against morvane-cli's decoding of the same digits (at most 1.5 times) and
// shows this ratio beside it.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_PressHexaDecodeAgainstDecoding(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const std::string digits(static_cast<std::size_t>(state.range(0)), 'F');
  Window window;
  window.form.WriteArea(Area::Decode, digits);
  Show(window.form.mmDecode);
  const Button* hexa = FindButton("btnDeHexa");
  QPushButton* pressed = window.form.ButtonWidget("btnDeHexa");
  CommandLayer commands(BuildSettings());
  std::vector<double> presses, decodings;
  const auto seconds = [](Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
  };
  const auto press = [&] {
    const Clock::time_point start = Clock::now();
    pressed->click();
    Show(window.form.mmEncode);
    presses.push_back(seconds(start));
    window.form.WriteArea(Area::Encode, "");
    Show(window.form.mmEncode);
  };
  const auto decode = [&] {
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(commands.Run(*hexa, digits));
    decodings.push_back(seconds(start));
  };
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {
      if (round % 2) {
        decode();
        press();
      } else {
        press();
        decode();
      }
    }
    state.SetIterationTime(Median(presses));
  }
  state.counters["press_s"] = Median(presses);
  state.counters["decoding_s"] = Median(decodings);
  state.counters["ratio"] = Median(presses) / Median(decodings);
}
BENCHMARK(BM_PressHexaDecodeAgainstDecoding)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// The parts of that press on range(0) digits, each alone: 0 reading the lower area, 1 the
// decoding, 2 writing its result into the upper area, 3 showing it.
void BM_PressHexaDecodeParts(benchmark::State& state) {
  const std::string digits(static_cast<std::size_t>(state.range(0)), 'F');
  Window window;
  window.form.WriteArea(Area::Decode, digits);
  Show(window.form.mmDecode);
  const Button* hexa = nullptr;
  for (const Button& b : Buttons())
    if (b.name == std::string_view("btnDeHexa")) hexa = &b;
  CommandLayer commands(BuildSettings());
  const Outcome decoded = commands.Run(*hexa, digits);
  const int part = static_cast<int>(state.range(1));
  for (auto _ : state) {
    switch (part) {
      case 0:
        benchmark::DoNotOptimize(window.form.ReadArea(Area::Decode));
        break;
      case 1:
        benchmark::DoNotOptimize(commands.Run(*hexa, digits));
        break;
      case 2:
        window.form.WriteArea(Area::Encode, decoded.text);
        break;
      default:
        state.PauseTiming();
        window.form.WriteArea(Area::Encode, decoded.text);
        state.ResumeTiming();
        Show(window.form.mmEncode);
        break;
    }
    state.PauseTiming();
    window.form.WriteArea(Area::Encode, "");
    Show(window.form.mmEncode);
    state.ResumeTiming();
  }
  static const char* const names[] = {"read", "decode", "write", "show"};
  state.SetLabel(names[part]);
}
BENCHMARK(BM_PressHexaDecodeParts)
    ->ArgsProduct({{10000000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// Finding the characters that need a box in a text of range(0) decimal digits, as every written
// result is looked at: once its characters are known, a scan of the text.
void BM_ByteBoxScanDigits(benchmark::State& state) {
  Window window;
  const std::u16string digits =
      AnsiToArea(std::string(static_cast<std::size_t>(state.range(0)), '7'));
  ContainsByteBoxes(digits);
  for (auto _ : state) benchmark::DoNotOptimize(ContainsByteBoxes(digits));
  CountBytes(state, digits.size());
}
BENCHMARK(BM_ByteBoxScanDigits)->Arg(12000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first look at every character of the code page in an areas' font that has seen none of
// them: each drawn once (twice where the font draws it with ink without boxes), the byte-box font
// made again for those without ink. Each round takes a font of another size.
void BM_ByteBoxFirstLook(benchmark::State& state) {
  Window window;
  std::string every;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x41; trail <= 0xFE; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string shown = AnsiToArea(pair);
      if (shown.size() == 1 && (shown[0] < 0xF780 || shown[0] > 0xF7FF)) every += pair;
    }
  const std::u16string text = AnsiToArea(every);
  QFont font = window.form.mmEncode->font();
  qreal size = 8;
  for (auto _ : state) {
    state.PauseTiming();
    size += 0.01;
    font.setPointSizeF(size);
    LoadByteFont(font);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ContainsByteBoxes(text));
  }
  state.SetLabel(std::to_string(text.size()) + " characters");
}
BENCHMARK(BM_ByteBoxFirstLook)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace morvane::bench

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

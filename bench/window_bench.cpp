// A long single-line result appearing in a text area: written, laid out and painted, offscreen.
//
//   morvane_window_bench            (QT_QPA_PLATFORM defaults to offscreen)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

#include "bench/inputs.h"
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
void Show(QPlainTextEdit* area) {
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

// The whole press of "MIMEEncode" on range(0) bytes of text: reading the upper area, encoding,
// writing the single-line result into the lower area and showing it.
void BM_PressMimeEncode(benchmark::State& state) {
  const std::string& text = Input(Kind::Text, static_cast<std::size_t>(state.range(0)));
  Window window;
  window.form.WriteArea(Area::Encode, text);
  Show(window.form.mmEncode);
  QPushButton* button = window.form.ButtonWidget("btnEnMIMEB64");
  for (auto _ : state) {
    button->click();
    Show(window.form.mmDecode);
    state.PauseTiming();
    window.form.WriteArea(Area::Decode, "");
    Show(window.form.mmDecode);
    state.ResumeTiming();
  }
  CountBytes(state, text.size());
}
BENCHMARK(BM_PressMimeEncode)
    ->Arg(768 << 10)
    ->Arg(3 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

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

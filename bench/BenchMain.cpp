// Runs every benchmark of the suite; the command-layer benchmarks are registered here because
// their list comes from the button table.
#include <benchmark/benchmark.h>

namespace morvane::bench {
void RegisterCommandBenchmarks();
}

int main(int argc, char** argv) {
  morvane::bench::RegisterCommandBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

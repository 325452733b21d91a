// Speed of whole fields with work in them: host-test runs each form of the
// field benchmark image for 3,000 fields at 256x224 as a child process, with
// WAV capture only and with PNG and WAV capture; the figure is fields per
// second of the whole run (start-up included).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/host/loop/entry_test_util.h"

namespace {

constexpr int kFields = 3000;

const char* const kImages[] = {BENCH_BUSY_LAYERS_IMAGE, BENCH_BUSY_BACKDROP_IMAGE, BENCH_IDLE_LAYERS_IMAGE};
const char* const kImageNames[] = {"busy_layers", "busy_backdrop", "idle_layers"};

void BM_Fields(benchmark::State& state) {
  const int image = (int)state.range(0);
  const bool png = state.range(1) != 0;
  state.SetLabel(std::string(kImageNames[image]) + (png ? " png+wav" : " wav"));
  char tmpl[] = "/tmp/quillon_field_bench_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  HostTempDir::write(dir + "/t.ini", entry_test_config());
  std::vector<std::string> args = {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", "256x224",
                                   "--exit-at-frame", std::to_string(kFields)};
  if (png) {
    args.push_back("--capture-out");
    args.push_back("frames");
  }
  args.push_back(kImages[image]);
  double fields = 0;
  for (auto _ : state) {
    const ChildResult r = run_child(HOST_TEST_EXE, args, dir);
    state.PauseTiming();
    std::error_code ec;
    std::filesystem::remove_all(dir + "/frames", ec);
    state.ResumeTiming();
    if (r.status != 0) {
      state.SkipWithError("host-test failed");
      break;
    }
    fields += kFields;
  }
  state.counters["fields_per_second"] = benchmark::Counter(fields, benchmark::Counter::kIsRate);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_Fields)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace

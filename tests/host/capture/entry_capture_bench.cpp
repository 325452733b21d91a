// Headless capture speed: host-test runs 600 fields of the ca65 capture image
// at 256x224 with --capture-wav and no PNG output, as a child process; the
// figure is fields per second of the whole run (start-up included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/host/loop/entry_test_util.h"

namespace {

void BM_HeadlessCapture600(benchmark::State& state) {
  char tmpl[] = "/tmp/quillon_capture_bench_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  HostTempDir::write(dir + "/t.ini", entry_test_config());
  double fields = 0;
  for (auto _ : state) {
    const ChildResult r = run_child(HOST_TEST_EXE,
                                    {"--config", "t.ini", "--capture-wav", "a.wav", "--capture-size", "256x224",
                                     "--exit-at-frame", "600", ENTRY_CAPTURE_IMAGE},
                                    dir);
    if (r.status != 0) {
      state.SkipWithError("host-test failed");
      break;
    }
    fields += 600;
  }
  state.counters["fields_per_second"] = benchmark::Counter(fields, benchmark::Counter::kIsRate);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_HeadlessCapture600)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

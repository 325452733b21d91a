// Fields per second of the frame driver on an image whose main loop idles on
// WAI and whose NMI handler uploads 6 KiB by DMA and sets 40 registers (one
// 4-bpp layer, no sprites), each field drawn by the journal replay.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "runtime/console/console_settings.h"
#include "runtime/exec/frame_driver.h"
#include "tests/runtime/exec/frame_driver_machine.h"

namespace {

void run_fields(benchmark::State& state, bool draw) {
  if (!fd::start(fd::image("fd_bars"))) {
    state.SkipWithError("fd_bars did not load");
    return;
  }
  for (int i = 0; i < 4; i++) fd::field();
  for (auto _ : state) {
    fd::field();
    if (draw) fd::render();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["fields_per_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  fd::stop();
}

void BM_FieldDrawn(benchmark::State& state) { run_fields(state, true); }
void BM_FieldOnly(benchmark::State& state) { run_fields(state, false); }

BENCHMARK(BM_FieldDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

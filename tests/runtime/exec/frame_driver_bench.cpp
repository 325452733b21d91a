// Fields per second of the frame driver on an image whose main loop idles on
// WAI and whose NMI handler uploads 6 KiB by DMA and sets 40 registers (one
// 4-bpp layer, no sprites).
//   BM_FieldDrawn:  run_frame (driver, then the APU to the field end) and the
//                   journal replay that draws the picture;
//   BM_FieldOnly:   run_frame without drawing;
//   BM_DriverDrawn: the driver alone (no APU catch-up) and the drawing.
#include <benchmark/benchmark.h>

#include "runtime/exec/frame_driver.h"
#include "tests/runtime/exec/frame_driver_machine.h"

namespace {

enum Mode { kDrawn, kOnly, kDriverDrawn };

void run_fields(benchmark::State& state, Mode mode) {
  if (!fd::start(fd::image("fd_bars"))) {
    state.SkipWithError("fd_bars did not load");
    return;
  }
  for (int i = 0; i < 4; i++) fd::field();
  for (auto _ : state) {
    if (mode == kDriverDrawn) frame_driver_beam();
    else fd::field();
    if (mode != kOnly) fd::render();
  }
  state.counters["fields_per_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  fd::stop();
}

void BM_FieldDrawn(benchmark::State& state) { run_fields(state, kDrawn); }
void BM_FieldOnly(benchmark::State& state) { run_fields(state, kOnly); }
void BM_DriverDrawn(benchmark::State& state) { run_fields(state, kDriverDrawn); }

BENCHMARK(BM_FieldDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriverDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace

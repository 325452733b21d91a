// Fields per second of the frame driver on an image whose main loop idles on
// WAI and whose NMI handler uploads 6 KiB by DMA and sets 40 registers (one
// 4-bpp layer, no sprites).
//   BM_FieldDrawn:  run_frame (driver, then the APU to the field end) and the
//                   journal replay that draws the picture;
//   BM_FieldOnly:   run_frame without drawing;
//   BM_DriverDrawn: the driver alone (no APU catch-up) and the drawing.
// And the interpreted CPU in the driver's scheduled runs, end to end (beam,
// APU with eight voices, lines kept in step but not drawn), on the busy
// backdrop form of the field benchmark image:
//   BM_ScheduledBusyCpu: guest instructions per second.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/exec/bridge.h"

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

void BM_ScheduledBusyCpu(benchmark::State& state) {
  std::ifstream f(std::string(BENCH_IMAGE_DIR) + "/bench_busy_backdrop.sfc", std::ios::binary);
  const std::vector<uint8_t> rom{std::istreambuf_iterator<char>(f), {}};
  if (!fd::start(rom)) {
    state.SkipWithError("bench_busy_backdrop did not load");
    return;
  }
  for (int i = 0; i < 60; i++) fd::field();  // past the start-up's uploads
  const uint64_t steps = g_bridge_counters.steps;
  for (auto _ : state) fd::field();
  state.counters["guest_instructions_per_s"] =
      benchmark::Counter((double)(g_bridge_counters.steps - steps), benchmark::Counter::kIsRate);
  fd::stop();
}

BENCHMARK(BM_FieldDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriverDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScheduledBusyCpu)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

// Fields per second of the frame driver on an image whose main loop idles on
// WAI and whose NMI handler uploads 6 KiB by DMA and sets 40 registers (one
// 4-bpp layer, no sprites).
//   BM_FieldDrawn:  run_frame (driver, then the APU to the field end) and the
//                   journal replay that draws the picture;
//   BM_FieldOnly:   run_frame without drawing;
//   BM_DriverDrawn: the driver alone (no APU catch-up) and the drawing.
//   BM_FieldDrawnDsp1Board, BM_FieldOnlyDsp1Board: the first two on the
//                   same image with a DSP-1 board's header (the chip caught
//                   up on every cartridge access and interpreted instruction).
//   BM_FieldRunAhead4: one shown field with run-ahead at depth 4 (the real
//                   field, a snapshot, four speculative fields, the drawing of
//                   the last, the rollback);
//   BM_RewindCapture: one rewind snapshot, serialised into its ring slot.
// And the interpreted CPU in the driver's scheduled runs, end to end (beam,
// APU with eight voices, lines kept in step but not drawn), on the busy
// backdrop form of the field benchmark image:
//   BM_ScheduledBusyCpu/0: guest instructions per second; /1 the same with
//                   the bridge's reference paths, for comparison.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "replay/rewind.h"
#include "replay/runahead.h"
#include "replay/time_travel_console.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/frame_driver/frame_driver.h"
#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

enum Mode { kDrawn, kOnly, kDriverDrawn };

void run_fields(benchmark::State& state, Mode mode, const char* image = "fd_bars") {
  if (!fd::start(fd::image(image))) {
    state.SkipWithError("the image did not load");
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
void BM_FieldDrawnDsp1Board(benchmark::State& state) { run_fields(state, kDrawn, "fd_bars_dsp1"); }
void BM_FieldOnlyDsp1Board(benchmark::State& state) { run_fields(state, kOnly, "fd_bars_dsp1"); }

void BM_ScheduledBusyCpu(benchmark::State& state) {
  std::ifstream f(std::string(BENCH_IMAGE_DIR) + "/bench_busy_backdrop.sfc", std::ios::binary);
  const std::vector<uint8_t> rom{std::istreambuf_iterator<char>(f), {}};
  if (!fd::start(rom)) {
    state.SkipWithError("bench_busy_backdrop did not load");
    return;
  }
  bridge_set_reference_paths((int)state.range(0));
  for (int i = 0; i < 60; i++) fd::field();  // past the start-up's uploads
  const uint64_t steps = g_bridge_counters.steps;
  for (auto _ : state) fd::field();
  state.counters["guest_instructions_per_s"] =
      benchmark::Counter((double)(g_bridge_counters.steps - steps), benchmark::Counter::kIsRate);
  fd::stop();
  bridge_set_reference_paths(0);
}

void shown(void*, int flag) {
  if (flag) fd::render();
}

void BM_FieldRunAhead4(benchmark::State& state) {
  if (!fd::start(fd::image("fd_bars"))) {
    state.SkipWithError("fd_bars did not load");
    return;
  }
  time_travel_machine_set(time_travel_console_machine());
  runahead_set_frame_capture(shown, nullptr);
  runahead_set_frames(4);
  for (int i = 0; i < 4; i++) runahead_frame(0);
  for (auto _ : state)
    if (!runahead_frame(0) || runahead_frames() != 4) state.SkipWithError("run-ahead switched itself off");
  state.counters["fields_per_s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  runahead_reset();
  fd::stop();
}

void BM_RewindCapture(benchmark::State& state) {
  if (!fd::start(fd::image("fd_bars"))) {
    state.SkipWithError("fd_bars did not load");
    return;
  }
  time_travel_machine_set(time_travel_console_machine());
  setenv("QUILLON_REWIND_INTERVAL", "1", 1);
  snes_rewind_init();
  for (int i = 0; i < 60; i++) rewind_capture();  // every slot allocated
  for (auto _ : state) rewind_capture();
  RewindInfo info;
  snes_rewind_info(&info);
  state.counters["state_bytes"] = (double)info.state_size;
  snes_rewind_shutdown();
  unsetenv("QUILLON_REWIND_INTERVAL");
  fd::stop();
}

BENCHMARK(BM_FieldDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DriverDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldDrawnDsp1Board)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldOnlyDsp1Board)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScheduledBusyCpu)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_FieldRunAhead4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewindCapture)->Unit(benchmark::kMicrosecond);

}  // namespace

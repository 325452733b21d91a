// Costs of the per-instruction check and of closing a field.
#include <benchmark/benchmark.h>

#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/runtime/console/run_frame_fixture.h"

namespace {

struct Machine {
  std::vector<uint8_t> image = read_image(RUN_FRAME_IMAGE_PATH);
  GameOps ops = test_ops();
  Machine() {
    g_game_ops = &ops;
    SnesInit(image.data(), (uint32_t)image.size());
    cpu_native_8bit();
  }
};

Machine& machine() {
  static Machine m;
  return m;
}

// A watched field (frame >= 1): every check goes through WatchdogCheck.
void BM_WatchdogCheckWatched(benchmark::State& state) {
  machine();
  runtime_frame_number_set(1);
  recomp_frame_begin();
  for (auto _ : state) {
    g_cpu.master += 6;
    rh_watchdog();
  }
  runtime_frame_number_set(0);
}
BENCHMARK(BM_WatchdogCheckWatched);

// Frame 0: the inline refresh fast path.
void BM_WatchdogCheckFrameZero(benchmark::State& state) {
  machine();
  runtime_frame_number_set(0);
  recomp_frame_begin();
  for (auto _ : state) {
    g_cpu.master += 6;
    rh_watchdog();
  }
}
BENCHMARK(BM_WatchdogCheckFrameZero);

// run_frame around a field that only advances the clock by one field: the
// input, the frame start and the APU catch-up of 17,088 SPC cycles.
void BM_RunFrameEmptyField(benchmark::State& state) {
  machine();
  machine_reset(0);
  g_ops_log = OpsLog{};
  g_ops_log.master_step = 357368;
  for (auto _ : state) run_frame(0);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunFrameEmptyField);

}  // namespace

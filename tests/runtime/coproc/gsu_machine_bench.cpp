// The idle SuperFX's share of a field: 600 fields of superfx_idle.s (GO
// never set) against the same program under a LoROM header.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/runtime/exec/frame_driver/frame_driver_machine.h"

namespace {

void run_fields(benchmark::State& state, const char* name) {
  const std::vector<uint8_t> rom = fd::image_file(std::string(COPROC_IMAGE_DIR) + "/" + name + ".sfc");
  for (auto _ : state) {
    state.PauseTiming();
    if (!fd::start(rom)) {
      state.SkipWithError("image did not load");
      return;
    }
    state.ResumeTiming();
    for (int i = 0; i < 600; ++i) fd::field();
    state.PauseTiming();
    fd::stop();
    state.ResumeTiming();
  }
}

void BM_SuperFxIdle600Fields(benchmark::State& state) { run_fields(state, "superfx_idle"); }
void BM_LoromSame600Fields(benchmark::State& state) { run_fields(state, "superfx_idle_lorom"); }
BENCHMARK(BM_SuperFxIdle600Fields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoromSame600Fields)->Unit(benchmark::kMillisecond);

}  // namespace

// The per-field walks with four registered hooks that do nothing: the APU
// write filter (offered every port write) and the frame tick. Run from a
// Release build.
#include <benchmark/benchmark.h>

#include "mods/mod_runtime.h"
#include "mods/runtime_state.h"

namespace {

int32_t f0(uint16_t, uint8_t) { return 0; }
int32_t f1(uint16_t, uint8_t) { return 0; }
int32_t f2(uint16_t, uint8_t) { return 0; }
int32_t f3(uint16_t, uint8_t) { return 0; }
void t0() {}
void t1() {}
void t2() {}
void t3() {}

void register_four() {
  mods::mod_runtime_state().initialized = true;
  snes_mod_runtime_activate_plugins_c();
  for (SnesModApuWriteFilter f : {f0, f1, f2, f3}) snes_mod_register_apu_write_callback(f);
  for (SnesModCallback t : {t0, t1, t2, t3}) snes_mod_register_frame_callback(t);
}

void apu_write_filter_four(benchmark::State& state) {
  register_four();
  uint16_t address = 0x2140;
  for (auto _ : state) {
    benchmark::DoNotOptimize(snes_mod_runtime_filter_apu_write_c(address, 0x55));
    address = (uint16_t)(0x2140 + ((address + 1) & 3));
  }
}
BENCHMARK(apu_write_filter_four);

void frame_tick_four(benchmark::State& state) {
  register_four();
  for (auto _ : state) snes_mod_runtime_frame_tick_c();
}
BENCHMARK(frame_tick_four);

}  // namespace

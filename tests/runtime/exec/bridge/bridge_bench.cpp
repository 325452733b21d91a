// Bridge speed: a work-RAM loop interpreted with no native bodies, and a
// field of declared idle spin skipped against interpreted.
#include <benchmark/benchmark.h>

#include "runtime/exec/bridge/bridge.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

static void BM_WramLoop(benchmark::State& state) {
  tm_reset(BRIDGE_IMAGE_PATH);
  uint64_t steps0 = g_bridge_counters.steps;
  for (auto _ : state) {
    g_ram[0x1FF] = 0x7F;
    g_ram[0x1FE] = 0xFF;
    g_cpu.s = 0x01FD;
    interp_call(&g_cpu, 0x008400, 0x7FFD, 2, 0);
  }
  state.counters["guest_insn_per_s"] =
      benchmark::Counter((double)(g_bridge_counters.steps - steps0), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WramLoop)->Unit(benchmark::kMillisecond);

static void BM_IdleField(benchmark::State& state) {
  bool declared = state.range(0) != 0;
  tm_reset(BRIDGE_IMAGE_PATH);
  g_tm->apu = false;
  interp_idle_polls_clear();
  if (declared) interp_idle_poll_add(0x008200);
  for (auto _ : state) {
    interp_set_deadline(g_cpu.master + 357368);
    interp_run_scheduled(&g_cpu, 0x008200);
  }
  interp_set_deadline(0);
}
BENCHMARK(BM_IdleField)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

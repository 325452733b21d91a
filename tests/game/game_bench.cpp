// The unrolled word copy at $00:9891 (32 words), run natively and in the
// interpreter, each entered by a JSR from $00:8000 and returning to it.
#include <benchmark/benchmark.h>

#include "game_functions.h"
#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/dispatch.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace {

// A C++ array cannot have zero length, so one filler row without functions stands here; the 0
// after it in k_interpreted leaves the module with no rows.
const DispatchEntry k_no_rows[1] = {{0xFFFFFF, {nullptr, nullptr, nullptr, nullptr}, 0}};
const ProgramModule k_interpreted = {"interpreted only", "", k_no_rows, 0, nullptr, 0, 0, {}, "", "",
                                     nullptr, 0};

void setup() {
  tm_reset(GAME_LISTING_IMAGE);
  interp_bridge_recover();
  // The native benchmark calls the M0X0 variant directly, so both widths must be 16-bit here.
  g_cpu.flag_m = g_cpu.flag_x = 0;
  g_cpu.p = 0;
  g_cpu.db = 0x7E;
  g_cpu.x = 0x1000;
  g_cpu.y = 0x2000;
}

// Runs before each call because the routine's return pops these two bytes: RTS pulls $8002 from
// $01EF-$01F0, resumes at $8003 and leaves S at $01F0.
void push_return() {
  g_ram[0x1F0] = 0x80;
  g_ram[0x1EF] = 0x02;
  g_cpu.s = 0x01EE;
}

void BM_CopyNative(benchmark::State& state) {
  setup();
  program_module_activate(program_module_lookup("main"));
  for (auto _ : state) {
    push_return();
    g_cpu.entry_kind = ENTRY_JSR;
    benchmark::DoNotOptimize(bank_00_9891_M0X0(&g_cpu));
  }
}
BENCHMARK(BM_CopyNative);

void BM_CopyInterpreted(benchmark::State& state) {
  setup();
  // Static, so the module is registered once even when the library calls this function repeatedly
  // to settle the iteration count.
  static bool registered = program_module_register(&k_interpreted);
  (void)registered;
  program_module_activate(&k_interpreted);
  for (auto _ : state) {
    push_return();
    // The 2 matches the two return-address bytes just pushed.
    benchmark::DoNotOptimize(interp_call(&g_cpu, 0x009891, 0x8000, 2, 0));
  }
  program_module_activate(program_module_lookup("main"));
}
BENCHMARK(BM_CopyInterpreted);

}  // namespace

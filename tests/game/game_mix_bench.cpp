// A realistic mix of recompiled routines, each run natively and in the
// interpreter from the same state: arithmetic loops, ROM table reads, calls
// to other routines, PLPs and hand-overs to the interpreter at an I/O access
// or an untranslated jump. Every routine is entered as its callers enter it
// (a JSR from its own bank's $8000, a JSL from $00:8000) and returns there.
// BM_Mix runs the whole list once per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/dispatch.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"

namespace {

struct Routine {
  const char* name;
  uint32_t entry;  // 24-bit
  bool jsl;
  uint8_t p;  // M and X at the call
  uint8_t db;
  uint16_t d, a, x, y;
  void (*setup)();  // work RAM the routine reads (may be null)
};

void word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

const Routine kRoutines[] = {
    // $009E/$00A0 = $0098 x $009C: 16 shift-and-add passes.
    {"multiply_96B3", 0x0096B3, true, 0x00, 0x7E, 0, 0, 0, 0, [] { word(0x98, 0x1234), word(0x9C, 0x0567); }},
    // The unrolled 32-word copy.
    {"copy_9891", 0x009891, false, 0x00, 0x7E, 0, 0, 0x1000, 0x2000, nullptr},
    // Script selection: a word of the table at $03:D5E5.
    {"script_9B8A", 0x009B8A, false, 0x00, 0x7E, 0, 0, 0, 0, [] { word(0x20, 5); }},
    // Sixteen bytes of the table at DB:$D7F4 + X in ROM, to the direct page.
    {"table_BC49", 0x00BC49, false, 0x30, 0x00, 0x0100, 0x07, 0x04, 0, nullptr},
    // PHP, SEP, a store, PLP at M1X0 (one decode for both variants).
    {"store_B908", 0x00B908, false, 0x20, 0x7E, 0, 0, 0, 0, nullptr},
    // The condition code of the record pair: five tests.
    {"condition_951C", 0x00951C, false, 0x00, 0x7E, 0, 0, 0, 0, [] { word(0x10AF, 0x0002); }},
    // A pair test that calls $961D.
    {"pair_960E", 0x00960E, false, 0x00, 0x7E, 0, 0, 0, 0, [] { word(0x1014, 0x4444), word(0x1016, 0x4444); }},
    // The multiplier: its store with DB = $00 hands over.
    {"hw_multiply_971E", 0x00971E, true, 0x20, 0x00, 0, 0x34, 0, 0, nullptr},
    // The bit scan.
    {"scan_9730", 0x009730, true, 0x00, 0x7E, 0, 0x0400, 0x33, 0x44, nullptr},
    // The long-call fill: $9998 calls the store chain $99BD twice, then
    // hands over at the untranslated remainder.
    {"fill_9994", 0x009994, true, 0x00, 0x7E, 0, 0x0080, 0x5A5A, 0x3000, nullptr},
    // The presentation state reset of bank $02 (PHD, PHP, PLP, PLD).
    {"reset_02_D0FE", 0x02D0FE, true, 0x00, 0x7E, 0, 0, 0, 0, nullptr},
    // Bank $01: PHB, a test, PLB, returning at other widths.
    {"phase_01_8320", 0x018320, true, 0x00, 0x7E, 0, 0, 0, 0, [] { g_ram[0x19A5] = 1; }},
};

const DispatchEntry k_no_rows[1] = {{0xFFFFFF, {nullptr, nullptr, nullptr, nullptr}, 0}};
const ProgramModule k_interpreted = {"interpreted only", "", k_no_rows, 0, nullptr, 0, 0, {}, "", "",
                                     nullptr, 0};

void machine() {
  tm_reset(GAME_LISTING_IMAGE);
  interp_bridge_recover();
  static bool registered = program_module_register(&k_interpreted);
  (void)registered;
}

// The caller's state and pushes; the native function for it, or null.
RecompFn enter(const Routine& r) {
  g_tm->writes.clear();
  rh_unpack_p(&g_cpu, r.p);
  g_cpu.d = r.d;
  g_cpu.db = r.db;
  g_cpu.a = r.a;
  g_cpu.x = r.x;
  g_cpu.y = r.y;
  if (r.setup) r.setup();
  g_cpu.s = 0x01F0;
  if (r.jsl) rh_push8(&g_cpu, 0x00);
  rh_push8(&g_cpu, 0x80);
  rh_push8(&g_cpu, r.jsl ? 0x03 : 0x02);
  g_cpu.pb = (uint8_t)(r.entry >> 16);
  g_cpu.entry_kind = r.jsl ? ENTRY_JSL : ENTRY_JSR;
  const DispatchEntry* row = dispatch_row(r.entry);
  return row ? row->variants[(r.p >> 5 & 1) * 2 + (r.p >> 4 & 1)] : nullptr;
}

int32_t run_native(const Routine& r) {
  RecompFn fn = enter(r);
  return fn ? fn(&g_cpu) : -1;
}

int32_t run_interpreted(const Routine& r) {
  enter(r);
  return interp_call(&g_cpu, r.entry, 0x8000, r.jsl ? 3 : 2, 0);
}

void BM_Native(benchmark::State& state) {
  machine();
  program_module_activate(program_module_lookup("main"));
  const Routine& r = kRoutines[state.range(0)];
  state.SetLabel(r.name);
  if (!enter(r)) state.SkipWithError("no native function for the routine");
  for (auto _ : state) benchmark::DoNotOptimize(run_native(r));
}

void BM_Interpreted(benchmark::State& state) {
  machine();
  program_module_activate(&k_interpreted);
  const Routine& r = kRoutines[state.range(0)];
  state.SetLabel(r.name);
  for (auto _ : state) benchmark::DoNotOptimize(run_interpreted(r));
  program_module_activate(program_module_lookup("main"));
}

void BM_MixNative(benchmark::State& state) {
  machine();
  program_module_activate(program_module_lookup("main"));
  for (auto _ : state)
    for (const Routine& r : kRoutines) benchmark::DoNotOptimize(run_native(r));
}

void BM_MixInterpreted(benchmark::State& state) {
  machine();
  program_module_activate(&k_interpreted);
  for (auto _ : state)
    for (const Routine& r : kRoutines) benchmark::DoNotOptimize(run_interpreted(r));
  program_module_activate(program_module_lookup("main"));
}

constexpr int kCount = (int)(sizeof kRoutines / sizeof kRoutines[0]);
BENCHMARK(BM_Native)->DenseRange(0, kCount - 1);
BENCHMARK(BM_Interpreted)->DenseRange(0, kCount - 1);
BENCHMARK(BM_MixNative);
BENCHMARK(BM_MixInterpreted);

}  // namespace

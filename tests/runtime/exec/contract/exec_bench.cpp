// Throughput of recompiled code built from the helper header: a guest loop
// of 1,000 instructions over work RAM, entered by JSR and left by RTS.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/runtime/exec/fake_machine.h"

namespace {

// $8000 LDX #$38
// $8002 loop: LDA $1000,X ; $8005 INC A ; $8006 STA $1000,X ; $8009 INX ;
// $800A BNE loop (200 passes of 5) ; $800C RTS
extern "C" int32_t bank_00_8000_M1X1_bench(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_8000_M1X1", 0x8000);
  RH_BOUNDARY(c, 0x8000);
  rh_insn_start(c);
  rh_insn(c, 0x8000, 2, 0x38, rh_cycles(0xA2, 1, 1), 0);
  c->x = 0x38;
  rh_set_nz8(c, 0x38);
  for (;;) {
    // LDA $1000,X: 3 fetches + 1 read
    RH_BOUNDARY(c, 0x8002);
    rh_insn_start(c);
    uint32_t base = (uint32_t)c->db << 16 | 0x1000;
    uint32_t ea = (base + c->x) & 0xFFFFFF;
    if (rh_unsafe24(ea, 1)) RH_TIER_DOWN(c, &f, 0x8002);
    rh_insn(c, 0x8002, 3, 0x10, rh_cycles(0xBD, 1, 1), 0);
    rh_index_penalty(c, base, ea);
    uint8_t v = rh_read8(c, ea);
    c->a = (uint16_t)((c->a & 0xFF00) | v);
    rh_set_nz8(c, v);
    // INC A: 1 fetch, 1 internal
    RH_BOUNDARY(c, 0x8005);
    rh_insn_start(c);
    rh_insn(c, 0x8005, 1, 0x1A, rh_cycles(0x1A, 1, 1), 1);
    v = (uint8_t)(c->a + 1);
    c->a = (uint16_t)((c->a & 0xFF00) | v);
    rh_set_nz8(c, v);
    // STA $1000,X: 3 fetches + 1 write, 1 internal
    RH_BOUNDARY(c, 0x8006);
    rh_insn_start(c);
    ea = (base + c->x) & 0xFFFFFF;
    if (rh_unsafe24(ea, 1)) RH_TIER_DOWN(c, &f, 0x8006);
    rh_insn(c, 0x8006, 3, 0x10, rh_cycles(0x9D, 1, 1), 1);
    rh_write8(c, ea, (uint8_t)c->a);
    // INX: 1 fetch, 1 internal
    RH_BOUNDARY(c, 0x8009);
    rh_insn_start(c);
    rh_insn(c, 0x8009, 1, 0xE8, rh_cycles(0xE8, 1, 1), 1);
    c->x = (uint8_t)(c->x + 1);
    rh_set_nz8(c, (uint8_t)c->x);
    // BNE loop: 2 fetches
    RH_BOUNDARY(c, 0x800A);
    rh_insn_start(c);
    rh_insn(c, 0x800A, 2, 0xF6, rh_cycles(0xD0, 1, 1), 0);
    if (c->flag_z) break;
    rh_branch_taken(c);
  }
  RH_BOUNDARY(c, 0x800C);
  rh_insn_start(c);
  if (rh_stack_unsafe(c)) RH_TIER_DOWN(c, &f, 0x800C);
  rh_insn(c, 0x800C, 1, 0x60, rh_cycles(0x60, 1, 1), 3);
  RH_RTS(c, &f, 0x800C);
}

constexpr int kInstructions = 1 + 200 * 5 + 1;

void run(benchmark::State& state, bool hooks_every_instruction) {
  fake_reset();
  g_fake->record_insns = false;
  g_cpu.flag_e = 0;
  g_cpu.db = 0x7E;
  g_exec_hot.insn_hook_on = hooks_every_instruction ? 1 : 0;
  g_exec_hot.deadline_from = hooks_every_instruction ? 0 : UINT64_MAX;
  for (auto _ : state) {
    g_cpu.s = 0x01FD;
    g_ram[0x01FF] = 0xC0;
    g_ram[0x01FE] = 0x02;
    g_cpu.entry_kind = ENTRY_JSR;
    int32_t r = bank_00_8000_M1X1_bench(&g_cpu);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * kInstructions);
  g_exec_hot.insn_hook_on = 1;
  g_exec_hot.deadline_from = 0;
}

// insn_hook off and the deadline beyond reach: the per-instruction checks
// are inline tests of cached state only.
void BM_NativeWramLoop(benchmark::State& state) { run(state, false); }
// insn_hook and deadline_reached called at every instruction.
void BM_NativeWramLoopWithHookCalls(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_NativeWramLoop);
BENCHMARK(BM_NativeWramLoopWithHookCalls);

}  // namespace

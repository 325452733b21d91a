// Scenarios of the interpreter bridge on an assembled image: native calls
// from interpreted code and back, yields, deadlines, WAI, non-local returns,
// the differential check, the save block and the idle detection.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/bridge/bridge_internal.h"
#include "runtime/exec/init.h"
#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/runtime/exec/bridge/bridge_test_machine.h"
#include "title/title_wait_loops.h"

namespace {

// ---- hand-written native bodies (variant M1X1) ----

// $8100: LDA #$5A / STA $21 / RTS
int32_t n_8100(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_8100_M1X1", 0x8100);
  RH_BOUNDARY(c, 0x8100);
  rh_insn_start(c);
  rh_insn(c, 0x8100, 2, 0x5A, 2, 0);
  c->a = (uint16_t)((c->a & 0xFF00) | 0x5A);
  rh_set_nz8(c, 0x5A);
  RH_BOUNDARY(c, 0x8102);
  rh_insn_start(c);
  rh_insn(c, 0x8102, 2, 0x21, 3, 0);
  rh_write8(c, (uint16_t)(c->d + 0x21), (uint8_t)c->a);
  RH_BOUNDARY(c, 0x8104);
  rh_insn_start(c);
  rh_insn(c, 0x8104, 1, 0x60, 6, 3);
  RH_RTS(c, &f, 0x8104);
}

// $8140: LDA #$01 natively, then the rest in the interpreter.
int32_t n_8140(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_8140_M1X1", 0x8140);
  RH_BOUNDARY(c, 0x8140);
  rh_insn_start(c);
  rh_insn(c, 0x8140, 2, 0x01, 2, 0);
  c->a = (uint16_t)((c->a & 0xFF00) | 0x01);
  rh_set_nz8(c, 0x01);
  RH_BOUNDARY(c, 0x8142);
  RH_TIER_DOWN(c, &f, 0x8142);
}

// $8160: NOP x3 / RTS, noting master at each boundary.
uint64_t g_seen[4];
int32_t n_8160(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_8160_M1X1", 0x8160);
  for (uint16_t pc = 0x8160; pc < 0x8163; pc++) {
    RH_BOUNDARY(c, pc);
    g_seen[pc - 0x8160] = c->master;
    rh_insn_start(c);
    rh_insn(c, pc, 1, 0xEA, 2, 1);
  }
  RH_BOUNDARY(c, 0x8163);
  rh_insn_start(c);
  rh_insn(c, 0x8163, 1, 0x60, 6, 3);
  RH_RTS(c, &f, 0x8163);
}

// $8180: returns g_nlr without running anything, or escapes to g_escape
// the way the watchdog leaves a field.
int32_t g_nlr;
bool g_do_escape;
std::jmp_buf g_escape;
int32_t n_8180(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_8180_M1X1", 0x8180);
  if (g_do_escape) std::longjmp(g_escape, 1);
  recomp_stack_pop_return();
  return g_nlr;
}

// $81A0: the differential routine (see bridge_image.s).
int32_t n_81a0(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_81A0_M1X1", 0x81A0);
  RH_BOUNDARY(c, 0x81A0);  // REP #$20
  rh_insn_start(c);
  rh_insn(c, 0x81A0, 2, 0x20, 3, 1);
  c->flag_m = 0;
  RH_BOUNDARY(c, 0x81A2);  // LDA #$1234
  rh_insn_start(c);
  rh_insn(c, 0x81A2, 3, 0x12, 3, 0);
  c->a = 0x1234;
  rh_set_nz16(c, c->a);
  RH_BOUNDARY(c, 0x81A5);  // CLC
  rh_insn_start(c);
  rh_insn(c, 0x81A5, 1, 0x18, 2, 1);
  c->flag_c = 0;
  RH_BOUNDARY(c, 0x81A6);  // ADC $40
  rh_insn_start(c);
  rh_insn(c, 0x81A6, 2, 0x40, 4, 0);
  {
    uint16_t m = rh_read16_d(c, (uint16_t)(c->d + 0x40));
    uint32_t sum = (uint32_t)c->a + m + c->flag_c;
    c->flag_v = ((~(c->a ^ m) & (c->a ^ sum)) & 0x8000) != 0;
    c->flag_c = sum > 0xFFFF;
    c->a = (uint16_t)sum;
    rh_set_nz16(c, c->a);
  }
  RH_BOUNDARY(c, 0x81A8);  // STA $42
  rh_insn_start(c);
  rh_insn(c, 0x81A8, 2, 0x42, 4, 0);
  rh_write16_d(c, (uint16_t)(c->d + 0x42), c->a);
  RH_BOUNDARY(c, 0x81AA);  // SEP #$20
  rh_insn_start(c);
  rh_insn(c, 0x81AA, 2, 0x20, 3, 1);
  c->flag_m = 1;
  RH_BOUNDARY(c, 0x81AC);  // LDX #$05
  rh_insn_start(c);
  rh_insn(c, 0x81AC, 2, 0x05, 2, 0);
  c->x = 5;
  rh_set_nz8(c, 5);
  for (;;) {
    RH_BOUNDARY(c, 0x81AE);  // INC $44
    rh_insn_start(c);
    rh_insn(c, 0x81AE, 2, 0x44, 5, 1);
    uint8_t v = (uint8_t)(rh_read8(c, (uint16_t)(c->d + 0x44)) + 1);
    rh_write8(c, (uint16_t)(c->d + 0x44), v);
    rh_set_nz8(c, v);
    RH_BOUNDARY(c, 0x81B0);  // DEX
    rh_insn_start(c);
    rh_insn(c, 0x81B0, 1, 0xCA, 2, 1);
    c->x = (uint8_t)(c->x - 1);
    rh_set_nz8(c, (uint8_t)c->x);
    RH_BOUNDARY(c, 0x81B1);  // BNE
    rh_insn_start(c);
    rh_insn(c, 0x81B1, 2, 0xFB, 2, 0);
    if (c->flag_z) break;
    rh_branch_taken(c);
  }
  RH_BOUNDARY(c, 0x81B3);  // LDA $44
  rh_insn_start(c);
  rh_insn(c, 0x81B3, 2, 0x44, 3, 0);
  {
    uint8_t v = rh_read8(c, (uint16_t)(c->d + 0x44));
    c->a = (uint16_t)((c->a & 0xFF00) | v);
    rh_set_nz8(c, v);
  }
  RH_BOUNDARY(c, 0x81B5);  // CMP #$10
  rh_insn_start(c);
  rh_insn(c, 0x81B5, 2, 0x10, 2, 0);
  {
    uint8_t a = (uint8_t)c->a;
    c->flag_c = a >= 0x10;
    rh_set_nz8(c, (uint8_t)(a - 0x10));
  }
  RH_BOUNDARY(c, 0x81B7);  // RTS
  rh_insn_start(c);
  rh_insn(c, 0x81B7, 1, 0x60, 6, 3);
  RH_RTS(c, &f, 0x81B7);
}

// $8340: runs g_nested_target (the joypad wait at $8300 unless changed)
// nested, as if a JSR from $833D.
uint32_t g_nested_target = 0x008300;
int32_t n_8340(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_8340_M1X1", 0x8340);
  rh_push8(c, 0x83);
  rh_push8(c, 0x3F);
  int32_t r = interp_call(c, g_nested_target, 0x8340, 2, 0);
  if (r) {
    recomp_stack_pop_yield();
    return r;
  }
  recomp_stack_pop_return();
  return 0;
}

const DispatchEntry k_dispatch[] = {
    {0x008100, {nullptr, nullptr, nullptr, n_8100}, 1},
    {0x008140, {nullptr, nullptr, nullptr, n_8140}, 0},
    {0x008160, {nullptr, nullptr, nullptr, n_8160}, 0},
    {0x008180, {nullptr, nullptr, nullptr, n_8180}, 0},
    {0x0081A0, {nullptr, nullptr, nullptr, n_81a0}, 0},
    {0x008340, {nullptr, nullptr, nullptr, n_8340}, 0},
};
const ProgramModule k_module = {
    "bridge_test", "", k_dispatch, sizeof k_dispatch / sizeof k_dispatch[0], nullptr, 0, 0, {}, "", "",
    nullptr, 0};

struct Gap {
  uint32_t site, target;
  int kind, outcome;
};
std::vector<Gap> g_gaps;
void record_gap(uint32_t site, uint32_t target, int kind, int outcome) {
  g_gaps.push_back({site, target, kind, outcome});
}

class Bridge : public ::testing::Test {
 protected:
  void SetUp() override {
    tm_reset(BRIDGE_IMAGE_PATH);
    ASSERT_FALSE(g_tm->cart.rom.empty());
    static bool registered = program_module_register(&k_module);
    (void)registered;
    program_module_activate(&k_module);
    interp_bridge_recover();
    interp_set_forced_targets(nullptr, 0);
    interp_idle_polls_clear();
    interp_bridge_set_wait_loops(title_wait_loops());
    g_gaps.clear();
    bridge_set_coverage_fn(record_gap);
    g_bridge_counters = {};
    g_bridge.last_resume_pc = 0;
    g_bridge.wai_exit = g_bridge.quiescent_exit = false;
  }
  // Pushes a return address as a JSR at `site` would and calls the routine.
  int32_t call(uint32_t target, uint16_t site = 0x7FFD) {
    uint16_t ret = (uint16_t)(site + 2);
    g_ram[g_cpu.s] = (uint8_t)(ret >> 8);
    g_cpu.s--;
    g_ram[g_cpu.s] = (uint8_t)ret;
    g_cpu.s--;
    return interp_call(&g_cpu, target, site, 2, 0);
  }
  static int last_reason() {
    BridgeResumeEntry e{};
    interp_resume_entry(interp_resume_total() - 1, &e);
    return e.reason;
  }
  static bool ring_has(int reason, int kind, uint32_t to, uint64_t since) {
    for (uint64_t i = since; i < interp_resume_total(); i++) {
      BridgeResumeEntry e{};
      if (interp_resume_entry(i, &e) && e.reason == reason && e.kind == kind && e.to == to) return true;
    }
    return false;
  }
};

TEST_F(Bridge, NativeCallReturnsPastTheInlineBytesAndGapsAreReported) {
  EXPECT_EQ(call(0x008000), 0);
  EXPECT_EQ(g_ram[0x21], 0x5A);  // the native body ran
  EXPECT_EQ(g_ram[0x20], 0x77);  // and the run went on after the flags byte
  EXPECT_EQ(g_bridge_counters.native_calls, 1u);
  EXPECT_EQ(g_cpu.s, 0x01FF);

  g_gaps.clear();
  EXPECT_EQ(call(0x008010), 0);
  EXPECT_EQ(g_ram[0x22], 0x33);  // interpreted
  bool gap = false;
  for (const Gap& g : g_gaps) gap |= g.kind == COVERAGE_CALL_GAP && g.site == 0x8010 && g.target == 0x8120;
  EXPECT_TRUE(gap);
  EXPECT_EQ(g_bridge_counters.native_calls, 1u);
  EXPECT_TRUE(interp_bridge_idle());
}

TEST_F(Bridge, TierDownUnderAnOwnerYieldsToIt) {
  uint64_t since = interp_resume_total();
  EXPECT_EQ(call(0x008030), 0);
  EXPECT_EQ(g_ram[0x23], 0x01);  // LDA natively, STA interpreted
  EXPECT_EQ(g_bridge_counters.tier_downs, 1u);  // the interp_call only: no nested run
  EXPECT_TRUE(ring_has(RESUME_YIELD_UNWIND, RESUME_KIND_UNWIND_CONSUME, 0x8142, since));
  EXPECT_EQ(g_cpu.s, 0x01FF);
  EXPECT_FALSE(yield_pending());
}

TEST_F(Bridge, DeadlineYieldEndsTheScheduledRunAndItResumes) {
  // Learn the clock at each native boundary, then put the deadline at the third.
  uint64_t m0 = g_cpu.master;
  EXPECT_EQ(interp_run_scheduled(&g_cpu, 0x008050), 1);
  ASSERT_TRUE(interp_take_wai_exit());
  uint64_t third = g_seen[2];

  tm_reset(BRIDGE_IMAGE_PATH);
  ASSERT_EQ(g_cpu.master, m0);
  interp_set_deadline(third);
  EXPECT_EQ(interp_run_scheduled(&g_cpu, 0x008050), 1);
  EXPECT_EQ(last_reason(), RESUME_DEADLINE_UNWIND);
  EXPECT_EQ(interp_last_resume_pc(), 0x008162u);
  EXPECT_FALSE(interp_take_wai_exit());
  EXPECT_FALSE(yield_pending());
  EXPECT_EQ(g_cpu.s, 0x01FD);  // the JSR's return address is still pushed

  interp_set_deadline(0);
  EXPECT_EQ(interp_run_scheduled(&g_cpu, interp_last_resume_pc()), 1);
  EXPECT_TRUE(interp_take_wai_exit());
  EXPECT_EQ(interp_last_resume_pc(), 0x008054u);
  EXPECT_EQ(g_cpu.s, 0x01FF);
  EXPECT_TRUE(interp_bridge_idle());
}

TEST_F(Bridge, WaiInAPlainRunCostsThreeCyclesAndGoesOn) {
  uint64_t c0 = g_cpu.cycles;
  EXPECT_EQ(call(0x008070), 0);
  EXPECT_EQ(g_ram[0x24], 0x09);
  EXPECT_EQ(g_cpu.cycles - c0, 3u + 2u + 3u + 6u);
  EXPECT_FALSE(interp_take_wai_exit());
}

TEST_F(Bridge, NonLocalReturnsFromNativeCallees) {
  struct Case {
    int32_t nlr;
    int32_t depth_before;
    int32_t want;
    uint8_t ran_on;  // the code after the call ran
  } cases[] = {{3, 1, 5, 0}, {3, 0, 1, 0}, {1, 1, 1, 0x66}, {2, 1, 4, 0}};
  for (const Case& k : cases) {
    SetUp();
    g_nlr = k.nlr;
    g_ram[g_cpu.s--] = 0x7F;
    g_ram[g_cpu.s--] = 0xFF;
    BridgeRun r{};
    r.cpu = &g_cpu;
    r.entry_pc = 0x008080;
    r.entry_s = g_cpu.s;
    g_bridge.depth = k.depth_before;
    int32_t got = interp_bridge_enter(&r);
    g_bridge.depth = 0;
    EXPECT_EQ(got, k.want) << "nlr " << k.nlr << " depth " << k.depth_before + 1;
    EXPECT_EQ(g_ram[0x26], k.ran_on) << "nlr " << k.nlr;
  }
}

struct Outcome {
  CpuState cpu;
  std::vector<uint8_t> wram;
};

Outcome run_differential(bool native) {
  tm_reset(BRIDGE_IMAGE_PATH);
  interp_bridge_recover();
  uint32_t forced = 0x0081A0;
  interp_set_forced_targets(&forced, native ? 0 : 1);
  g_ram[0x40] = 0xCD;
  g_ram[0x41] = 0x7E;
  g_ram[0x44] = 0x0B;
  g_ram[0x1FF] = 0x7F;
  g_ram[0x1FE] = 0xFF;
  g_cpu.s = 0x01FD;
  g_cpu.flag_c = 1;
  interp_call(&g_cpu, 0x008090, 0x7FFD, 2, 0);
  interp_set_forced_targets(nullptr, 0);
  return {g_cpu, std::vector<uint8_t>(g_ram, g_ram + WRAM_SIZE)};
}

TEST_F(Bridge, InterpretedAndNativeRunsAgree) {
  uint64_t calls0 = g_bridge_counters.native_calls;
  Outcome a = run_differential(false);
  EXPECT_EQ(g_bridge_counters.native_calls, calls0);
  Outcome b = run_differential(true);
  EXPECT_EQ(g_bridge_counters.native_calls, calls0 + 1);
  EXPECT_EQ(a.wram[0x42] | a.wram[0x43] << 8, 0x1234 + 0x7ECD);
  EXPECT_EQ(a.wram[0x44], 0x10);
#define SAME(f) EXPECT_EQ(a.cpu.f, b.cpu.f) << #f
  SAME(a); SAME(x); SAME(y); SAME(s); SAME(d); SAME(db); SAME(pb); SAME(p);
  SAME(flag_m); SAME(flag_x); SAME(flag_e); SAME(flag_n); SAME(flag_v); SAME(flag_z);
  SAME(flag_c); SAME(flag_i); SAME(flag_d); SAME(cycles); SAME(master);
#undef SAME
  EXPECT_TRUE(a.wram == b.wram);
}

TEST_F(Bridge, SaveBlockRoundTripsAndBadBlocksAreRefused) {
  g_bridge_bus.apu_pending = 0x12345;
  g_bridge_bus.bus_writes = 0x1122334455667788ull;
  g_bridge_bus.volatile_reads = 77;
  g_bridge_bus.changed_reads = 99;
  g_bridge_insn.clocks = 42;
  g_bridge_insn.transfers = 3;
  g_bridge.last_resume_pc = 0x00ABCD;
  g_bridge.wai_exit = true;
  g_bridge.bridge_deadline = 0x998877;
  g_bridge_memo[5] = {0x7E1234, 0x56, 1};
  InterpBridgeState a, b;
  interp_bridge_state_save(&a);
  ASSERT_EQ(interp_bridge_state_size(), 584u);
  EXPECT_EQ(std::memcmp(a.bytes, "SRBI", 4), 0);
  EXPECT_TRUE(interp_bridge_state_valid(&a, 584));

  g_bridge_bus = {};
  g_bridge_insn = {};
  std::memset(g_bridge_memo, 0, sizeof g_bridge_memo);
  g_bridge.last_resume_pc = 0x001000;
  g_bridge.bridge_deadline = 0;
  uint64_t since = interp_resume_total();
  interp_bridge_state_load(&a);
  EXPECT_TRUE(ring_has(RESUME_ROLLBACK, RESUME_KIND_RESTORE, 0x00ABCD, since));
  interp_bridge_state_save(&b);
  EXPECT_EQ(std::memcmp(a.bytes, b.bytes, sizeof a.bytes), 0);

  EXPECT_FALSE(interp_bridge_state_valid(&a, 583));
  InterpBridgeState bad = a;
  bad.bytes[72 + 8 * 9 + 5] = 2;
  EXPECT_FALSE(interp_bridge_state_valid(&bad, 584));
  bad = a;
  bad.bytes[0] = 'X';
  EXPECT_FALSE(interp_bridge_state_valid(&bad, 584));
  g_bridge_insn = {};
  g_bridge_bus = {};
}

TEST_F(Bridge, ApuPortWriteCatchesUpThenSyncsUnderTheLock) {
  g_bridge_bus.apu_pending = 500;
  uint64_t writes = g_bridge_bus.bus_writes;
  interp_bus_write(&g_cpu, 0x002141, 0x12);
  EXPECT_EQ(g_tm->apu_runs, 1u);
  EXPECT_EQ(g_tm->apu_clocks, 500u);
  EXPECT_EQ(g_bridge_bus.apu_pending, 0u);
  ASSERT_FALSE(g_tm->writes.empty());
  EXPECT_EQ(g_tm->writes.back().first, 0x2141);
  EXPECT_GE(g_tm->port_syncs, 2u);  // catch-up and after the write
  EXPECT_EQ(g_tm->lock_depth_at_sync, 1);
  EXPECT_EQ(g_bridge_bus.bus_writes, writes + 1);

  uint64_t io = g_bridge_bus.io_reads, vol = g_bridge_bus.volatile_reads;
  uint16_t w = 0;
  EXPECT_TRUE(interp_bus_read16(&g_cpu, 0x002140, 0x002141, &w));
  EXPECT_EQ(g_bridge_bus.io_reads, io + 1);
  EXPECT_EQ(g_bridge_bus.volatile_reads, vol + 1);
  EXPECT_FALSE(interp_bus_write16(&g_cpu, 0x002140, 0x002141, 0, 1));
}

// ---- idle detection ----

struct IdleRun {
  CpuState cpu;
  uint64_t replays;
  int reason;
};

IdleRun idle_run(uint32_t pc, bool declare, uint64_t span, bool i_flag = true) {
  tm_reset(BRIDGE_IMAGE_PATH);
  interp_bridge_recover();
  interp_idle_polls_clear();
  if (declare) interp_idle_poll_add(pc);
  g_cpu.flag_i = i_flag;
  g_bridge_counters = {};
  interp_set_deadline(g_cpu.master + span);
  interp_run_scheduled(&g_cpu, pc);
  interp_set_deadline(0);
  BridgeResumeEntry e{};
  interp_resume_entry(interp_resume_total() - 1, &e);
  return {g_cpu, g_bridge_counters.replays, e.reason};
}

void expect_same(const CpuState& a, const CpuState& b) {
  EXPECT_EQ(a.master, b.master);
  EXPECT_EQ(a.cycles, b.cycles);
  EXPECT_EQ(a.a, b.a);
  EXPECT_EQ(a.s, b.s);
  EXPECT_EQ(a.p, b.p);
  EXPECT_EQ(a.pb, b.pb);
  EXPECT_EQ(a.open_bus, b.open_bus);
}

TEST_F(Bridge, DeclaredPollIsReplayedToTheDeadlineLikeRunningItOut) {
  IdleRun skipped = idle_run(0x008200, true, 200000);
  IdleRun full = idle_run(0x008200, false, 200000);
  EXPECT_GT(skipped.replays, 0u);
  EXPECT_EQ(full.replays, 0u);  // undeclared: runs to the deadline unskipped
  EXPECT_EQ(skipped.reason, RESUME_DEADLINE);
  EXPECT_EQ(full.reason, RESUME_DEADLINE);
  expect_same(skipped.cpu, full.cpu);
}

TEST_F(Bridge, ReplayEndsLikeRunningItOutForManySpans) {
  // Deadlines that fall at different places of a pass, of a refresh line
  // and of the APU flush, for a 2-step and a 32-step loop.
  for (uint32_t pc : {0x008200u, 0x008220u}) {
    for (uint64_t span : {3000ull, 4099ull, 50001ull, 123457ull, 357368ull}) {
      IdleRun skipped = idle_run(pc, true, span);
      IdleRun full = idle_run(pc, false, span);
      SCOPED_TRACE(testing::Message() << std::hex << pc << " span " << std::dec << span);
      EXPECT_GT(skipped.replays, 0u);
      EXPECT_EQ(skipped.reason, full.reason);
      expect_same(skipped.cpu, full.cpu);
    }
  }
}

TEST_F(Bridge, LoopLengthDecidesTheReplay) {
  IdleRun l32 = idle_run(0x008220, true, 200000);
  IdleRun l33 = idle_run(0x008260, true, 200000);
  EXPECT_GT(l32.replays, 0u);
  EXPECT_EQ(l33.replays, 0u);
  EXPECT_EQ(l33.reason, RESUME_DEADLINE);
  IdleRun l32_full = idle_run(0x008220, false, 200000);
  expect_same(l32.cpu, l32_full.cpu);
}

// The fast idle detection (slots filed under buckets only once a PC may
// repeat) takes the same replays and exits as the reference form.
TEST_F(Bridge, IdleDetectionDecidesAsItsReferenceForm) {
  for (uint32_t pc : {0x008200u, 0x008220u, 0x008260u}) {
    for (uint64_t span : {4099ull, 123457ull}) {
      for (bool declare : {true, false}) {
        bridge_set_reference_paths(1);
        IdleRun ref = idle_run(pc, declare, span);
        const uint64_t ref_steps = g_bridge_counters.steps, ref_replayed = g_bridge_counters.replayed_steps;
        bridge_set_reference_paths(0);
        IdleRun fast = idle_run(pc, declare, span);
        SCOPED_TRACE(testing::Message() << std::hex << pc << " span " << std::dec << span << " declared " << declare);
        EXPECT_EQ(fast.replays, ref.replays);
        EXPECT_EQ(g_bridge_counters.replayed_steps, ref_replayed);
        EXPECT_EQ(g_bridge_counters.steps, ref_steps);
        EXPECT_EQ(fast.reason, ref.reason);
        expect_same(fast.cpu, ref.cpu);
      }
    }
  }
}

uint64_t g_irq_at;
uint64_t irq_time() { return g_irq_at; }
std::vector<uint64_t> g_hook_masters;
void note_master(uint32_t, uint8_t, uint8_t) { g_hook_masters.push_back(g_cpu.master); }

TEST_F(Bridge, ReplayStopsAtTheIrqTimeWithIClear) {
  tm_reset(BRIDGE_IMAGE_PATH);
  g_tm->hv_irq = true;
  g_irq_at = g_cpu.master + 100000;
  uint64_t deadline = g_cpu.master + 200000;
  interp_set_irq_time_fn(irq_time);
  g_hook_masters.clear();
  g_bridge.pc_hook = note_master;
  interp_idle_poll_add(0x008200);
  g_cpu.flag_i = 0;
  interp_set_deadline(deadline);
  interp_run_scheduled(&g_cpu, 0x008200);
  interp_set_deadline(0);
  interp_set_irq_time_fn(nullptr);
  g_bridge.pc_hook = nullptr;
  EXPECT_GT(g_bridge_counters.replays, 0u);
  EXPECT_GE(g_cpu.master, deadline);
  bool before = false, after_irq = false;
  for (uint64_t m : g_hook_masters) {
    if (m > g_irq_at - 1000 && m < g_irq_at) before = true;
    if (m >= g_irq_at && m < g_irq_at + 100) after_irq = true;
  }
  EXPECT_FALSE(before);    // skipped up to the IRQ time
  EXPECT_TRUE(after_irq);  // and interpreted from there
}

TEST_F(Bridge, SpinOnAQuietByteEndsAsQuiescent) {
  IdleRun q = idle_run(0x008210, false, 200000);
  EXPECT_EQ(q.reason, RESUME_QUIESCENT);
  EXPECT_TRUE(interp_take_quiescent_exit());
  EXPECT_LT(q.cpu.master, g_cpu.insn_master + 200000);
}

TEST_F(Bridge, JoypadWaitCountsOnlyWhereItMayHandOver) {
  // Yield-target run: ends at the loop head.
  EXPECT_EQ(interp_run_yield_target(&g_cpu, 0x008300, 0x009999, 0x0050, 1), 1);
  EXPECT_EQ(last_reason(), RESUME_JOYPAD_WAIT);
  EXPECT_EQ(interp_last_resume_pc(), 0x008300u);

  // Nested plain run inside a scheduled run: arms a yield at the target,
  // which the scheduled run consumes and interprets on.
  SetUp();
  uint64_t since = interp_resume_total();
  interp_set_deadline(g_cpu.master + 100000);
  interp_run_scheduled(&g_cpu, 0x008320);
  interp_set_deadline(0);
  EXPECT_TRUE(ring_has(RESUME_JOYPAD_WAIT, RESUME_KIND_UNWIND_ARM, 0x008300, since));
  EXPECT_TRUE(ring_has(RESUME_YIELD_UNWIND, RESUME_KIND_UNWIND_CONSUME, 0x008300, since));

  // A plain run outside any scheduled run: no hand-over, the cap ends it.
  SetUp();
  since = interp_resume_total();
  int64_t cap = g_bridge.step_cap;
  g_bridge.step_cap = 1000;
  EXPECT_EQ(call(0x008300), 0);  // step cap: pretends the callee returned
  g_bridge.step_cap = cap;
  EXPECT_FALSE(ring_has(RESUME_JOYPAD_WAIT, RESUME_KIND_UNWIND_ARM, 0x008300, since));
  EXPECT_EQ(g_cpu.s, 0x01FF);
}

uint64_t no_irq() { return 0; }
void ignore_pc(uint32_t, uint8_t, uint8_t) {}

TEST_F(Bridge, RecoveryAfterAnEscapeClearsEveryRunLeftover) {
  interp_set_irq_time_fn(no_irq);
  g_bridge.pc_hook = ignore_pc;
  interp_set_deadline(g_cpu.master + 1000000);
  g_do_escape = true;
  if (setjmp(g_escape) == 0) {
    interp_run_scheduled(&g_cpu, 0x008080);
    FAIL() << "the native body should have escaped";
  }
  g_do_escape = false;
  // What the escape leaves behind.
  EXPECT_FALSE(interp_bridge_idle());
  EXPECT_GT(recomp_stack_depth(), 0);

  interp_bridge_recover();
  EXPECT_TRUE(interp_bridge_idle());
  EXPECT_EQ(g_bridge.in_bridge_run, 0);
  EXPECT_EQ(g_bridge.bridge_deadline, 0u);
  EXPECT_EQ(g_bridge.owner_frame, -1);
  EXPECT_EQ(g_bridge.run_entry_s, 0);
  EXPECT_FALSE(g_bridge.exit_armed);
  EXPECT_EQ(g_bridge.current_interp_pc, 0u);
  EXPECT_EQ(g_bridge.pc_hook, nullptr);
  EXPECT_EQ(recomp_stack_depth(), 0);
  EXPECT_STREQ(recomp_current_func, "(none)");
  EXPECT_EQ(g_bridge_insn.mark, 0);

  // The next field runs normally.
  tm_reset(BRIDGE_IMAGE_PATH);
  EXPECT_EQ(interp_run_scheduled(&g_cpu, 0x008050), 1);
  EXPECT_TRUE(interp_take_wai_exit());
  EXPECT_TRUE(interp_bridge_idle());
}

TEST_F(Bridge, BadBankTrapEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QUILLON_TRAP_BADPB", "1", 1);
        call(0x008350);
      },
      ::testing::ExitedWithCode(43), "trap-badpb\\] interp entered PB=\\$C0 at pc=\\$C08000");
}

TEST_F(Bridge, VblankWaitsJumpToTheBoundary) {
  struct Case {
    uint32_t pc;
    int line;
    uint8_t flag;   // $4212 before the jump
    uint64_t w;     // clocks per iteration
    uint64_t edge;  // the beam point waited for, within the frame
  } cases[] = {{0xC0849E, 100, 0x00, 42, 306900}, {0xC20B51, 230, 0x80, 42, 357368}};
  for (const Case& k : cases) {
    SetUp();
    g_tm->frame = 11;
    g_tm->line = k.line;
    g_tm->regs[0x4212 - 0x2000] = k.flag;
    g_cpu.flag_i = 0;
    uint64_t m = g_cpu.master;
    uint64_t r = m % 357368;
    EXPECT_EQ(interp_run_scheduled(&g_cpu, k.pc), 1);
    EXPECT_TRUE(interp_take_wai_exit());
    ASSERT_EQ(g_tm->plain_runs, 1u) << std::hex << k.pc;
    uint64_t t = g_tm->plain_target;
    EXPECT_EQ((t - m) % k.w, 0u);
    if (k.edge == 306900) {
      EXPECT_GE(t % 357368, 306900u);  // first boundary at or after line 225
      EXPECT_LT(t % 357368, 306900u + k.w);
    } else {
      EXPECT_EQ(t - m, k.w * ((357368 - r) / k.w));  // last boundary before the frame ends
    }
    EXPECT_GT(g_cpu.master, t);
  }
  // Before frame 11 nothing is skipped.
  SetUp();
  g_tm->line = 100;
  g_cpu.flag_i = 0;
  g_tm->regs[0x4212 - 0x2000] = 0x80;
  interp_run_scheduled(&g_cpu, 0xC0849E);
  EXPECT_EQ(g_tm->plain_runs, 0u);
}

TEST_F(Bridge, PollOfD9RunsWithoutTheInterpreter) {
  struct Case {
    uint8_t d9;
    bool irq;
    int reason;
    uint32_t resume;
  } cases[] = {{0, false, RESUME_D9_DEADLINE, 0}, {0, true, RESUME_D9_IRQ, 0}, {5, false, RESUME_WAI, 0xC084B7}};
  for (const Case& k : cases) {
    SetUp();
    g_tm->virq_line = 216;
    g_cpu.flag_i = 0;
    g_ram[0xD9] = k.d9;
    uint64_t steps = g_bridge_counters.steps;
    interp_set_deadline(g_cpu.master + 5000);
    g_tm->irq_line = k.irq;
    interp_run_scheduled(&g_cpu, 0xC084B2);
    interp_set_deadline(0);
    EXPECT_EQ(last_reason(), k.reason) << int(k.d9) << k.irq;
    if (k.resume) {
      EXPECT_EQ(interp_last_resume_pc(), k.resume);
    }
    if (k.reason == RESUME_D9_DEADLINE) {
      EXPECT_GE(g_cpu.master, g_cpu.insn_master);
      EXPECT_EQ(g_bridge_counters.steps, steps);  // nothing interpreted
    }
    interp_take_wai_exit();
  }
}

uint64_t g_next_irq;
uint64_t next_irq() { return g_next_irq; }

TEST_F(Bridge, DeadlineReachedOnlyBelowAScheduledRun) {
  struct Case {
    int32_t sched, owner;
    int64_t deadline_delta;  // deadline - master; 0 = none
    bool irq_fn, mark, flag_i;
    int64_t irq_delta;       // IRQ time - master
    int want;
  } cases[] = {
      {0, 0, -10, false, false, false, 0, 0},  // past, but nobody below a scheduled run
      {1, 0, -10, false, false, false, 0, 0},
      {1, 1, -10, false, false, false, 0, 1},
      {1, 1, 100, false, false, false, 0, 0},
      {1, 1, 0, true, true, false, -5, 1},     // IRQ due at this boundary
      {1, 1, 0, true, false, false, -5, 0},    // boundary not marked
      {1, 1, 0, true, true, true, -5, 0},      // I set
      {1, 1, 0, true, true, false, 50, 0},     // IRQ later
  };
  for (const Case& k : cases) {
    interp_bridge_recover();
    g_bridge.sched_depth = k.sched;
    g_bridge.owner_depth = k.owner;
    interp_set_deadline(k.deadline_delta ? g_cpu.master + k.deadline_delta : 0);
    g_next_irq = g_cpu.master + k.irq_delta;
    interp_set_irq_time_fn(k.irq_fn ? next_irq : nullptr);
    g_cpu.flag_i = k.flag_i;
    if (k.mark) bridge_insn_hook(&g_cpu);
    EXPECT_EQ(deadline_reached(&g_cpu), k.want) << k.sched << k.owner << k.deadline_delta << k.irq_fn << k.mark;
    EXPECT_EQ(g_bridge.deadline_fired, k.want == 1);
  }
  interp_bridge_recover();
  EXPECT_EQ(deadline_reached(nullptr), 0);
}

TEST_F(Bridge, NestedRunPastTheDeadlineHandsItToTheScheduledRun) {
  g_nested_target = 0x008400;  // a counting loop that writes every round
  interp_set_deadline(g_cpu.master + 20000);
  EXPECT_EQ(interp_run_scheduled(&g_cpu, 0x008320), 1);
  interp_set_deadline(0);
  g_nested_target = 0x008300;
  BridgeResumeEntry arm{}, unwind{};
  interp_resume_entry(interp_resume_total() - 2, &arm);
  interp_resume_entry(interp_resume_total() - 1, &unwind);
  EXPECT_EQ(arm.reason, RESUME_DEADLINE);
  EXPECT_EQ(arm.kind, RESUME_KIND_UNWIND_ARM);
  EXPECT_EQ(arm.depth, 2);
  EXPECT_EQ(unwind.reason, RESUME_DEADLINE_UNWIND);
  EXPECT_EQ(unwind.to, arm.to);
  EXPECT_EQ(interp_last_resume_pc(), arm.to);
  EXPECT_GE(arm.to, 0x008405u);  // inside the loop
  EXPECT_LE(arm.to, 0x008409u);
  EXPECT_FALSE(yield_pending());
  EXPECT_TRUE(interp_bridge_idle());
}

TEST_F(Bridge, YieldTargetRunEndsWhenTheFlagHasItsValue) {
  g_ram[0x50] = 1;
  EXPECT_EQ(interp_run_yield_target(&g_cpu, 0x008120, 0x008122, 0x0050, 1), 1);
  EXPECT_EQ(last_reason(), RESUME_YIELD_FLAG);
  EXPECT_EQ(interp_last_resume_pc(), 0x008122u);
  EXPECT_EQ(g_ram[0x22], 0x00);  // stopped before the store
}

TEST_F(Bridge, AccessOffsetsWithinAWordAccess) {
  g_bridge_insn = {};
  g_bridge_insn.mark = 1;
  uint16_t w;
  ASSERT_TRUE(interp_bus_read16(&g_cpu, 0x002140, 0x002141, &w));
  uint32_t first = interp_access_offset(0x2140, 999);
  EXPECT_EQ(interp_access_offset(0x2141, 999), first + access_cycles(0x002140));
  EXPECT_EQ(interp_access_offset(0x2150, 999), 999u);
  EXPECT_EQ(g_bridge_insn.transfers, 2u);
  g_bridge_insn.mark = 0;
  EXPECT_EQ(interp_access_offset(0x2140, 999), 999u);
}

// ---- hooks ----

int g_hook_a, g_hook_b;
uint32_t g_redirect_to;
void hook_a(CpuState*, uint32_t) { g_hook_a++; }
void hook_b(CpuState*, uint32_t) {
  g_hook_b++;
  hook_redirect(g_redirect_to);
}

TEST_F(Bridge, HooksRegisterOnceAndRedirect) {
  EXPECT_EQ(hook_table_add(0x809000, hook_a), 1);
  EXPECT_EQ(hook_table_add(0x009000, hook_a), 1);  // same entry: bank bit 7 dropped
  PreOpcodeHook out[4];
  EXPECT_EQ(hook_table_collect(0x009000, out, nullptr), 1);
  EXPECT_EQ(hook_table_add(0x019000, hook_b), 1);
  EXPECT_EQ(hook_table_remove(0x009000, hook_a), 1);
  uint32_t target = 0;
  int ran = 0;
  g_redirect_to = 0x008120;
  EXPECT_EQ(hook_table_run(&g_cpu, 0x019000, &target, &ran, nullptr), 1);  // bitmap bit kept
  EXPECT_EQ(target, 0x008120u);
  hook_table_set(0, nullptr);

  // A redirect before $8120 sends the run to $8100 instead.
  g_hook_b = 0;
  g_redirect_to = 0x008100;
  hook_table_add(0x008120, hook_b);
  EXPECT_EQ(call(0x008010), 0);
  EXPECT_EQ(g_hook_b, 1);
  EXPECT_EQ(g_ram[0x21], 0x5A);
  EXPECT_EQ(g_ram[0x22], 0x00);
  hook_table_set(0, nullptr);
}

}  // namespace

// ---- access observer ----

namespace {

struct Access {
  uint32_t address;
  uint8_t value;
  int is_write;
  bool operator==(const Access& o) const {
    return address == o.address && value == o.value && is_write == o.is_write;
  }
};
std::vector<Access> g_accesses;
void record_access(void* user, uint32_t address, uint8_t value, int is_write) {
  *static_cast<int*>(user) += 1;
  g_accesses.push_back({address, value, is_write});
}

TEST_F(Bridge, AccessObserverSeesEveryAccessOfInterpretedInstructionsInOrder) {
  int calls = 0;
  g_accesses.clear();
  bridge_set_access_observer(record_access, &calls);
  // $8010: JSR $8120 / RTS; $8120: LDA #$33 / STA $22 / RTS. The caller's
  // return address $7FFF sits at $01FE/$01FF.
  EXPECT_EQ(call(0x008010), 0);
  bridge_set_access_observer(nullptr, nullptr);
  const std::vector<Access> want = {
      {0x008010, 0x20, 0}, {0x008011, 0x20, 0}, {0x008012, 0x81, 0},  // JSR $8120
      {0x0001FD, 0x80, 1}, {0x0001FC, 0x12, 1},                       // return address, high first
      {0x008120, 0xA9, 0}, {0x008121, 0x33, 0},                       // LDA #$33
      {0x008122, 0x85, 0}, {0x008123, 0x22, 0}, {0x000022, 0x33, 1},  // STA $22
      {0x008124, 0x60, 0}, {0x0001FC, 0x12, 0}, {0x0001FD, 0x80, 0},  // RTS
      {0x008013, 0x60, 0}, {0x0001FE, 0xFF, 0}, {0x0001FF, 0x7F, 0},  // RTS to the caller
  };
  EXPECT_EQ(g_accesses, want);
  EXPECT_EQ(calls, (int)want.size());

  // Word accesses in the register window are reported as their two bytes,
  // low first; peeks outside an instruction are not reported.
  g_accesses.clear();
  bridge_set_access_observer(record_access, &calls);
  g_bridge_insn = {};
  g_bridge_insn.mark = 1;
  ASSERT_TRUE(interp_bus_write16(&g_cpu, 0x004300, 0x004301, 0xBEEF, 0));
  uint16_t w = 0;
  ASSERT_TRUE(interp_bus_read16(&g_cpu, 0x004300, 0x004301, &w));
  g_bridge_insn.mark = 0;
  (void)interp_bus_peek(&g_cpu, 0x008000);
  bridge_set_access_observer(nullptr, nullptr);
  const std::vector<Access> words = {
      {0x004300, 0xEF, 1}, {0x004301, 0xBE, 1}, {0x004300, (uint8_t)(w & 0xFF), 0}, {0x004301, (uint8_t)(w >> 8), 0}};
  EXPECT_EQ(g_accesses, words);

  // Removed: nothing more is reported; the cartridge still notes every
  // access (the last one pulls the caller's return address).
  g_accesses.clear();
  g_tm->cart.access_address = 0;
  EXPECT_EQ(call(0x008010), 0);
  EXPECT_TRUE(g_accesses.empty());
  EXPECT_EQ(g_tm->cart.access_address, 0x0001FFu);
  EXPECT_EQ(g_ram[0x22], 0x33);
}

}  // namespace

// ---- speculative budget, cost capture, diagnostic lines ----

namespace {

TEST_F(Bridge, SpeculativeBudgetCountsInterpretedSteps) {
  static std::jmp_buf jump;
  uint64_t before = g_bridge_counters.steps;
  volatile bool escaped = false;
  if (setjmp(jump) == 0) {
    watchdog_speculative_arm(&jump, 100);
    call(0x008400);  // the 196,609-step work-RAM loop
  } else {
    escaped = true;
  }
  watchdog_speculative_disarm();
  EXPECT_TRUE(escaped);
  EXPECT_EQ(g_bridge_counters.steps - before, 99u);  // the 100th check jumps before its step
  interp_bridge_recover();
  EXPECT_TRUE(interp_bridge_idle());
}

struct Cost {
  uint32_t pc;
  int mx, e;
  uint32_t cycles;
  bool operator==(const Cost& o) const { return pc == o.pc && mx == o.mx && e == o.e && cycles == o.cycles; }
};
std::vector<Cost> g_costs;
int g_upkeeps;
void cost_sample(uint32_t pc, uint8_t mx, uint8_t e, uint32_t cycles) { g_costs.push_back({pc, mx, e, cycles}); }
void cost_upkeep() { g_upkeeps++; }

TEST_F(Bridge, CostCaptureSamplesEachInterpretedInstruction) {
  g_costs.clear();
  g_upkeeps = 0;
  bridge_set_cost_capture(cost_sample, cost_upkeep);
  EXPECT_EQ(call(0x008010), 0);
  const std::vector<Cost> want = {
      {0x008010, 3, 0, 6}, {0x008120, 3, 0, 2}, {0x008122, 3, 0, 3}, {0x008124, 3, 0, 6}, {0x008013, 3, 0, 6}};
  EXPECT_EQ(g_costs, want);
  EXPECT_EQ(g_upkeeps, 0);

  // The loop's 16-bit index shows in the mx of its body.
  EXPECT_EQ(call(0x008400), 0);
  EXPECT_EQ(g_costs.size(), 5u + 196609u);
  EXPECT_EQ(g_upkeeps, (int)((5 + 196609) / 16384));
  EXPECT_EQ(g_costs[5 + 2].pc, 0x008405u);  // INC $10 with X 16 bits
  EXPECT_EQ(g_costs[5 + 2].mx, 2);

  bridge_set_cost_capture(nullptr, nullptr);
  size_t n = g_costs.size();
  EXPECT_EQ(call(0x008010), 0);
  EXPECT_EQ(g_costs.size(), n);
}

TEST_F(Bridge, WatchedRunsReportCallsAndReturns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QUILLON_IBRWATCH", "8000-8010", 1);
        call(0x008000);  // native JSR
        call(0x008010);  // interpreted JSR
        exit(0);
      },
      ::testing::ExitedWithCode(0),
      "\\[ibr\\] ENTER frame=0 pc=\\$008000 s_exit=\\$01FD cpu->S=\\$01FD\n"
      "\\[ibr\\] call op=\\$20 pc=\\$008000 -> \\$008100 sp_pre=\\$01FB aot_ret=0 sp_post=\\$01FD\n"
      "\\[ibr\\] ret  op=\\$60 pc=\\$008000 sp=\\$01FF \\(s_enter=\\$01FD exit=1\\)\n"
      "\\[ibr\\] ENTER frame=0 pc=\\$008010 s_exit=\\$01FD cpu->S=\\$01FD\n"
      "\\[ibr\\] call op=\\$20 pc=\\$008010 -> \\$008120 \\(interp into target\\) sp=\\$01FB\n"
      "\\[ibr\\] ret  op=\\$60 pc=\\$008013 sp=\\$01FD \\(s_enter=\\$01FD exit=0\\)\n"
      "\\[ibr\\] ret  op=\\$60 pc=\\$008000 sp=\\$01FF \\(s_enter=\\$01FD exit=1\\)\n");
}

TEST_F(Bridge, WatchedFrameOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QUILLON_IBRWATCH", "8000-8010", 1);
        setenv("QUILLON_IBRWATCH_FRAME", "0x3", 1);
        call(0x008010);
        g_tm->frame = 3;
        call(0x008000);
        exit(0);
      },
      ::testing::ExitedWithCode(0), "^\\[ibr\\] ENTER frame=3 pc=\\$008000");
}

TEST_F(Bridge, C2RangeStateLines) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("QUILLON_C2WATCH", "1", 1);
        g_ram[0x1FF] = 0x00;
        g_ram[0x1FE] = 0x7F;
        g_ram[0x1FD] = 0xFF;
        g_cpu.s = 0x01FC;
        interp_run_plain(&g_cpu, 0xC2FC40);
        exit(g_cpu.s == 0x01FF ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "^\\[c2w\\] f=0 pc=\\$C2FC40 m=1 x=1 e=0 db=\\$00 sp=\\$01FC a=\\$0000 b=A9 12 6B .. r4804=FF r4805=FF "
      "r4806=FF r4807=FF\n"
      "\\[c2w\\] f=0 pc=\\$C2FC42 m=1 x=1 e=0 db=\\$00 sp=\\$01FC a=\\$0012 b=6B .. .. .. r4804=FF r4805=FF "
      "r4806=FF r4807=FF\n$");
}

}  // namespace

// ---- resume stack ----

namespace {

// $8520 (B): LDA #$01 natively, then the rest in the interpreter.
int32_t n_8520(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_8520_M1X1", 0x8520);
  RH_BOUNDARY(c, 0x8520);
  rh_insn_start(c);
  rh_insn(c, 0x8520, 2, 0x01, 2, 0);
  c->a = (uint16_t)((c->a & 0xFF00) | 0x01);
  rh_set_nz8(c, 0x01);
  RH_BOUNDARY(c, 0x8522);
  RH_TIER_DOWN(c, &f, 0x8522);
}

// $8500 (A): JSR $8520 natively; a yield unwinds through it.
int32_t n_8500(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_8500_M1X1", 0x8500);
  RH_BOUNDARY(c, 0x8500);
  rh_insn_start(c);
  rh_insn(c, 0x8500, 3, 0x85, 6, 1);
  int32_t r = rh_jsr(c, 0x8500, 0x8520, n_8520);
  if (r) {
    recomp_stack_pop_yield();
    return r;
  }
  ADD_FAILURE() << "B is expected to yield";
  recomp_stack_pop_return();
  return 0;
}

// A's resume body after its JSR: LDA #$11 / STA $30 / RTS.
int g_resumed;
int32_t r_8503(CpuState* c, uint16_t entry_s, uint8_t kind, uint8_t) {
  g_resumed++;
  recomp_stack_push("bank_00_8500_M1X1@8503");
  RhFrame f;
  f.entry_s = entry_s;
  f.entry_kind = kind;
  f.expected = (uint32_t)c->pb << 16 |
               (uint16_t)((g_ram[(uint16_t)(entry_s + 2)] << 8 | g_ram[(uint16_t)(entry_s + 1)]) + 1);
  RH_BOUNDARY(c, 0x8503);
  rh_insn_start(c);
  rh_insn(c, 0x8503, 2, 0x11, 2, 0);
  c->a = (uint16_t)((c->a & 0xFF00) | 0x11);
  rh_set_nz8(c, 0x11);
  RH_BOUNDARY(c, 0x8505);
  rh_insn_start(c);
  rh_insn(c, 0x8505, 2, 0x30, 3, 0);
  rh_write8(c, (uint16_t)(c->d + 0x30), (uint8_t)c->a);
  RH_BOUNDARY(c, 0x8507);
  rh_insn_start(c);
  rh_insn(c, 0x8507, 1, 0x60, 6, 3);
  RH_RTS(c, &f, 0x8507);
}

const DispatchEntry k_resume_dispatch[] = {
    {0x008500, {nullptr, nullptr, nullptr, n_8500}, 0},
    {0x008520, {nullptr, nullptr, nullptr, n_8520}, 0},
};
const ResumeEntry k_resume_rows[] = {{0x008503, 3, r_8503}};
const ProgramModule k_resume_module = {
    "bridge_resume_test", "", k_resume_dispatch, 2, nullptr, 0, 0, {}, "", "", k_resume_rows, 1};
const ProgramModule k_no_resume_module = {
    "bridge_no_resume_test", "", k_resume_dispatch, 2, nullptr, 0, 0, {}, "", "", nullptr, 0};

TEST_F(Bridge, ResumeBodyTakesOverWhereTheAbandonedFrameWentOn) {
  struct Result {
    uint8_t r30, r31, r33;
    uint16_t s, a;
    int resumed;
    uint64_t native_calls;
  };
  auto run = [](const ProgramModule* m) {
    tm_reset(BRIDGE_IMAGE_PATH);
    static bool registered = program_module_register(&k_resume_module) && program_module_register(&k_no_resume_module);
    (void)registered;
    program_module_activate(m);
    g_resumed = 0;
    g_bridge_counters = {};
    EXPECT_EQ(interp_run_scheduled(&g_cpu, 0x008580), 1);
    EXPECT_TRUE(interp_take_wai_exit());
    EXPECT_TRUE(interp_bridge_idle());
    EXPECT_EQ(g_resume_stack_count, 0);  // the record below was dropped on the way
    return Result{g_ram[0x30], g_ram[0x31], g_ram[0x33], g_cpu.s, g_cpu.a, g_resumed, g_bridge_counters.native_calls};
  };
  Result with = run(&k_resume_module);
  EXPECT_EQ(with.resumed, 1);
  EXPECT_EQ(with.native_calls, 2u);  // A, then A's resume body
  Result without = run(&k_no_resume_module);
  EXPECT_EQ(without.resumed, 0);
  EXPECT_EQ(without.native_calls, 1u);
  // Either way the guest sees the same thing.
  for (const Result& x : {with, without}) {
    EXPECT_EQ(x.r30, 0x11);
    EXPECT_EQ(x.r31, 0x01);
    EXPECT_EQ(x.r33, 0x44);
    EXPECT_EQ(x.s, 0x01FF);
    EXPECT_EQ(x.a & 0xFF, 0x44);
  }
  program_module_activate(&k_module);
}

}  // namespace

namespace {

TEST_F(Bridge, ResumeRecordsAreTakenOnlyAtTheirStackPointer) {
  struct Case {
    uint32_t pc;
    uint16_t s;
    int e;
    int32_t match;
    int taken;
    int32_t left;  // records left afterwards
  };
  const Case cases[] = {
      {0x009000, 0x01E0, 0, -1, 1, 1},        // the $1D0 record below is dropped, the $1E0 one taken
      {0x009000, 0x01E8, 0, -1, 0, 1},        // between records: the two below go
      {0x009000, 0x01F0, 0, -1, 1, 0},        // the outermost, after both inner ones
      {0x009000, 0x01D0, 0, 0x009000, 0, 3},  // the PC just handed to the interpreter
      {0x009000, 0x01D0, 1, -1, 0, 3},        // emulation mode
      {0x009000, 0x01D0, 0, -1, 0, 2},        // a resume PC of its own that differs: dropped
      {0x008000, 0x01D0, 0, -1, 1, 2},        // ... or that matches
  };
  for (const Case& c : cases) {
    g_resume_stack[0] = {0, 0x01F0, 0x01EE, 2};
    g_resume_stack[1] = {0, 0x01E0, 0x01DE, 2};
    g_resume_stack[2] = {0x008000, 0x01D0, 0x01CE, 3};
    g_resume_stack_count = 3;
    g_resume_match = c.match;
    BridgeResumeRecord out{};
    EXPECT_EQ(resume_stack_take(c.pc, c.s, c.e, &out), c.taken) << std::hex << c.pc << " " << c.s;
    EXPECT_EQ(g_resume_stack_count, c.left) << std::hex << c.pc << " " << c.s;
    if (c.taken) {
      EXPECT_EQ(out.s, c.s);
    }
    EXPECT_EQ(g_resume_match, -1);
  }
  g_resume_stack_count = 0;
}

}  // namespace

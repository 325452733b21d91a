// Recompiled functions written only with the helper header, run on the fake
// machine: prologue guards, instruction boundaries, calls, tail jumps, the
// return decision, yields, non-local returns and cycle charging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/exec/contract/recomp_helpers.h"
#include "tests/runtime/exec/fake_machine.h"

namespace {

// One instruction without guards: boundary, start, charge.
#define INSN(c, pc, len, last, cyc, internal) \
  RH_BOUNDARY(c, pc);                         \
  rh_insn_start(c);                           \
  rh_insn(c, pc, len, last, cyc, internal)

// ---- a leaf and its caller, bank $00 ----

// $9000 LDA $10 ; $9002 STA $2100 ; $9005 RTS
extern "C" int32_t bank_00_9000_M1X1(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_9000_M1X1", 0x9000);
  RH_BOUNDARY(c, 0x9000);
  rh_insn_start(c);
  if (rh_dp_unsafe((uint16_t)(c->d + 0x10), 1)) RH_TIER_DOWN(c, &f, 0x9000);
  rh_insn(c, 0x9000, 2, 0x10, 3, 0);
  rh_dp_penalty(c);
  {
    uint8_t v = rh_read8(c, (uint16_t)(c->d + 0x10));
    c->a = (uint16_t)((c->a & 0xFF00) | v);
    rh_set_nz8(c, v);
  }
  RH_BOUNDARY(c, 0x9002);
  rh_insn_start(c);
  if (rh_unsafe24((uint32_t)c->db << 16 | 0x2100, 1)) RH_TIER_DOWN(c, &f, 0x9002);
  rh_insn(c, 0x9002, 3, 0x21, 4, 0);
  rh_write8(c, (uint32_t)c->db << 16 | 0x2100, (uint8_t)c->a);
  RH_BOUNDARY(c, 0x9005);
  rh_insn_start(c);
  if (rh_stack_unsafe(c)) RH_TIER_DOWN(c, &f, 0x9005);
  rh_insn(c, 0x9005, 1, 0x60, 6, 3);
  RH_RTS(c, &f, 0x9005);
}

// $8000 LDA #$05 ; $8002 STA $10 ; $8004 JSR $9000 ; $8007 INC A ; $8008 RTS
extern "C" int32_t bank_00_8000_M1X1(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_8000_M1X1", 0x8000);
  INSN(c, 0x8000, 2, 0x05, 2, 0);
  c->a = (uint16_t)((c->a & 0xFF00) | 0x05);
  rh_set_nz8(c, 0x05);
  RH_BOUNDARY(c, 0x8002);
  rh_insn_start(c);
  if (rh_dp_unsafe((uint16_t)(c->d + 0x10), 1)) RH_TIER_DOWN(c, &f, 0x8002);
  rh_insn(c, 0x8002, 2, 0x10, 3, 0);
  rh_dp_penalty(c);
  rh_write8(c, (uint16_t)(c->d + 0x10), (uint8_t)c->a);
  RH_BOUNDARY(c, 0x8004);
  rh_insn_start(c);
  if (rh_stack_unsafe(c)) RH_TIER_DOWN(c, &f, 0x8004);
  rh_insn(c, 0x8004, 3, 0x90, 6, 1);
  RH_JSR(c, 0x8004, 0x9000, bank_00_9000_M1X1);
  INSN(c, 0x8007, 1, 0x1A, 2, 1);
  {
    uint8_t v = (uint8_t)(c->a + 1);
    c->a = (uint16_t)((c->a & 0xFF00) | v);
    rh_set_nz8(c, v);
  }
  RH_BOUNDARY(c, 0x8008);
  rh_insn_start(c);
  if (rh_stack_unsafe(c)) RH_TIER_DOWN(c, &f, 0x8008);
  rh_insn(c, 0x8008, 1, 0x60, 6, 3);
  RH_RTS(c, &f, 0x8008);
}

// Enters fn as a JSR from $00:C000 would, with S as given.
int32_t call_by_jsr(RecompFn fn, uint16_t s) {
  g_cpu.s = s;
  g_ram[s] = 0xC0;      // return address $C002 (the JSR's last byte)
  g_ram[s - 1] = 0x02;
  g_cpu.s = (uint16_t)(s - 2);
  g_cpu.entry_kind = ENTRY_JSR;
  return fn(&g_cpu);
}

class ContractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_reset();
    g_cpu.flag_e = 0;
    g_cpu.db = 0x7E;
    g_exec_hot.deadline_from = 0;
    g_exec_hot.insn_hook_on = 1;
  }
};

TEST_F(ContractTest, CallerAndLeafRunNatively) {
  EXPECT_EQ(call_by_jsr(bank_00_8000_M1X1, 0x01FF), 0);
  EXPECT_EQ(g_cpu.a & 0xFF, 6);
  EXPECT_EQ(g_ram[0x10], 5);
  EXPECT_EQ(g_ram[0x2100], 5);  // $7E:2100
  EXPECT_EQ(g_cpu.s, 0x01FF);
  EXPECT_EQ(recomp_stack_depth(), 0);
  EXPECT_TRUE(g_fake->calls.empty());
  // Clocks by hand: fetches at 8 per byte, WRAM at 8, 6 per internal cycle.
  EXPECT_EQ(g_cpu.cycles, 2u + 3 + 6 + 3 + 4 + 6 + 2 + 6);
  EXPECT_EQ(g_cpu.master, 16u + 24 + 46 + 24 + 32 + 42 + 14 + 42);
  EXPECT_EQ(g_fake->insn_pcs,
            (std::vector<uint16_t>{0x8000, 0x8002, 0x8004, 0x9000, 0x9002, 0x9005, 0x8007, 0x8008}));
  EXPECT_EQ(g_cpu.open_bus, 0xC0);  // the high byte of the final pull
  EXPECT_EQ(g_cpu.insn_master, 240u - 42);
}

TEST_F(ContractTest, GuardHandsTheRestToTheInterpreter) {
  g_fake->tier_down_returns = true;
  g_cpu.db = 0x00;  // $2100 is now a register: the leaf tiers down at $9002
  EXPECT_EQ(call_by_jsr(bank_00_8000_M1X1, 0x01FF), 0);
  ASSERT_EQ(g_fake->calls.size(), 1u);
  const BridgeCall& t = g_fake->calls[0];
  EXPECT_EQ(t.name, "tier_down");
  EXPECT_EQ(t.target, 0x009002u);
  EXPECT_EQ(t.site, 0x9002u);
  EXPECT_EQ(t.extra, 0x01FBu);  // the leaf's entry S
  EXPECT_EQ(t.kind, ENTRY_JSR);
  EXPECT_EQ(g_cpu.a & 0xFF, 6);  // the caller went on after the tier-down's return
  EXPECT_EQ(recomp_stack_depth(), 0);
}

TEST_F(ContractTest, DirectPagePenaltyAtRunTime) {
  struct Case {
    uint16_t d;
    uint64_t extra_cycles, extra_clocks;
  } cases[] = {{0x0000, 0, 0}, {0x0100, 0, 0}, {0x0101, 1, 6}, {0x01FF, 1, 6}};
  for (const Case& k : cases) {
    fake_reset();
    g_cpu.flag_e = 0;
    g_cpu.db = 0x7E;
    g_cpu.d = k.d;
    EXPECT_EQ(call_by_jsr(bank_00_9000_M1X1, 0x01FF), 0);
    EXPECT_EQ(g_cpu.cycles, 3u + 4 + 6 + k.extra_cycles) << std::hex << k.d;
    EXPECT_EQ(g_cpu.master, 24u + 32 + 42 + k.extra_clocks) << std::hex << k.d;
  }
}

TEST_F(ContractTest, PrologueGuards) {
  struct Case {
    uint8_t e;
    uint16_t s;  // entry S
    bool tiers_down;
  } cases[] = {
      {1, 0x01FD, true},  {0, 0x1FFB, true},  {0, 0x6004, true},
      {0, 0x1FFA, false}, {0, 0x6005, false}, {0, 0x01FD, false},
  };
  for (const Case& k : cases) {
    fake_reset();
    g_cpu.flag_e = k.e;
    g_cpu.db = 0x7E;
    g_cpu.s = k.s;
    g_cpu.entry_kind = ENTRY_JSR;
    g_fake->tier_down_result = 0;
    bank_00_9000_M1X1(&g_cpu);
    bool entry_tier = !g_fake->calls.empty() && g_fake->calls[0].name == "tier_down" &&
                      g_fake->calls[0].target == 0x009000u;
    EXPECT_EQ(entry_tier, k.tiers_down) << std::hex << k.s << " e=" << (int)k.e;
    if (k.tiers_down) {
      EXPECT_EQ(g_fake->calls[0].extra, k.s);
      EXPECT_EQ(g_fake->calls[0].kind, ENTRY_JSR);
      EXPECT_TRUE(g_fake->insn_pcs.empty());  // not one instruction ran natively
      EXPECT_EQ(g_cpu.cycles, 0u);
    } else {
      ASSERT_FALSE(g_fake->insn_pcs.empty());
      EXPECT_EQ(g_fake->insn_pcs[0], 0x9000);
    }
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
}

TEST_F(ContractTest, ForcedDeadlineAtEveryBoundary) {
  // Boundaries asked in order: the caller's prologue, its three instructions,
  // the leaf's prologue and three instructions, the caller's last two.
  const uint32_t resume[] = {0x8000, 0x8000, 0x8002, 0x8004, 0x9000,
                             0x9000, 0x9002, 0x9005, 0x8007, 0x8008};
  const bool in_leaf[] = {false, false, false, false, true, true, true, true, false, false};
  for (long k = 0; k < 10; k++) {
    fake_reset();
    g_cpu.flag_e = 0;
    g_cpu.db = 0x7E;
    g_fake->deadline_at = k;
    int32_t r = call_by_jsr(bank_00_8000_M1X1, 0x01FF);
    EXPECT_EQ(r, in_leaf[k] ? RECOMP_YIELD - 1 : RECOMP_YIELD) << k;
    ASSERT_EQ(fake_count("recomp_yield"), 1) << k;
    EXPECT_EQ(g_fake->yield_pc, resume[k]) << k;
    EXPECT_EQ(recomp_stack_depth(), 0) << k;
    // The instruction at the yield point has not run.
    size_t ran = g_fake->insn_pcs.size();
    size_t expect_ran = k == 0 ? 0 : (size_t)(k <= 4 ? k - 1 : k - 2);
    EXPECT_EQ(ran, expect_ran) << k;
  }
  // Past the last boundary nothing yields.
  fake_reset();
  g_cpu.flag_e = 0;
  g_cpu.db = 0x7E;
  g_fake->deadline_at = 10;
  EXPECT_EQ(call_by_jsr(bank_00_8000_M1X1, 0x01FF), 0);
  EXPECT_EQ(g_fake->deadline_calls, 10);
}

// ---- a JSL chain across banks; the innermost routine yields ----

std::vector<int32_t> g_results;

#define CHAIN(name, bank, entry, next, next_bank)                             \
  extern "C" int32_t name(CpuState* c) {                                      \
    RhFrame f;                                                                \
    RH_PROLOGUE(c, &f, #name, entry);                                         \
    INSN(c, entry, 4, next_bank, 8, 3);                                       \
    int32_t r = rh_jsl(c, entry, (uint32_t)(next_bank) << 16 | 0x8000, next); \
    if (r) {                                                                  \
      g_results.push_back(r - 1);                                             \
      recomp_stack_pop_return();                                              \
      return r - 1;                                                           \
    }                                                                         \
    INSN(c, entry + 4, 1, 0x6B, 6, 3);                                        \
    RH_RTL(c, &f, entry + 4);                                                 \
  }

extern "C" int32_t bank_03_8000_M1X1(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_03_8000_M1X1", 0x8000);
  int32_t r;
  if (rh_boundary(c, 0x8000, &r)) {
    g_results.push_back(r);
    return r;
  }
  return 0;
}
CHAIN(bank_02_8000_M1X1, 0x02, 0x8000, bank_03_8000_M1X1, 0x03)
CHAIN(bank_01_8000_M1X1, 0x01, 0x8000, bank_02_8000_M1X1, 0x02)
CHAIN(bank_00_A000_M1X1, 0x00, 0xA000, bank_01_8000_M1X1, 0x01)

TEST_F(ContractTest, YieldThreeCallsDeepUnwindsAndKeepsTheCalleesBank) {
  g_results.clear();
  g_cpu.s = 0x01FF;
  g_cpu.entry_kind = ENTRY_DISPATCH;
  // Deadline checks: 3 per chain routine (prologue, JSL boundary) = 2 each,
  // then the innermost prologue and its first boundary.
  g_fake->deadline_at = 7;
  int32_t r = bank_00_A000_M1X1(&g_cpu);
  EXPECT_EQ(g_results,
            (std::vector<int32_t>{0x40000000, 0x3FFFFFFF, 0x3FFFFFFE, 0x3FFFFFFD}));
  EXPECT_EQ(r, 0x3FFFFFFD);
  EXPECT_EQ(g_fake->yield_pc, 0x038000u);
  EXPECT_EQ(g_cpu.pb, 0x03);  // the resume point's bank stays
  EXPECT_EQ(recomp_stack_depth(), 0);

}

int32_t g_callee_result;
int g_callee_sets_yield;
uint8_t g_callee_pb;
int32_t jsl_callee(CpuState* c) {
  g_callee_pb = c->pb;
  if (g_callee_sets_yield) g_fake->yield_flag = 1;
  return g_callee_result;
}

TEST_F(ContractTest, JslRestoresTheBankUnlessAYieldUnwinds) {
  struct Case {
    int32_t result;
    int yield;
    uint8_t pb_after;
  } cases[] = {{0, 0, 0x00}, {2, 0, 0x00}, {RECOMP_YIELD, 1, 0x05}};
  for (const Case& k : cases) {
    fake_reset();
    g_cpu.s = 0x01FF;
    g_callee_result = k.result;
    g_callee_sets_yield = k.yield;
    EXPECT_EQ(rh_jsl(&g_cpu, 0x8010, 0x058000, jsl_callee), k.result);
    EXPECT_EQ(g_callee_pb, 0x05);
    EXPECT_EQ(g_cpu.entry_kind, ENTRY_JSL);
    EXPECT_EQ(g_cpu.pb, k.pb_after) << k.result;
    // Pushed: PB, then the address of the JSL's last byte.
    EXPECT_EQ(g_ram[0x01FF], 0x00);
    EXPECT_EQ(g_ram[0x01FE], 0x80);
    EXPECT_EQ(g_ram[0x01FD], 0x13);
    EXPECT_EQ(g_cpu.s, 0x01FC);
  }
  // No native variant: the interpreter runs the callee with return size 3.
  fake_reset();
  g_fake->interp_result = 0;
  EXPECT_EQ(rh_jsl(&g_cpu, 0x8010, 0x058000, nullptr), 0);
  ASSERT_EQ(fake_count("interp_call"), 1);
  EXPECT_EQ(g_fake->calls[0].target, 0x058000u);
  EXPECT_EQ(g_fake->calls[0].site, 0x8010u);
  EXPECT_EQ(g_fake->calls[0].extra, 3u);
  EXPECT_EQ(g_cpu.pb, 0x00);
}

// ---- the SKIP case: A -> (JSR) B -> (tail) C -> (JSR) D; D drops two return
// addresses and returns with S at A's entry S ----

std::vector<std::string> g_trace;

extern "C" int32_t skip_D(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "skip_D", 0xD000);
  for (uint16_t pc = 0xD000; pc < 0xD004; pc++) {  // PLA x4
    INSN(c, pc, 1, 0x68, 4, 2);
    c->a = (uint16_t)((c->a & 0xFF00) | rh_pull8(c));
  }
  INSN(c, 0xD004, 1, 0x60, 6, 3);
  int32_t r = rh_return(c, &f, 0xD004, 2);
  g_trace.push_back("D " + std::to_string(r));
  return r;
}
extern "C" int32_t skip_C(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "skip_C", 0xC100);
  INSN(c, 0xC100, 3, 0xD0, 6, 1);
  int32_t r = rh_jsr(c, 0xC100, 0xD000, skip_D);
  if (r) {
    g_trace.push_back("C " + std::to_string(r - 1));
    recomp_stack_pop_return();
    return r - 1;
  }
  g_trace.push_back("C continued");
  return 0;
}
extern "C" int32_t skip_B(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "skip_B", 0xB000);
  INSN(c, 0xB000, 3, 0xC1, 3, 0);
  int32_t r = rh_tail(c, &f, skip_C);
  g_trace.push_back("B " + std::to_string(r));
  return r;
}
extern "C" int32_t skip_A(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "skip_A", 0xA100);
  INSN(c, 0xA100, 3, 0xB0, 6, 1);
  int32_t r = rh_jsr(c, 0xA100, 0xB000, skip_B);
  if (r) {
    g_trace.push_back("A " + std::to_string(r - 1));
    recomp_stack_pop_return();
    return r - 1;
  }
  g_trace.push_back("A returned");
  return 0;
}

TEST_F(ContractTest, NonLocalReturnUnwindsToTheAncestorsCaller) {
  g_trace.clear();
  EXPECT_EQ(call_by_jsr(skip_A, 0x01F2), 0);  // A's entry S is $01F0
  // A's call into B sees 1 and A returns 0: A's caller continues.
  EXPECT_EQ(g_trace, (std::vector<std::string>{"D 2", "C 1", "B 1", "A 0"}));
  EXPECT_EQ(g_cpu.s, 0x01F2);  // as after A's own return
  EXPECT_EQ(recomp_stack_depth(), 0);
  EXPECT_TRUE(g_fake->calls.empty());
}

// ---- the return decision, case by case ----

int32_t native_target(CpuState*) { return 77; }
const DispatchEntry kReturnRows[] = {
    {0x00B001, {native_target, native_target, native_target, native_target}, 0},
};
ProgramModule g_return_module = [] {
  ProgramModule m{};
  m.id = "return-test";
  m.dispatch = kReturnRows;
  m.dispatch_count = 1;
  return m;
}();

TEST_F(ContractTest, ReturnDecisionTable) {
  static bool reg = program_module_register(&g_return_module);
  ASSERT_TRUE(reg);
  struct Case {
    const char* what;
    uint8_t kind, size;
    uint16_t entry_s, s0;
    uint16_t pulled;        // return address on the stack (target = pulled + 1)
    bool expected_matches;  // expected return address equals the target
    bool ancestor;          // a live ancestor frame with entry S = S0
    int bounce_yield, bounce_owner;
    const char* outcome;  // bridge entry called, "" none, "native" the dispatched body
    int32_t result;
    uint16_t fallback_s;  // S handed on (dispatch_call or interp_indirect_goto)
  } cases[] = {
      {"1 expected", 2, 2, 0x01F0, 0x01F0, 0x8FFF, true, false, 0, 0, "", 0, 0},
      {"1 unexpected, no native", 2, 2, 0x01F0, 0x01F0, 0x8FFF, false, false, 0, 0,
       "interp_indirect_dispatch", 9, 0},
      {"1 unexpected, native: 2", 2, 2, 0x01F0, 0x01F0, 0xB000, false, false, 0, 0, "native", 77,
       0},
      {"2 kind differs", 3, 2, 0x01F0, 0x01F0, 0xB000, false, false, 0, 0, "native", 77, 0},
      // The ancestor's direct child ("middle") is not counted; the returning frame is.
      {"3 ancestor", 2, 2, 0x01F0, 0x01F4, 0x8FFF, false, true, 0, 0, "", 2, 0},
      {"4 expected above", 2, 2, 0x01F0, 0x01F4, 0x8FFF, true, false, 0, 0, "", 0, 0},
      {"5 bounce yield", 2, 2, 0x01F0, 0x01F4, 0x8FFF, false, false, 1, 0, "recomp_yield",
       RECOMP_YIELD, 0},
      {"6 above, owner", 2, 2, 0x01F0, 0x01F4, 0x8FFF, false, false, 0, 1,
       "interp_indirect_dispatch", 9, 0},
      {"6 above", 2, 2, 0x01F0, 0x01F4, 0x8FFF, false, false, 0, 0, "", 0, 0x01F2},
      {"7 below, owner", 2, 2, 0x01F0, 0x01E0, 0x8FFF, false, false, 0, 1,
       "interp_indirect_dispatch", 9, 0},
      {"7 below, S after above", 2, 2, 0x01F0, 0x01EF, 0x8FFF, false, false, 0, 0,
       "interp_indirect_dispatch", 9, 0},
      {"7 below, native", 2, 2, 0x01F0, 0x01E0, 0xB000, false, false, 0, 0, "native", 77, 0},
      {"7 below, interpreter", 2, 2, 0x01F0, 0x01E0, 0x8FFF, false, false, 0, 0,
       "interp_indirect_goto", 9, 0x01F2},
      {"RTL expected", 3, 3, 0x01F0, 0x01F0, 0x8FFF, true, false, 0, 0, "", 0, 0},
  };
  for (const Case& k : cases) {
    fake_reset();
    program_module_activate(&g_return_module);
    g_cpu.flag_e = 0;
    g_fake->interp_result = 9;
    g_fake->bounce_yield = k.bounce_yield;
    g_fake->bounce_owner = k.bounce_owner;
    if (k.ancestor) {
      g_cpu.s = k.s0;
      g_cpu.entry_kind = ENTRY_JSR;
      recomp_stack_push("ancestor");
      g_cpu.s = 0x01C0;
      recomp_stack_push("middle");
    }
    g_cpu.s = k.entry_s;
    g_cpu.entry_kind = k.kind;
    recomp_stack_push("returning");
    g_ram[k.s0 + 1] = (uint8_t)k.pulled;
    g_ram[k.s0 + 2] = (uint8_t)(k.pulled >> 8);
    g_ram[k.s0 + 3] = 0x00;  // RTL bank
    uint32_t target = (uint16_t)(k.pulled + 1);
    RhFrame f{k.entry_s, k.kind, k.expected_matches ? target : 0x00C000u, {}};
    g_cpu.s = k.s0;
    uint64_t misses = dispatch_misses;
    int32_t r = rh_return(&g_cpu, &f, 0x8123, k.size);
    EXPECT_EQ(r, k.result) << k.what;
    std::string outcome = r == 77 ? "native" : g_fake->calls.empty() ? "" : g_fake->calls[0].name;
    EXPECT_EQ(outcome, k.outcome) << k.what;
    if (!g_fake->calls.empty()) {
      EXPECT_EQ(g_fake->calls[0].target, target) << k.what;
      if (outcome != "recomp_yield") {
        EXPECT_EQ(g_fake->calls[0].site, 0x8123u) << k.what;
      }
      if (outcome == "interp_indirect_goto") {
        EXPECT_EQ(g_fake->calls[0].extra, k.fallback_s) << k.what;
      }
    }
    if (k.fallback_s && outcome == "") {
      // dispatch_call found nothing: a plain return with the fallback S.
      EXPECT_EQ(g_cpu.s, k.fallback_s) << k.what;
      EXPECT_EQ(dispatch_misses, misses + 1) << k.what;
    }
    EXPECT_EQ(recomp_stack_depth(), k.ancestor ? 2 : 0) << k.what;
  }
  program_module_activate(nullptr);
}

// ---- 16-bit operands at $FFFF ----

TEST_F(ContractTest, WordAtBankEndCarriesIntoTheNextBank) {
  g_ram[0xFFFF] = 0x34;
  g_ram[0x0000] = 0x12;
  g_ram[0x10000] = 0x56;
  // Absolute/long operands: the second byte is $7F:0000, as the interpreter reads it.
  EXPECT_EQ(rh_read16(&g_cpu, 0x7EFFFF), 0x5634);
  EXPECT_EQ(g_cpu.master, 16u);
  // The bus itself keeps to the bank: $7E:0000.
  EXPECT_EQ(bus_read16(&g_cpu, 0x7E, 0xFFFF), 0x1234);
  rh_write16(&g_cpu, 0x7EFFFF, 0xBEEF);
  EXPECT_EQ(g_ram[0xFFFF], 0xEF);
  EXPECT_EQ(g_ram[0x10000], 0xBE);
  EXPECT_EQ(g_ram[0x0000], 0x12);
  bus_write16(&g_cpu, 0x7E, 0xFFFF, 0xCAFE);
  EXPECT_EQ(g_ram[0x0000], 0xCA);
  EXPECT_EQ(g_ram[0x10000], 0xBE);
  // Direct page wraps within bank 0.
  g_ram[0x0000] = 0x77;
  EXPECT_EQ(rh_read16_d(&g_cpu, 0xFFFF) >> 8, 0x77);
}

// Generated code built without QUILLON_WRAM_HOOKS_NONE (a title with hooks
// of its own) calls them after every work-RAM store, in a fast run too.
TEST_F(ContractTest, NativeWorkRamStoresCallTheTitlesHooks) {
  g_fake->hook8 = g_fake->hook16 = 0;
  rh_write8(&g_cpu, 0x7E0100, 0x12);
  rh_write16(&g_cpu, 0x7E0102, 0x3456);
  CpuState r;
  rh_run_copy(&r, &g_cpu);
  RhRun k = {0, 0, UINT64_MAX, 0, RH_NO_NOTE};
  rh_run_write8(&g_cpu, &r, &k, 0x7E0104, 0x78);
  rh_run_write16(&g_cpu, &r, &k, 0x000106, 0x9ABC);
  EXPECT_EQ(g_ram[0x106], 0xBC);
  EXPECT_EQ(g_fake->hook8, 2u);
  EXPECT_EQ(g_fake->hook16, 2u);
}

TEST_F(ContractTest, IndexAndBranchPenalties) {
  struct Case {
    uint8_t flag_x;
    uint32_t base, indexed;
    uint64_t cycles;
  } cases[] = {
      {1, 0x7E10F0, 0x7E10FF, 0}, {1, 0x7E10F0, 0x7E1100, 1},
      {0, 0x7E10F0, 0x7E1100, 0},  // with 16-bit X the addition is static
      {1, 0x7EFFFF, 0x7F0000, 1},
  };
  for (const Case& k : cases) {
    g_cpu.cycles = 0;
    g_cpu.master = 0;
    g_cpu.flag_x = k.flag_x;
    rh_index_penalty(&g_cpu, k.base, k.indexed);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
    EXPECT_EQ(g_cpu.master, 6 * k.cycles);
  }
  g_cpu.cycles = g_cpu.master = 0;
  rh_branch_taken(&g_cpu);
  EXPECT_EQ(g_cpu.cycles, 1u);
  EXPECT_EQ(g_cpu.master, 6u);
}

TEST_F(ContractTest, NativeChargesMatchTheInterpretersRules) {
  // Static count plus the run-time helpers equals the interpreter's count for
  // every opcode, width, direct page, page crossing and branch outcome.
  for (int op = 0; op < 256; op++) {
    const OpcodeInfo* o = opcode_info((uint8_t)op);
    for (int m = 0; m <= 1; m++)
      for (int x = 0; x <= 1; x++)
        for (int dp = 0; dp <= 1; dp++)
          for (int cross = 0; cross <= 1; cross++)
            for (int taken = 0; taken <= 1; taken++) {
              g_cpu.cycles = 0;
              g_cpu.master = 0;
              g_cpu.flag_x = (uint8_t)x;
              g_cpu.d = dp ? 0x0001 : 0x0100;
              g_cpu.cycles += rh_cycles((uint8_t)op, m, x);
              if (o->penalties & OPC_PEN_DP) rh_dp_penalty(&g_cpu);
              if (o->penalties & OPC_PEN_INDEX)
                rh_index_penalty(&g_cpu, 0x7E1080, cross ? 0x7E1100 : 0x7E1081);
              if ((o->penalties & OPC_PEN_BRANCH) && taken) rh_branch_taken(&g_cpu);
              int uses_dp = (o->penalties & OPC_PEN_DP) ? dp : 0;
              int uses_cross = (o->penalties & OPC_PEN_INDEX) ? cross : 0;
              int uses_taken = (o->penalties & OPC_PEN_BRANCH) ? taken : 0;
              unsigned want = opcode_cycles((uint8_t)op, m, x, 0, uses_dp, uses_cross, uses_taken);
              ASSERT_EQ(g_cpu.cycles, want) << std::hex << op << " m" << m << " x" << x;
              ASSERT_EQ(g_cpu.master, 6u * (want - rh_cycles((uint8_t)op, m, x)));
            }
  }
}

TEST_F(ContractTest, BlockMoveRepeatsPerByte) {
  // MVN $7E,$7E moving 3 bytes from $7E:1000 to $7E:2000, one byte per run.
  for (int i = 0; i < 3; i++) g_ram[0x1000 + i] = (uint8_t)(0xA0 + i);
  g_cpu.flag_x = 0;
  g_cpu.x = 0x1000;
  g_cpu.y = 0x2000;
  g_cpu.a = 2;
  int runs = 0;
  do {
    rh_insn(&g_cpu, 0x8000, 3, 0x7E, rh_cycles(0x54, 1, 0), 2);
    runs++;
  } while (rh_block_move(&g_cpu, 0x7E, 0x7E, +1));
  EXPECT_EQ(runs, 3);
  EXPECT_EQ(g_cpu.a, 0xFFFF);
  EXPECT_EQ(g_cpu.x, 0x1003);
  EXPECT_EQ(g_cpu.y, 0x2003);
  EXPECT_EQ(g_cpu.db, 0x7E);
  for (int i = 0; i < 3; i++) EXPECT_EQ(g_ram[0x2000 + i], 0xA0 + i);
  // Per byte: 7 cycles; 3 fetches + read + write at 8 clocks, 2 internal.
  EXPECT_EQ(g_cpu.cycles, 21u);
  EXPECT_EQ(g_cpu.master, 3u * (5 * 8 + 12));
  EXPECT_FALSE(rh_block_move_unsafe(&g_cpu, 0x7E, 0x7E));
  g_cpu.y = 0x2100;
  EXPECT_TRUE(rh_block_move_unsafe(&g_cpu, 0x00, 0x7E));
}

TEST_F(ContractTest, PackUnpackKeepFlagsAndP) {
  for (int p = 0; p < 256; p++) {
    g_cpu.x = 0x1234;
    g_cpu.y = 0x5678;
    rh_unpack_p(&g_cpu, (uint8_t)p);
    EXPECT_EQ(rh_pack_p(&g_cpu), p);
    EXPECT_EQ(g_cpu.x, (p & 0x10) ? 0x34 : 0x1234);
    EXPECT_EQ(g_cpu.y, (p & 0x10) ? 0x78 : 0x5678);
  }
  rh_unpack_p(&g_cpu, 0);
  rh_set_nz8(&g_cpu, 0x80);
  EXPECT_EQ(g_cpu.p, rh_pack_p(&g_cpu));
  rh_set_nz16(&g_cpu, 0);
  EXPECT_EQ(g_cpu.p, rh_pack_p(&g_cpu));
  EXPECT_EQ(g_cpu.flag_z, 1);
  rh_set_c(&g_cpu, 1);
  rh_set_v(&g_cpu, 1);
  EXPECT_EQ(g_cpu.p, 0x43);
}

const RecompFn kAliasVariants[4] = {nullptr, nullptr, nullptr, bank_00_9000_M1X1};

TEST_F(ContractTest, AliasStubFallsBackAndAbortsOnLeakedSkip) {
  g_cpu.flag_m = 0;
  g_cpu.flag_x = 0;
  rh_alias(&g_cpu, "bank_00_9000", 0x009000, kAliasVariants);
  ASSERT_EQ(fake_count("interp_alias_fallback"), 1);
  EXPECT_EQ(g_fake->calls[0].target, 0x009000u);
  g_fake->interp_result = 3;
  EXPECT_DEATH(rh_alias(&g_cpu, "bank_00_9000", 0x009000, kAliasVariants),
               "\\[recomp\\] non-local-return SKIP_3 leaked past void alias bank_00_9000");
}

}  // namespace

// ---- a fast run: the same instructions on a copy of the registers ----

// $00:9100 (M1X1): LDA $10 ; STA $7E2000,X ; LDA $01A000 (ROM) ;
// STA $700000,X (SRAM) ; LDA $20 ; STA $7E2001,X ; RTS, written as the
// generator writes its fast form: the run of six on the copy, then the same
// six per instruction. The run charges 25 cycles and 152 clocks (8 a code
// byte) at its start; each point knows what is still ahead.
extern "C" int32_t bank_00_9100_M1X1(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_9100_M1X1", 0x9100);
  rh_quiet_begin(c, &f.q);
  if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x9100);
  if (RH_LIKELY(rh_run_begin(c, &f.q, 12 * 25 + 6 * 2 + 80))) {
    CpuState* const cpu_ = c;
    CpuState run_;
    rh_run_copy(&run_, c);
    RhRun k_ = rh_run_open(&run_, &f.q, 25, 152);
    {
      CpuState* const c = &run_;
      {
        rh_run_start(c, &k_, 25, 152);
        uint16_t ea = (uint16_t)(c->d + 0x10);
        if (rh_dp_unsafe(ea, 1)) RH_RUN_TIER_DOWN(cpu_, c, &f, k_, 0x9100);
        rh_run_charge(c, &k_, 0x10, 22, 136);
        rh_run_dp_penalty(c);
        uint8_t v = rh_run_read8(cpu_, c, &k_, ea);
        c->a = (uint16_t)((c->a & 0xFF00) | v);
        rh_set_nz8(c, v);
      }
      RH_RUN_BOUNDARY(c, k_, 136);
      {
        rh_run_start(c, &k_, 22, 136);
        uint32_t ea = (0x7E2000u + c->x) & 0xFFFFFFu;
        if (rh_io24(ea)) RH_RUN_TIER_DOWN(cpu_, c, &f, k_, 0x9102);
        rh_run_charge(c, &k_, 0x7E, 17, 104);
        rh_run_write8(cpu_, c, &k_, ea, (uint8_t)c->a);
      }
      RH_RUN_BOUNDARY(c, k_, 104);
      {
        rh_run_start(c, &k_, 17, 104);
        rh_run_charge(c, &k_, 0x01, 12, 72);
        uint8_t v = rh_run_read8(cpu_, c, &k_, 0x01A000);
        c->a = (uint16_t)((c->a & 0xFF00) | v);
        rh_set_nz8(c, v);
      }
      RH_RUN_BOUNDARY(c, k_, 72);
      {
        rh_run_start(c, &k_, 12, 72);
        uint32_t ea = (0x700000u + c->x) & 0xFFFFFFu;
        if (rh_io24(ea)) RH_RUN_TIER_DOWN(cpu_, c, &f, k_, 0x910A);
        rh_run_charge(c, &k_, 0x70, 7, 40);
        rh_run_write8(cpu_, c, &k_, ea, (uint8_t)c->a);
      }
      RH_RUN_BOUNDARY(c, k_, 40);
      {
        rh_run_start(c, &k_, 7, 40);
        uint16_t ea = (uint16_t)(c->d + 0x20);
        if (rh_dp_unsafe(ea, 1)) RH_RUN_TIER_DOWN(cpu_, c, &f, k_, 0x910E);
        rh_run_charge(c, &k_, 0x20, 4, 24);
        rh_run_dp_penalty(c);
        uint8_t v = rh_run_read8(cpu_, c, &k_, ea);
        c->a = (uint16_t)((c->a & 0xFF00) | v);
        rh_set_nz8(c, v);
      }
      RH_RUN_BOUNDARY(c, k_, 24);
      {
        rh_run_start(c, &k_, 4, 24);
        uint32_t ea = (uint32_t)c->db << 16 | 0x2001;
        if (rh_io24(ea)) RH_RUN_TIER_DOWN(cpu_, c, &f, k_, 0x9110);
        rh_run_charge(c, &k_, 0x20, 0, 0);
        rh_run_write8(cpu_, c, &k_, ea, (uint8_t)c->a);
      }
      RH_RUN_END(cpu_, c, &f, k_);
      goto L_9113;
    }
  }
  {
    rh_quiet_start(c, &f.q);  // the run's first boundary is behind
    uint16_t ea = (uint16_t)(c->d + 0x10);
    if (rh_dp_unsafe(ea, 1)) RH_TIER_DOWN(c, &f, 0x9100);
    rh_charge(c, &f.q, 0x9100, 2, 0x10, 3, 0);
    rh_dp_penalty(c);
    uint8_t v = rh_read8(c, ea);
    c->a = (uint16_t)((c->a & 0xFF00) | v);
    rh_set_nz8(c, v);
  }
  {
    if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x9102);
    rh_quiet_start(c, &f.q);
    uint32_t ea = (0x7E2000u + c->x) & 0xFFFFFFu;
    if (rh_io24(ea)) RH_TIER_DOWN(c, &f, 0x9102);
    rh_charge(c, &f.q, 0x9102, 4, 0x7E, 5, 0);
    rh_write8(c, ea, (uint8_t)c->a);
  }
  {
    if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x9106);
    rh_quiet_start(c, &f.q);
    rh_charge(c, &f.q, 0x9106, 4, 0x01, 5, 0);
    uint8_t v = rh_read8(c, 0x01A000);
    c->a = (uint16_t)((c->a & 0xFF00) | v);
    rh_set_nz8(c, v);
  }
  {
    if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x910A);
    rh_quiet_start(c, &f.q);
    uint32_t ea = (0x700000u + c->x) & 0xFFFFFFu;
    if (rh_io24(ea)) RH_TIER_DOWN(c, &f, 0x910A);
    rh_charge(c, &f.q, 0x910A, 4, 0x70, 5, 0);
    rh_write8(c, ea, (uint8_t)c->a);
  }
  {
    if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x910E);
    rh_quiet_start(c, &f.q);
    uint16_t ea = (uint16_t)(c->d + 0x20);
    if (rh_dp_unsafe(ea, 1)) RH_TIER_DOWN(c, &f, 0x910E);
    rh_charge(c, &f.q, 0x910E, 2, 0x20, 3, 0);
    rh_dp_penalty(c);
    uint8_t v = rh_read8(c, ea);
    c->a = (uint16_t)((c->a & 0xFF00) | v);
    rh_set_nz8(c, v);
  }
  {
    if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x9110);
    rh_quiet_start(c, &f.q);
    uint32_t ea = (uint32_t)c->db << 16 | 0x2001;
    if (rh_io24(ea)) RH_TIER_DOWN(c, &f, 0x9110);
    rh_charge(c, &f.q, 0x9110, 3, 0x20, 4, 0);
    rh_write8(c, ea, (uint8_t)c->a);
  }
L_9113:
  if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x9113);
  rh_quiet_start(c, &f.q);
  if (rh_stack_unsafe(c)) RH_TIER_DOWN(c, &f, 0x9113);
  rh_charge(c, &f.q, 0x9113, 1, 0x60, 6, 3);
  RH_RTS(c, &f, 0x9113);
}

struct RunOutcome {
  CpuState cpu;
  uint64_t acc, last;
  uint32_t access;
  uint8_t ram2000, ram2001, sram;
  std::vector<BridgeCall> calls;
  long deadline_calls;
};

// Calls fn by JSR at master clock 100000 with the refresh slot `before`
// clocks ahead (the default refresh mode) and the quiet horizon at
// `horizon` (0: none, every boundary in full), no idle hook.
void call_quietly(RecompFn fn, uint64_t before, uint64_t horizon) {
  g_cpu.master = 100000;
  dram_refresh_catch_up();  // the default mode
  dram_refresh_state_set(1364 - before, g_cpu.master);
  g_fake->quiet_horizon = horizon;
  g_fake->record_insns = false;
  g_exec_hot.insn_hook_on = 0;
  call_by_jsr(fn, 0x01FF);
  g_fake->quiet_horizon = 0;
  g_exec_hot.insn_hook_on = 1;
}

// Calls $9100 by JSR with the refresh slot `before` clocks ahead and D, DB
// as given; fast: the quiet horizon open (the run takes the copy), else
// every boundary in full.
RunOutcome run_9100(bool fast, uint64_t before, uint16_t d, uint8_t db) {
  fake_reset(EXEC_CART_LOROM, 0x80000, 0x2000);
  bus_set_sram(g_fake->cart.sram.data(), 0x2000);
  g_cpu.flag_e = 0;
  g_cpu.d = d;
  g_cpu.db = db;
  g_cpu.x = 0x05;
  g_ram[(uint16_t)(d + 0x10)] = 0x11;
  g_ram[(uint16_t)(d + 0x20)] = 0x22;
  call_quietly(bank_00_9100_M1X1, before, fast ? UINT64_MAX : 0);
  RunOutcome o{g_cpu, 0, 0, g_fake->cart.access_address, g_ram[0x2005], g_ram[0x2001],
               g_fake->cart.sram[5], g_fake->calls, g_fake->deadline_calls};
  dram_refresh_state_get(&o.acc, &o.last);
  return o;
}

TEST_F(ContractTest, AFastRunEndsAsThePerInstructionPath) {
  // Refresh slots before the run, inside it at every boundary, after it;
  // the direct page with and without its penalty; DB $7E (the last store
  // in work RAM) and $00 (the last store is a register: the run tiers down
  // there).
  for (uint64_t before : {1u, 20u, 50u, 100u, 130u, 160u, 200u, 1363u})
    for (uint16_t d : {0x0000, 0x0101})
      for (uint8_t db : {0x7E, 0x00}) {
        SCOPED_TRACE(testing::Message() << "slot in " << before << " d " << d << " db " << (int)db);
        RunOutcome slow = run_9100(false, before, d, db);
        RunOutcome fast = run_9100(true, before, d, db);
        EXPECT_EQ(0, memcmp(&slow.cpu, &fast.cpu, offsetof(CpuState, wram)));
        EXPECT_EQ(slow.cpu.cycles, fast.cpu.cycles);
        EXPECT_EQ(slow.cpu.master, fast.cpu.master);
        EXPECT_EQ(slow.cpu.insn_master, fast.cpu.insn_master);
        EXPECT_EQ(slow.acc, fast.acc);
        EXPECT_EQ(slow.last, fast.last);
        EXPECT_EQ(slow.access, fast.access);
        EXPECT_EQ(slow.ram2000, fast.ram2000);
        EXPECT_EQ(slow.ram2001, fast.ram2001);
        EXPECT_EQ(slow.sram, fast.sram);
        ASSERT_EQ(slow.calls.size(), fast.calls.size());
        for (size_t i = 0; i < slow.calls.size(); i++) {
          EXPECT_EQ(slow.calls[i].name, fast.calls[i].name);
          EXPECT_EQ(slow.calls[i].target, fast.calls[i].target);
        }
        // The copy asked no boundary (the return's asks when the slot is
        // reached there); the per-instruction path asked each.
        EXPECT_LE(fast.deadline_calls, 2) << "only the prologue and the return ask";
        EXPECT_GT(slow.deadline_calls, 6);
        // The stores happened: ROM byte $01:A000 to SRAM, the direct-page
        // byte to $2001 (or a tier-down there with DB $00).
        EXPECT_EQ(fast.sram, (uint8_t)((0x8000 + 0x2000) ^ 0x5A));
        if (db == 0x7E) EXPECT_EQ(fast.ram2001, 0x22);
        else EXPECT_EQ(fast.calls.back().name, "tier_down");
      }
}

// ---- a loop on the copy: a way out to a run's start goes on there ----

// $00:9200 (M1X1): @l: LDA $10 ; INC A ; STA $10 ; DEX ; BNE @l ; TXA ;
// STA $11 ; RTS, written as the generator writes its fast form. The branch
// back, with the run's last two instructions still charged ahead, enters
// the run again on the copy (rh_run_chain) while the live path would skip
// the boundary there and start the run.
extern "C" int32_t bank_00_9200_M1X1(CpuState* c) {
  RhFrame f;
  RH_PROLOGUE(c, &f, "bank_00_9200_M1X1", 0x9200);
  rh_quiet_begin(c, &f.q);
  CpuState run_;
  RhRun k_;
L_9200_M1X1:
  if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x9200);  // LDA DP $10
  if (RH_LIKELY(rh_run_begin(c, &f.q, 308))) {
    rh_run_copy(&run_, c);
    k_ = rh_run_open(&run_, &f.q, 17, 106);
R_9200_M1X1:
    {
      CpuState* const cpu_ = c;
      CpuState* const c = &run_;
      {
        rh_run_start(c, &k_, 17, 106);
        uint16_t ea = (uint16_t)(c->d + 0x10);
        if (rh_dp_unsafe(ea, 1)) RH_RUN_TIER_DOWN(cpu_, c, &f, k_, 0x9200);
        rh_run_charge(c, &k_, 0x10, 14, 90);
        rh_run_dp_penalty(c);
        uint8_t v = rh_run_read8(cpu_, c, &k_, ea);
        c->a = (uint16_t)((c->a & 0xFF00) | v);
        rh_set_nz8(c, v);
      }
      RH_RUN_BOUNDARY(c, k_, 90);  // INC ACC 
      {
        rh_run_start(c, &k_, 14, 90);
        rh_run_charge(c, &k_, 0x1A, 12, 76);
        c->a = (uint16_t)((c->a & 0xFF00) | (uint8_t)(c->a + 1));
        rh_set_nz8(c, (uint8_t)c->a);
      }
      RH_RUN_BOUNDARY(c, k_, 76);  // STA DP $10
      {
        rh_run_start(c, &k_, 12, 76);
        uint16_t ea = (uint16_t)(c->d + 0x10);
        if (rh_dp_unsafe(ea, 1)) RH_RUN_TIER_DOWN(cpu_, c, &f, k_, 0x9203);
        rh_run_charge(c, &k_, 0x10, 9, 60);
        rh_run_dp_penalty(c);
        rh_run_write8(cpu_, c, &k_, ea, (uint8_t)(c->a));
      }
      RH_RUN_BOUNDARY(c, k_, 60);  // DEX IMP 
      {
        rh_run_start(c, &k_, 9, 60);
        rh_run_charge(c, &k_, 0xCA, 7, 46);
        c->x = (uint8_t)(c->x - 1);
        rh_set_nz8(c, (uint8_t)c->x);
      }
      RH_RUN_BOUNDARY(c, k_, 46);  // BNE REL8 $F8
      {
        rh_run_start(c, &k_, 7, 46);
        rh_run_charge(c, &k_, 0xF8, 5, 30);
        if (!c->flag_z) { rh_run_penalty(c); { if (rh_run_chain(c, &f.q, &k_, 308, 17, 106)) goto R_9200_M1X1; RH_RUN_END(cpu_, c, &f, k_); goto L_9200_M1X1; } }
      }
      RH_RUN_BOUNDARY(c, k_, 30);  // TXA IMP 
      {
        rh_run_start(c, &k_, 5, 30);
        rh_run_charge(c, &k_, 0x8A, 3, 16);
        c->a = (uint16_t)((c->a & 0xFF00) | (uint8_t)c->x);
        rh_set_nz8(c, (uint8_t)c->x);
      }
      RH_RUN_BOUNDARY(c, k_, 16);  // STA DP $11
      {
        rh_run_start(c, &k_, 3, 16);
        uint16_t ea = (uint16_t)(c->d + 0x11);
        if (rh_dp_unsafe(ea, 1)) RH_RUN_TIER_DOWN(cpu_, c, &f, k_, 0x9209);
        rh_run_charge(c, &k_, 0x11, 0, 0);
        rh_run_dp_penalty(c);
        rh_run_write8(cpu_, c, &k_, ea, (uint8_t)(c->a));
      }
      RH_RUN_END(cpu_, c, &f, k_);
      goto L_920B_M1X1;
    }
  }
  {
    rh_quiet_start(c, &f.q);
    uint16_t ea = (uint16_t)(c->d + 0x10);
    if (rh_dp_unsafe(ea, 1)) RH_TIER_DOWN(c, &f, 0x9200);
    rh_charge(c, &f.q, 0x9200, 2, 0x10, 3, 0);
    rh_dp_penalty(c);
    uint8_t v = rh_read8(c, ea);
    c->a = (uint16_t)((c->a & 0xFF00) | v);
    rh_set_nz8(c, v);
  }
  if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x9202);  // INC ACC 
  {
    rh_quiet_start(c, &f.q);
    rh_charge(c, &f.q, 0x9202, 1, 0x1A, 2, 1);
    c->a = (uint16_t)((c->a & 0xFF00) | (uint8_t)(c->a + 1));
    rh_set_nz8(c, (uint8_t)c->a);
  }
  if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x9203);  // STA DP $10
  {
    rh_quiet_start(c, &f.q);
    uint16_t ea = (uint16_t)(c->d + 0x10);
    if (rh_dp_unsafe(ea, 1)) RH_TIER_DOWN(c, &f, 0x9203);
    rh_charge(c, &f.q, 0x9203, 2, 0x10, 3, 0);
    rh_dp_penalty(c);
    rh_write8(c, ea, (uint8_t)(c->a));
  }
  if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x9205);  // DEX IMP 
  {
    rh_quiet_start(c, &f.q);
    rh_charge(c, &f.q, 0x9205, 1, 0xCA, 2, 1);
    c->x = (uint8_t)(c->x - 1);
    rh_set_nz8(c, (uint8_t)c->x);
  }
  if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x9206);  // BNE REL8 $F8
  {
    rh_quiet_start(c, &f.q);
    rh_charge(c, &f.q, 0x9206, 2, 0xF8, 2, 0);
    if (!c->flag_z) { rh_branch_taken(c); goto L_9200_M1X1; }
  }
  if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x9208);  // TXA IMP 
  {
    rh_quiet_start(c, &f.q);
    rh_charge(c, &f.q, 0x9208, 1, 0x8A, 2, 1);
    c->a = (uint16_t)((c->a & 0xFF00) | (uint8_t)c->x);
    rh_set_nz8(c, (uint8_t)c->x);
  }
  if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x9209);  // STA DP $11
  {
    rh_quiet_start(c, &f.q);
    uint16_t ea = (uint16_t)(c->d + 0x11);
    if (rh_dp_unsafe(ea, 1)) RH_TIER_DOWN(c, &f, 0x9209);
    rh_charge(c, &f.q, 0x9209, 2, 0x11, 3, 0);
    rh_dp_penalty(c);
    rh_write8(c, ea, (uint8_t)(c->a));
  }
L_920B_M1X1:
  if (rh_quiet_due(c, &f.q)) RH_BOUNDARY(c, 0x920B);  // RTS IMP 
  {
    rh_quiet_start(c, &f.q);
    if (rh_stack_unsafe(c)) RH_TIER_DOWN(c, &f, 0x920B);
    rh_charge(c, &f.q, 0x920B, 1, 0x60, 6, 3);
    RH_RTS(c, &f, 0x920B);
  }
}

struct LoopOutcome {
  CpuState cpu;
  uint64_t acc, last;
  uint32_t access;
  uint8_t counter, x_stored;
  long deadline_calls;
};

// Calls $9200 with X passes, the refresh slot `before` clocks ahead and the
// quiet horizon `horizon` clocks ahead (0: none, every boundary in full).
LoopOutcome run_9200(uint64_t horizon, uint64_t before, uint8_t x) {
  fake_reset(EXEC_CART_LOROM, 0x80000, 0x2000);
  g_cpu.flag_e = 0;
  g_cpu.x = x;
  g_ram[0x10] = 0x40;
  g_ram[0x11] = 0xEE;
  call_quietly(bank_00_9200_M1X1, before, horizon ? 100000 + horizon : 0);
  LoopOutcome o{g_cpu, 0, 0, g_fake->cart.access_address, g_ram[0x10], g_ram[0x11], g_fake->deadline_calls};
  dram_refresh_state_get(&o.acc, &o.last);
  return o;
}

TEST_F(ContractTest, ALoopOnTheCopyEndsAsThePerInstructionPath) {
  // Refresh slots before, inside and after the passes; horizons that end
  // the loop on the copy in its first pass, part-way and never.
  for (uint8_t x : {1, 2, 7, 40})
    for (uint64_t before : {1u, 16u, 30u, 46u, 60u, 76u, 77u, 150u, 500u, 1363u})
      for (uint64_t horizon : {200u, 700u, 2000u, 1000000u}) {
        SCOPED_TRACE(testing::Message() << "x " << (int)x << " slot in " << before << " horizon " << horizon);
        const LoopOutcome slow = run_9200(0, before, x);
        const LoopOutcome fast = run_9200(horizon, before, x);
        EXPECT_EQ(0, memcmp(&slow.cpu, &fast.cpu, offsetof(CpuState, wram)));
        EXPECT_EQ(slow.cpu.master, fast.cpu.master);
        EXPECT_EQ(slow.cpu.cycles, fast.cpu.cycles);
        EXPECT_EQ(slow.acc, fast.acc);
        EXPECT_EQ(slow.last, fast.last);
        EXPECT_EQ(slow.access, fast.access);
        EXPECT_EQ(fast.counter, (uint8_t)(0x40 + x));
        EXPECT_EQ(fast.x_stored, 0);
        // With no horizon in reach only the prologue, the return and a
        // boundary at each refresh slot reached ask.
        if (horizon == 1000000u) {
          EXPECT_LE(fast.deadline_calls, (long)(3 + (fast.cpu.master - 100000) / 1364));
          EXPECT_LT(fast.deadline_calls, slow.deadline_calls);
        }
      }
}

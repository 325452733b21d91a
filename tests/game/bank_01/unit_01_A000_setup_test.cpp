// The field set-up sequences, the batch copy and the record build of
// $01:A3F0-$A807 on the execution core's fake machine (a hand-over returns at
// once, as if the interpreter had finished the routine; an interpreted call
// only pulls its return address): where the bank-$7F clear hands over and
// what it leaves there, which variants the sequences call after it, the
// batch copy's calls of the copy step, and the record build's tail transfer.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;

void enter(uint8_t p = kM1X0, uint8_t db = 0x7E) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
  g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
}

bool entered(const std::string& name) {
  return std::any_of(g_marks.begin(), g_marks.end(), [&](const Mark& m) { return m.func == name; });
}

std::vector<uint32_t> interp_targets() {
  std::vector<uint32_t> t;
  for (auto& c : calls_of("interp_call")) t.push_back(c.target);
  return t;
}

// The interpreter's end of the copy step $A901 after its block move at
// $A913: the caller's DB, P and Y back from the stack (D stays $192B).
void copy_step_returns(CpuState* c) {
  if (calls_of("tier_down").back().site != 0xA913) return;
  const uint16_t s = c->s;
  c->y = (uint16_t)(g_ram[(uint16_t)(s + 5)] | g_ram[(uint16_t)(s + 6)] << 8);
  rh_unpack_p(c, g_ram[(uint16_t)(s + 4)]);
  c->db = g_ram[(uint16_t)(s + 7)];
}

// Records that every pass steps over, an empty object list.
void quiet_world() {
  for (int n = 0; n < 23; n++) g_ram[0x1A72 + 26 * n] = 0xFF;
  set_ram_word(0x19B5, 0x0000);
  rom(0x07B013 + 8) = 0xFF;
  set_ram_word(0x19B9, 0x0000);
  g_ram[0x1A71] = 0x55;
}

TEST(Unit01_A000Setup, EveryEntryHandsOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint16_t entry;
    uint8_t p;
  } fns[] = {{bank_01_A227_M1X0, 0xA227, kM1X0}, {bank_01_A2A6_M1X0, 0xA2A6, kM1X0},
             {bank_01_A34B_M1X0, 0xA34B, kM1X0}, {bank_01_A3F0_M1X0, 0xA3F0, kM1X0},
             {bank_01_A404_M1X0, 0xA404, kM1X0}, {bank_01_A423_M1X0, 0xA423, kM1X0},
             {bank_01_A5AA_M1X0, 0xA5AA, kM1X0}, {bank_01_A692_M1X0, 0xA692, kM1X0},
             {bank_01_A692_M0X0, 0xA692, kM0X0}, {bank_01_A6F2_M1X0, 0xA6F2, kM1X0},
             {bank_01_A6FC_M1X0, 0xA6FC, kM1X0}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      g_cpu.pb = 0x01;
      g_cpu.db = 0x7E;
      rh_unpack_p(&g_cpu, f.p);
      quiet_world();
      set_ram_word(0x19B9, 0x8000);
      g_ram[0x19DF] = 0xFF;
      g_ram[0x19E1] = 0xFF;
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
      g_fake->on_tier_down = copy_step_returns;
    });
}

// The clear writes its zero word, then hands over at the block move with
// the move's registers and the caller's D and DB on the stack.
TEST(Unit01_A000Setup, TheBank7FClearHandsOverAtItsBlockMove) {
  enter(kM1X0 | 0x01, 0x7E);
  g_cpu.d = 0x0123;
  g_ram[0x10000] = 0x55;
  g_ram[0x10001] = 0x55;
  CpuState at{};
  uint8_t stack[5] = {};
  g_fake->on_tier_down = [&](CpuState* c) {
    at = *c;
    for (int i = 0; i < 5; i++) stack[i] = g_ram[(uint16_t)(c->s + 1 + i)];
  };
  EXPECT_EQ(call_jsr(bank_01_A423_M1X0), 0);
  EXPECT_EQ(tier_pc(), 0xA43B);
  EXPECT_EQ(calls_of("tier_down")[0].target, 0x01A43Bu);
  EXPECT_EQ(g_ram[0x10000], 0x00);
  EXPECT_EQ(g_ram[0x10001], 0x00);
  EXPECT_EQ(at.a, 0x3DFF);
  EXPECT_EQ(at.x, 0x0000);
  EXPECT_EQ(at.y, 0x0001);
  EXPECT_EQ(at.d, 0x192B);
  EXPECT_EQ(at.flag_m, 0);
  EXPECT_EQ(at.flag_x, 0);
  EXPECT_EQ(at.s, 0x01F0 - 2 - 3);
  // DB, then the caller's D, then the return address $8002 - 1.
  EXPECT_EQ(stack[0], 0x7E);
  EXPECT_EQ(stack[1], 0x23);
  EXPECT_EQ(stack[2], 0x01);
  EXPECT_EQ(stack[3], 0x02);
  EXPECT_EQ(stack[4], 0x80);
}

TEST(Unit01_A000Setup, TheSequencesDoNothingWhileBit15IsSet) {
  for (RecompFn fn : {bank_01_A3F0_M1X0, bank_01_A404_M1X0}) {
    enter(kM1X0 | 0x41, 0x7E);
    quiet_world();
    set_ram_word(0x19B9, 0x8001);
    EXPECT_EQ(call_jsr(fn), 0);
    EXPECT_TRUE(calls_of("tier_down").empty());
    EXPECT_TRUE(calls_of("interp_call").empty());
    EXPECT_EQ(g_cpu.a, 0x8001);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_ram[0x1A71], 0x55);
  }
}

// The clear comes back with 16-bit registers: the passes after it run their
// M0X0 functions; the list load comes back with M = 1, so the display pass
// runs its M1X0 function.
TEST(Unit01_A000Setup, TheCallsAfterTheClearRunTheVariantsOfItsWidths) {
  enter(kM1X0 | 0x01, 0x7E);
  quiet_world();
  EXPECT_EQ(call_jsr(bank_01_A3F0_M1X0), 0);
  EXPECT_TRUE(entered("bank_01_A423_M1X0"));
  EXPECT_TRUE(entered("bank_01_A9EE_M0X0"));
  EXPECT_TRUE(interp_targets().empty());
  EXPECT_EQ(g_cpu.p, kM1X0 | 0x01);
  EXPECT_EQ(g_cpu.s, 0x01F0);

  enter(kM1X0 | 0x01, 0x7E);
  quiet_world();
  EXPECT_EQ(call_jsr(bank_01_A404_M1X0), 0);
  for (const char* f : {"bank_01_A423_M1X0", "bank_01_A692_M0X0", "bank_01_A947_M1X0", "bank_01_A9EE_M1X0"})
    EXPECT_TRUE(entered(f)) << f;
  EXPECT_FALSE(entered("bank_01_A692_M1X0"));
  EXPECT_TRUE(interp_targets().empty());
  EXPECT_EQ(g_ram[0x1A71], 0x00);
  EXPECT_EQ(g_cpu.p, kM1X0 | 0x01);
  EXPECT_EQ(g_cpu.db, 0x7E);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// A list load that comes back with M = 0 (here: its list read handed over
// and the interpreter left 16-bit registers) sends $A947 to the interpreter.
TEST(Unit01_A000Setup, ADisplayPassEnteredWithMClearRunsInTheInterpreter) {
  enter(kM1X0, 0x7E);
  quiet_world();
  set_ram_word(0x19B5, 0x7000);  // list byte 8 at $08:201B
  g_fake->on_tier_down = [](CpuState* c) {
    if (calls_of("tier_down").back().site != 0xA43B) {
      c->a = 0x00FF;
      rh_unpack_p(c, 0x00);
    }
  };
  EXPECT_EQ(call_jsr(bank_01_A404_M1X0), 0);
  EXPECT_TRUE(entered("bank_01_A692_M0X0"));
  EXPECT_EQ(interp_targets(), (std::vector<uint32_t>{0x01A947}));
  EXPECT_EQ(calls_of("interp_call")[0].site, 0xA415u);
  EXPECT_FALSE(entered("bank_01_A947_M1X0"));
  EXPECT_TRUE(entered("bank_01_A9EE_M0X0"));
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// A yield inside a callee unwinds the sequence without its pulls.
TEST(Unit01_A000Setup, AYieldInsideACalleeLeavesPAndDbUnrestored) {
  // The deadline call of the first boundary inside $A9EE.
  enter(kM1X0 | 0x01, 0x7E);
  quiet_world();
  static long first = -1;
  first = -1;
  cpu_insn_callback = [](CpuState*) {
    if (first < 0 && std::string(recomp_current_func) == "bank_01_A9EE_M0X0") first = g_fake->deadline_calls;
  };
  EXPECT_EQ(call_jsr(bank_01_A3F0_M1X0), 0);
  ASSERT_GT(first, 0);

  enter(kM1X0 | 0x01, 0x7E);
  quiet_world();
  g_fake->on_tier_down = [](CpuState* c) { c->db = 0x7F; };
  g_fake->deadline_at = first + 1;
  EXPECT_EQ(call_jsr(bank_01_A3F0_M1X0), RECOMP_YIELD - 1);  // one frame unwound
  EXPECT_GE(yield_pc(), 0x01A9EE);
  EXPECT_EQ(g_cpu.db, 0x7F);
  EXPECT_LT(g_cpu.s, 0x01F0 - 4);
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// The first copy step runs with 16-bit registers whatever the caller's M;
// a non-zero result ends the loop at once with the words of that call.
TEST(Unit01_A000Setup, TheBatchCopyCallsTheCopyStep) {
  enter(kM1X0, 0x7E);
  g_fake->on_tier_down = copy_step_returns;
  EXPECT_EQ(call_jsr(bank_01_A5AA_M1X0), 0);
  EXPECT_TRUE(entered("bank_01_A901_M0X0"));
  EXPECT_FALSE(entered("bank_01_A901_M1X0"));
  auto t = calls_of("tier_down");
  ASSERT_EQ(t.size(), 128u);
  for (auto& c : t) EXPECT_EQ(c.site, 0xA913u);
  EXPECT_EQ(ram_word(0x192D), 0xCA20);
  EXPECT_EQ(ram_word(0x192F), 0x2E00);

  enter(kM1X0, 0x7E);
  g_fake->on_tier_down = copy_step_returns;
  g_fake->tier_down_result = 3;
  EXPECT_EQ(call_jsr(bank_01_A5AA_M1X0), 2);
  EXPECT_EQ(calls_of("tier_down").size(), 1u);
  EXPECT_EQ(ram_word(0x192D), 0xBE20);
  EXPECT_EQ(ram_word(0x192F), 0x1E00);
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// The placement test's carry decides; the transfer into $A6FC is made to
// its M1X0 function also when the live flags are others.
TEST(Unit01_A000Setup, TheRecordBuildTailTransfersIntoTheFill) {
  enter(kM0X0, 0x7E);  // the test then runs in the interpreter
  g_fake->on_interp_call = [](CpuState* c) {
    c->s = (uint16_t)(c->s + g_fake->calls.back().extra);
    c->flag_c = 0;
  };
  g_cpu.d = 0x1A72;
  EXPECT_EQ(call_jsr(bank_01_A6F2_M1X0), 0);
  ASSERT_FALSE(interp_targets().empty());
  EXPECT_EQ(interp_targets()[0], 0x01B078u);
  EXPECT_TRUE(entered("bank_01_A6FC_M1X0"));
  EXPECT_EQ(g_cpu.flag_c, 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(recomp_stack_depth(), 0);

  enter(kM0X0, 0x7E);
  g_fake->on_interp_call = [](CpuState* c) {
    c->s = (uint16_t)(c->s + g_fake->calls.back().extra);
    c->flag_c = 1;
  };
  g_ram[0x1948] = 0x77;
  g_ram[0x1935] = 0x10;
  EXPECT_EQ(call_jsr(bank_01_A6F2_M1X0), 0);
  EXPECT_FALSE(entered("bank_01_A6FC_M1X0"));
  EXPECT_EQ(g_cpu.flag_c, 1);
  EXPECT_EQ(g_ram[0x1948], 0x00);
  EXPECT_EQ(g_ram[0x1935], 0x10);
}

}  // namespace

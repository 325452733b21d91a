// The routines of $01:F101-$F3CA as generated: their dispatch rows, the
// names their functions register, their void aliases, and the unit's REP
// and SEP through a routine of its own.
#include <cstdio>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

struct Row {
  uint32_t address;
  RecompFn fn;
  RecompAliasFn alias;
};
const Row kRows[] = {
    {0x01F101, bank_01_F101_M1X0, bank_01_F101}, {0x01F1F3, bank_01_F1F3_M1X0, bank_01_F1F3},
    {0x01F212, bank_01_F212_M1X0, bank_01_F212}, {0x01F21F, bank_01_F21F_M1X0, bank_01_F21F},
    {0x01F22F, bank_01_F22F_M1X0, bank_01_F22F}, {0x01F232, bank_01_F232_M1X0, bank_01_F232},
    {0x01F298, bank_01_F298_M1X0, bank_01_F298}, {0x01F2CB, bank_01_F2CB_M1X0, bank_01_F2CB},
    {0x01F326, bank_01_F326_M1X0, bank_01_F326}, {0x01F36A, bank_01_F36A_M1X0, bank_01_F36A},
    {0x01F3B7, bank_01_F3B7_M1X0, bank_01_F3B7},
};

void enter_state(int v) { rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4)); }

// Each row holds its one M1X0 function, which registers its own name and
// yields at its entry when the deadline is already due.
TEST(Unit01_F000Structure, RowsHoldTheirOneFunction) {
  for (const Row& want : kRows) {
    SCOPED_TRACE(testing::Message() << std::hex << want.address);
    const DispatchEntry* r = dispatch_row(want.address);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->address, want.address);
    for (int v = 0; v < 4; v++) EXPECT_EQ(r->variants[v], v == 2 ? want.fn : nullptr) << "state " << v;
    EXPECT_EQ(r->flags, 0);

    reset_machine();
    g_cpu.pb = 0x01;
    enter_state(2);
    g_fake->deadline_at = 1;
    EXPECT_EQ(want.fn(&g_cpu), RECOMP_YIELD);
    char name[32];
    std::snprintf(name, sizeof name, "bank_01_%04X_M1X0", want.address & 0xFFFF);
    ASSERT_EQ(g_marks.size(), 1u);
    EXPECT_EQ(g_marks[0].func, name);
    EXPECT_EQ(yield_pc(), (long)want.address);
    EXPECT_EQ(recomp_stack_depth(), 0) << "the frame is popped before the yield";
  }
}

// The alias runs the variant in M1X0 (as a JSR from $00:8000 enters it) and
// the interpreter in every other state.
TEST(Unit01_F000Structure, AliasesChooseByState) {
  for (const Row& r : kRows)
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << r.address << " state " << v);
      reset_machine();
      g_cpu.pb = 0x01;
      enter_state(v);
      EXPECT_EQ(call_jsr(r.alias), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (v == 2) {
        EXPECT_TRUE(fb.empty());
        ASSERT_FALSE(g_fake->insn_pcs.empty());
        EXPECT_EQ(g_fake->insn_pcs[0], (uint16_t)r.address);
        continue;
      }
      ASSERT_EQ(fb.size(), 1u);
      EXPECT_EQ(fb[0].target, r.address);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
}

// $F36A's REP at $F391 and SEP at $F39C go through the unit's P helpers:
// A's high byte and every other flag survive both, as the interpreter keeps
// them. The list's first entry matches at once.
TEST(Unit01_F000Structure, RepAndSepKeepTheHiddenAccumulatorAndTheFlags) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = 0x01;
  rh_unpack_p(&g_cpu, 0x20 | 0x08 | 0x04 | 0x40);  // M1X0 with D, I and V set
  g_cpu.a = 0x3C80;                                 // kind 0; B = $3C
  g_cpu.y = 0x0403;
  g_ram[0x0E91] = 0x02;
  rom_word(0x05F924, 0x0110);
  rom_word(0x05FB08, 0x0403);
  rom(0x05FB0A) = 0x77;
  EXPECT_EQ(call_jsr(bank_01_F36A_M1X0), 0);
  EXPECT_EQ(g_ram[0x19EE], 0x77);
  EXPECT_EQ(g_ram[0x19EF], 0x00);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.flag_d, 1);
  EXPECT_EQ(g_cpu.flag_i, 1);
  EXPECT_EQ(g_cpu.flag_v, 1);
  // After the REP the 16-bit A was the list offset; the SEP kept its high
  // byte and the parameter load replaced only the low one.
  EXPECT_EQ(g_cpu.a, 0x0177);
  EXPECT_EQ(g_cpu.x, 0x0110);
  EXPECT_EQ(g_cpu.db, 0x01);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

}  // namespace

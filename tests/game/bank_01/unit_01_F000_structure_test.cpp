// The unit $01:F000-$F7FF as generated: its 21 dispatch rows, the names
// their functions register, their void aliases (and the abort when a result
// leaks past one), and the unit's REP and SEP through a routine of its own.
#include <cstdio>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// v: the state (M * 2 + X) of the entry's one function.
struct Row {
  uint32_t address;
  RecompFn fn;
  RecompAliasFn alias;
  int v = 2;
};
const Row kRows[] = {
    {0x01F0F6, bank_01_F0F6_M1X0, bank_01_F0F6}, {0x01F101, bank_01_F101_M1X0, bank_01_F101},
    {0x01F109, bank_01_F109_M1X0, bank_01_F109}, {0x01F114, bank_01_F114_M1X0, bank_01_F114},
    {0x01F11C, bank_01_F11C_M1X0, bank_01_F11C}, {0x01F124, bank_01_F124_M1X0, bank_01_F124},
    {0x01F135, bank_01_F135_M1X0, bank_01_F135}, {0x01F191, bank_01_F191_M1X0, bank_01_F191},
    {0x01F19D, bank_01_F19D_M1X0, bank_01_F19D}, {0x01F1F3, bank_01_F1F3_M1X0, bank_01_F1F3},
    {0x01F212, bank_01_F212_M1X0, bank_01_F212}, {0x01F21F, bank_01_F21F_M1X0, bank_01_F21F},
    {0x01F22F, bank_01_F22F_M1X0, bank_01_F22F}, {0x01F232, bank_01_F232_M1X0, bank_01_F232},
    {0x01F298, bank_01_F298_M1X0, bank_01_F298}, {0x01F2CB, bank_01_F2CB_M1X0, bank_01_F2CB},
    {0x01F326, bank_01_F326_M1X0, bank_01_F326}, {0x01F36A, bank_01_F36A_M1X0, bank_01_F36A},
    {0x01F3B7, bank_01_F3B7_M1X0, bank_01_F3B7}, {0x01F468, bank_01_F468_M1X0, bank_01_F468},
    {0x01F615, bank_01_F615_M0X0, bank_01_F615, 0},
};

const char* const kVariant[4] = {"M0X0", "M0X1", "M1X0", "M1X1"};

// The unit's run of the dispatch table is these rows and nothing else.
TEST(Unit01_F000Structure, TheUnitHasItsTwentyOneRows) {
  auto run = dispatch_rows_between(0x01F000, 0x01F7FF);
  ASSERT_EQ(run.size(), std::size(kRows));
  for (size_t i = 0; i < run.size(); i++) EXPECT_EQ(run[i]->address, kRows[i].address);
  EXPECT_EQ(bank_01_F000_row_count, std::size(kRows));
}

// Each row holds its one function, which registers its own name and yields
// at its entry when the deadline is already due.
TEST(Unit01_F000Structure, RowsHoldTheirOneFunction) {
  for (const Row& want : kRows) {
    SCOPED_TRACE(testing::Message() << std::hex << want.address);
    const DispatchEntry* r = dispatch_row(want.address);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->address, want.address);
    for (int v = 0; v < 4; v++) EXPECT_EQ(r->variants[v], v == want.v ? want.fn : nullptr) << "state " << v;
    EXPECT_EQ(r->flags, 0);

    reset_machine();
    g_cpu.pb = 0x01;
    enter_width_state(want.v);
    g_fake->deadline_at = 1;
    EXPECT_EQ(want.fn(&g_cpu), RECOMP_YIELD);
    char name[32];
    std::snprintf(name, sizeof name, "bank_01_%04X_%s", want.address & 0xFFFF, kVariant[want.v]);
    ASSERT_EQ(g_marks.size(), 1u);
    EXPECT_EQ(g_marks[0].func, name);
    EXPECT_EQ(yield_pc(), (long)want.address);
    EXPECT_EQ(recomp_stack_depth(), 0) << "the frame is popped before the yield";
  }
}

// The alias runs the variant in its own state (as a JSR from $00:8000 enters
// it) and the interpreter in every other state.
TEST(Unit01_F000Structure, AliasesChooseByState) {
  for (const Row& r : kRows)
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << r.address << " state " << v);
      reset_machine();
      g_cpu.pb = 0x01;
      enter_width_state(v);
      EXPECT_EQ(call_jsr(r.alias), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (v == r.v) {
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

// A hand-over's result is the variant's; through the void alias it has no
// caller to go to. S = $1FFB at the JSR of $F0F9 hands over there.
TEST(Unit01_F000StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        g_cpu.pb = 0x01;
        enter_width_state(2);
        g_fake->tier_down_result = 1;
        g_ram[0x1FFE] = 0x80;
        g_ram[0x1FFD] = 0x02;
        g_cpu.s = 0x1FFC;
        g_cpu.entry_kind = ENTRY_JSR;
        bank_01_F0F6(&g_cpu);
      },
      "non-local-return SKIP_1 leaked past void alias bank_01_F0F6");
}

// $F135's list address word at $07:F011 + X: with A's high byte $2F it is
// read at $08:1F11 (work RAM) and the scan counts $2F01 lead bytes natively;
// with $30 the read at $08:2011 hands over at $F148.
TEST(Unit01_F000Structure, TheListAddressReadIsGuardedAtTheBank) {
  for (uint8_t h : {0x2F, 0x30}) {
    SCOPED_TRACE((int)h);
    reset_machine();
    g_cpu.pb = 0x01;
    g_cpu.db = 0x01;
    rh_unpack_p(&g_cpu, 0x20);
    g_ram[0x1A5B] = 0;
    g_ram[0x0E88] = 1;
    rom(0x01F42D) = 0x00;
    set_ram_word(0x1F11, 0x8800);
    for (uint32_t i = 0; i < 0x2F08; i++) rom(0x078800 + i) = 0x00;
    g_cpu.a = (uint16_t)(h << 8 | 0x55);
    g_cpu.x = 0;
    EXPECT_EQ(call_jsr(bank_01_F135_M1X0), 0);
    auto td = calls_of("tier_down");
    if (h == 0x30) {
      ASSERT_EQ(td.size(), 1u);
      EXPECT_EQ(td[0].target, 0x01F148u);
      continue;
    }
    EXPECT_TRUE(td.empty());
    EXPECT_EQ(ram_word(0x1A5D), 0x8800 + 0x2F01);
    EXPECT_EQ(g_cpu.x, 0x7001);
    EXPECT_EQ(g_cpu.a, 0x8800);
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

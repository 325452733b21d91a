// The unit $01:F800-$FFFF as generated so far: its dispatch rows (the
// metatile routines with their variants, the two rows only the interpreter
// runs, the entries still to come), the names the functions register, the
// void aliases and the REP and SEP of the unit.
#include <cstdio>
#include <iterator>
#include <set>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// v: the states (M * 2 + X) that have a function, in the order of fns.
struct Native {
  uint32_t address;
  const char* states;
  RecompFn fns[2];
  RecompAliasFn alias;
};
const Native kNative[] = {
    {0x01F978, "02", {bank_01_F978_M0X0, bank_01_F978_M1X0}, bank_01_F978},
    {0x01F986, "2", {bank_01_F986_M1X0}, bank_01_F986},
    {0x01F9A0, "2", {bank_01_F9A0_M1X0}, bank_01_F9A0},
    {0x01FA0C, "2", {bank_01_FA0C_M1X0}, bank_01_FA0C},
    {0x01FAAF, "2", {bank_01_FAAF_M1X0}, bank_01_FAAF},
    {0x01FB4A, "2", {bank_01_FB4A_M1X0}, bank_01_FB4A},
    {0x01FBF0, "2", {bank_01_FBF0_M1X0}, bank_01_FBF0},
    {0x01FC8F, "2", {bank_01_FC8F_M1X0}, bank_01_FC8F},
    {0x01FCA2, "0", {bank_01_FCA2_M0X0}, bank_01_FCA2},
    {0x01FCC0, "2", {bank_01_FCC0_M1X0}, bank_01_FCC0},
    {0x01FD25, "0", {bank_01_FD25_M0X0}, bank_01_FD25},
    {0x01FD51, "2", {bank_01_FD51_M1X0}, bank_01_FD51},
    {0x01FF4D, "2", {bank_01_FF4D_M1X0}, bank_01_FF4D},
};
// The rows that only the interpreter runs, whatever M and X.
const uint32_t kInterpreterOnly[] = {0x01F84A, 0x01F936};
// The tile set builds, the mode index, the lone return and the fills and
// redraws: rows without a function until they are generated.
const uint32_t kPending[] = {0x01FD7C, 0x01FE0C, 0x01FE6C, 0x01FE7A, 0x01FE89,
                             0x01FE8D, 0x01FED5, 0x01FF82, 0x01FFAC, 0x01FFC2};

const char* const kVariant[4] = {"M0X0", "M0X1", "M1X0", "M1X1"};

void enter_state(int v) { rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4)); }

class Unit01_F800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_F800Structure, RowsMatchTheEntryTable) {
  EntryTable table;
  for (const Native& n : kNative) table[n.address] = n.states;
  for (uint32_t a : kInterpreterOnly) table[a] = "";
  for (uint32_t a : kPending) table[a] = "";
  auto run = dispatch_rows_between(0x01F800, 0x01FFFF);
  EXPECT_EQ(run.size(), 25u);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 14u);
  for (const Native& n : kNative)
    for (size_t i = 0; n.states[i]; i++)
      EXPECT_EQ(dispatch_row(n.address)->variants[n.states[i] - '0'], n.fns[i]) << std::hex << n.address;
  expect_same_rows(bank_01_F800_rows, bank_01_F800_row_count, run);
}

// Every function registers its own name (the two of $F978 theirs) and
// yields at its entry when the first boundary is due.
TEST_F(Unit01_F800Structure, FunctionsRegisterTheirNames) {
  for (const Native& n : kNative)
    for (size_t i = 0; n.states[i]; i++) {
      const int v = n.states[i] - '0';
      SCOPED_TRACE(testing::Message() << std::hex << n.address << " state " << v);
      reset_machine();
      g_cpu.pb = 0x01;
      enter_state(v);
      g_fake->deadline_at = 1;
      EXPECT_EQ(n.fns[i](&g_cpu), RECOMP_YIELD);
      char name[32];
      std::snprintf(name, sizeof name, "bank_01_%04X_%s", n.address & 0xFFFF, kVariant[v]);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, name);
      EXPECT_EQ(yield_pc(), (long)n.address);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
}

// The alias runs a function for the states that have one and the
// interpreter for the others.
TEST_F(Unit01_F800Structure, AliasesChooseByState) {
  for (const Native& n : kNative)
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << n.address << " state " << v);
      reset_machine();
      g_cpu.pb = 0x01;
      g_cpu.db = 0x7E;
      enter_state(v);
      g_fake->tier_down_returns = true;
      call_jsr(n.alias);
      auto fb = calls_of("interp_alias_fallback");
      const bool native = std::string(n.states).find((char)('0' + v)) != std::string::npos;
      if (native) {
        EXPECT_TRUE(fb.empty());
        ASSERT_FALSE(g_fake->insn_pcs.empty());
        EXPECT_EQ(g_fake->insn_pcs[0], (uint16_t)n.address);
        continue;
      }
      ASSERT_EQ(fb.size(), 1u);
      EXPECT_EQ(fb[0].target, n.address);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
}

TEST_F(Unit01_F800Structure, InterpreterRowsNeverRunNativeCode) {
  for (uint32_t a : kInterpreterOnly)
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << a << " state " << v);
      reset_machine();
      enter_state(v);
      EXPECT_EQ(dispatch_has_native(&g_cpu, a), 0);
      EXPECT_EQ(dispatch_call(&g_cpu, a, 0x01F2, a), 0);
      auto gone = calls_of("interp_indirect_goto");
      ASSERT_EQ(gone.size(), 1u);
      EXPECT_EQ(gone[0].target, a);
      EXPECT_TRUE(g_marks.empty());
    }
}

// $F978_M0X0 runs in 8-bit A after its SEP and gives the caller M = 0 back
// with its PLP; at the hand-over at $F9C2 (where the fake's interpreter
// returns from $F9A0) X = 0 is pushed.
TEST_F(Unit01_F800Structure, TheStartFromF92DGivesTheCallerItsFlagsBack) {
  g_cpu.pb = 0x01;
  g_cpu.db = 0x01;
  rh_unpack_p(&g_cpu, 0x08 | 0x01);  // M0X0 with D and C set
  g_cpu.a = 0x1234;
  g_ram[0x1924] = 20;
  g_ram[0x1925] = 16;
  set_ram_word(0x192D, 0x1116);
  g_fake->on_tier_down = [](CpuState* c) {
    EXPECT_EQ(c->flag_m, 1);
    EXPECT_EQ(c->flag_x, 0);
    EXPECT_EQ(ram_word((uint16_t)(c->s + 1)), 0) << "X pushed";
  };
  EXPECT_EQ(call_jsr(bank_01_F978_M0X0), 0);
  auto td = calls_of("tier_down");
  ASSERT_EQ(td.size(), 1u);
  EXPECT_EQ(td[0].target, 0x01F9C2u);
  EXPECT_EQ(ram_word(0x1A31), 0x0102);
  EXPECT_EQ(ram_word(0x1A2D), 0x0102);
  EXPECT_EQ(g_cpu.flag_m, 0);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.flag_d, 1);
  EXPECT_EQ(g_cpu.flag_c, 1);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

}  // namespace

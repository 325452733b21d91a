// The unit $01:F800-$FFFF as generated: its 25 dispatch rows (the routines
// with their variants and the two rows only the interpreter runs), the names
// its 24 functions register, its 23 void aliases, the guest bytes each
// function embodies, and the hand-overs and returns that the fake machine
// shows best.
#include <cstdio>
#include <iterator>
#include <set>
#include <string>

#include "runtime/exec/contract/recomp_check.h"

#include "tests/game/function_spans.h"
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
    {0x01FD7C, "2", {bank_01_FD7C_M1X0}, bank_01_FD7C},
    {0x01FE0C, "2", {bank_01_FE0C_M1X0}, bank_01_FE0C},
    {0x01FE6C, "2", {bank_01_FE6C_M1X0}, bank_01_FE6C},
    {0x01FE7A, "2", {bank_01_FE7A_M1X0}, bank_01_FE7A},
    {0x01FE89, "2", {bank_01_FE89_M1X0}, bank_01_FE89},
    {0x01FE8D, "2", {bank_01_FE8D_M1X0}, bank_01_FE8D},
    {0x01FED5, "2", {bank_01_FED5_M1X0}, bank_01_FED5},
    {0x01FF4D, "2", {bank_01_FF4D_M1X0}, bank_01_FF4D},
    {0x01FF82, "2", {bank_01_FF82_M1X0}, bank_01_FF82},
    {0x01FFAC, "2", {bank_01_FFAC_M1X0}, bank_01_FFAC},
    {0x01FFC2, "2", {bank_01_FFC2_M1X0}, bank_01_FFC2},
};
// The rows that only the interpreter runs, whatever M and X.
const uint32_t kInterpreterOnly[] = {0x01F84A, 0x01F936};

const char* const kVariant[4] = {"M0X0", "M0X1", "M1X0", "M1X1"};

class Unit01_F800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_F800Structure, RowsMatchTheEntryTable) {
  EntryTable table;
  for (const Native& n : kNative) table[n.address] = n.states;
  for (uint32_t a : kInterpreterOnly) table[a] = "";
  EXPECT_EQ(std::size(kNative), 23u) << "one void alias per entry with a function";
  auto run = dispatch_rows_between(0x01F800, 0x01FFFF);
  EXPECT_EQ(run.size(), 25u);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 24u);
  for (const DispatchEntry* r : run) {
    EXPECT_EQ(r->variants[1], nullptr) << std::hex << r->address;
    EXPECT_EQ(r->variants[3], nullptr) << std::hex << r->address;
  }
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
      enter_width_state(v);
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
      enter_width_state(v);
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

TEST_F(Unit01_F800Structure, InterpreterRowsNeverRunNativeCode) { expect_rows_never_run_native_code(kInterpreterOnly); }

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

// The guest bytes each function translates: every byte of its routine (the
// fill of $FE89 passes over $FE8D's load, and $FE6C ends before the
// hand-over at $FE74), none of another's.
TEST_F(Unit01_F800Structure, EachFunctionEmbodiesItsInstructions) {
  struct Span {
    const char* name;
    uint32_t first, last;
    uint32_t gap_first = 0, gap_last = 0;  // bytes inside [first, last] left out
  } const spans_wanted[] = {
      {"bank_01_FD7C_M1X0", 0x01FD7C, 0x01FE0B}, {"bank_01_FE0C_M1X0", 0x01FE0C, 0x01FE6B},
      {"bank_01_FE6C_M1X0", 0x01FE6C, 0x01FE73}, {"bank_01_FE7A_M1X0", 0x01FE7A, 0x01FE7A},
      {"bank_01_FE89_M1X0", 0x01FE89, 0x01FED4, 0x01FE8D, 0x01FE8E},
      {"bank_01_FE8D_M1X0", 0x01FE8D, 0x01FED4}, {"bank_01_FED5_M1X0", 0x01FED5, 0x01FF44},
      {"bank_01_FF82_M1X0", 0x01FF82, 0x01FFAB}, {"bank_01_FFAC_M1X0", 0x01FFAC, 0x01FFC1},
      {"bank_01_FFC2_M1X0", 0x01FFC2, 0x01FFFA},
  };
  for (const Span& c : spans_wanted) expect_function_embodies(c.name, c.first, c.last, c.gap_first, c.gap_last);
}

// $FE6C hands over at $FE74 on every run, with X = 2 x [$1A4C] mod 256
// (B cleared first, so A = X), C = bit 7 of the mode byte and Y untouched.
TEST_F(Unit01_F800Structure, TheModeIndexIsHandedOverAtFE74) {
  struct Mode {
    uint8_t mode;
    uint16_t x;
    uint8_t c;
  } const modes[] = {{3, 6, 0}, {0x83, 6, 1}, {0x00, 0, 0}, {0xFF, 0xFE, 1}};
  for (const Mode& m : modes)
    for (uint8_t db : {0x01, 0x7E}) {
      SCOPED_TRACE(testing::Message() << int(m.mode) << " db " << int(db));
      reset_machine();
      g_cpu.pb = 0x01;
      g_cpu.db = db;
      enter_width_state(2);
      g_cpu.a = 0xABCD;
      g_cpu.x = 0x5555;
      g_cpu.y = 0x1234;
      g_ram[0x1A4C] = m.mode;
      g_fake->on_tier_down = [m](CpuState* c) {
        EXPECT_EQ(c->x, m.x);
        EXPECT_EQ(c->a, m.x);
        EXPECT_EQ(c->y, 0x1234);
        EXPECT_EQ(c->flag_c, m.c);
        EXPECT_EQ(c->flag_z, m.x == 0);
        EXPECT_EQ(c->flag_n, 0);
        EXPECT_EQ(c->flag_m, 1);
        EXPECT_EQ(c->flag_x, 0);
        EXPECT_EQ(c->s, 0x01EE) << "the return address still on the stack";
      };
      EXPECT_EQ(call_jsr(bank_01_FE6C_M1X0), 0);
      EXPECT_EQ(tier_pc(), 0xFE74);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
}

// The lone return: entered by JSR it returns 0; entered by dispatch it goes
// on at the pulled address plus one through dispatch_call, to a native
// variant ($FF82) or to the interpreter ($F84A, a row without one).
TEST_F(Unit01_F800Structure, TheLoneReturnContinuesADispatchAtThePulledAddress) {
  reset_machine();
  g_cpu.pb = 0x01;
  enter_width_state(2);
  EXPECT_EQ(call_jsr(bank_01_FE7A_M1X0), 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_TRUE(calls_of("interp_indirect_goto").empty());
  ASSERT_EQ(g_marks.size(), 1u);

  for (uint16_t pulled : {0xFF81, 0xF849}) {
    SCOPED_TRACE(pulled);
    reset_machine();
    g_cpu.pb = 0x01;
    enter_width_state(2);
    g_ram[0x01F0] = (uint8_t)(pulled >> 8);
    g_ram[0x01EF] = (uint8_t)pulled;
    g_cpu.s = 0x01EE;
    g_cpu.entry_kind = ENTRY_DISPATCH;
    EXPECT_EQ(bank_01_FE7A_M1X0(&g_cpu), 0);
    auto gone = calls_of("interp_indirect_goto");
    if (pulled == 0xFF81) {
      EXPECT_TRUE(gone.empty());
      ASSERT_EQ(g_marks.size(), 1u + 15u) << "the return, then the preset's 15 instructions";
      EXPECT_EQ(g_marks[0].func, "bank_01_FE7A_M1X0");
      EXPECT_EQ(g_marks[1].func, "bank_01_FF82_M1X0");
      EXPECT_EQ(ram_word(0x1A14), 0x47C0) << "the preset ran";
      continue;
    }
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].target, 0x01F84Au);
    EXPECT_EQ(g_marks.size(), 1u);
  }
}

// $FED5's BG2SC store at $FF21 hands the rest over when DB has bit 6 clear
// ($3F, $BF: after the 64 uploads, each handed over inside $8401) and is a
// plain store otherwise ($40, $C0, whose cells are ROM: one row pair per
// block, mode 6 and no byte counts put there).
TEST_F(Unit01_F800Structure, TheBg2scStoreIsGuardedAtTheBank) {
  for (uint8_t db : {0x3F, 0x40, 0xBF, 0xC0}) {
    SCOPED_TRACE(testing::Message() << "db " << std::hex << int(db));
    reset_machine();
    g_cpu.pb = 0x01;
    g_cpu.db = db;
    enter_width_state(2);
    const uint32_t bank = (uint32_t)db << 16;
    for (int i = 0; i < 8; i++) rom(bank | (0xFF45 + i)) = 0;
    g_ram[0x1A4C] = 6;
    if (db & 0x40) {
      rom(bank | 0x1A4C) = 6;
      rom(bank | 0x1A2C) = 1;
      rom_word(bank | 0x1A2F, 0x0000);
      for (uint16_t a = 0x1A24; a < 0x1A2C; a++) rom(bank | a) = 0;
    }
    EXPECT_EQ(call_jsr(bank_01_FED5_M1X0), 0);
    size_t at_store = 0, in_uploads = 0;
    for (const BridgeCall& c : calls_of("tier_down")) {
      at_store += c.site == 0xFF21;
      in_uploads += c.site == 0x8409;
    }
    const bool io = !(db & 0x40);
    EXPECT_EQ(at_store, io ? 1u : 0u);
    EXPECT_EQ(in_uploads, io ? 64u : 0u);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// A result the alias cannot pass on ends the process, naming the base name.
TEST(Unit01_F800StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(0);
        g_fake->interp_result = 2;
        bank_01_FFC2(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_01_FFC2");
}

}  // namespace

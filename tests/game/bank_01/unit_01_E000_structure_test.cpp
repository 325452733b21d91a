// The unit $01:E000-$E7FF as generated: its 41 dispatch rows, the names its
// 22 functions register, their void aliases, the rows that only the
// interpreter runs, the calls whose callee state or bank the frame decides at
// run time, and the sprite list's loop, which stays inside its function.
#include <cstdio>
#include <iterator>
#include <set>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

struct Native {
  uint32_t address;
  RecompFn fn;
  RecompAliasFn alias;
};
const Native kNative[] = {
    {0x01E028, bank_01_E028_M1X0, bank_01_E028}, {0x01E05D, bank_01_E05D_M1X0, bank_01_E05D},
    {0x01E083, bank_01_E083_M1X0, bank_01_E083}, {0x01E097, bank_01_E097_M1X0, bank_01_E097},
    {0x01E19B, bank_01_E19B_M1X0, bank_01_E19B}, {0x01E1D3, bank_01_E1D3_M1X0, bank_01_E1D3},
    {0x01E28B, bank_01_E28B_M1X0, bank_01_E28B}, {0x01E2CE, bank_01_E2CE_M1X0, bank_01_E2CE},
    {0x01E330, bank_01_E330_M1X0, bank_01_E330}, {0x01E339, bank_01_E339_M1X0, bank_01_E339},
    {0x01E35B, bank_01_E35B_M1X0, bank_01_E35B}, {0x01E372, bank_01_E372_M1X0, bank_01_E372},
    {0x01E392, bank_01_E392_M1X0, bank_01_E392}, {0x01E404, bank_01_E404_M1X0, bank_01_E404},
    {0x01E43B, bank_01_E43B_M1X0, bank_01_E43B}, {0x01E4C0, bank_01_E4C0_M1X0, bank_01_E4C0},
    {0x01E5E6, bank_01_E5E6_M1X0, bank_01_E5E6}, {0x01E61D, bank_01_E61D_M1X0, bank_01_E61D},
    {0x01E741, bank_01_E741_M1X0, bank_01_E741}, {0x01E76B, bank_01_E76B_M1X0, bank_01_E76B},
};
// The sprite list's loop runs with the stack as $E634 leaves it (DB and D
// above the return address), and $E7F5 has only its M0X0 function: their own
// tests below.
// The rows that only the interpreter runs, whatever M and X.
const uint32_t kInterpreterOnly[] = {
    0x01E031, 0x01E0C1, 0x01E138, 0x01E145, 0x01E202, 0x01E2F7, 0x01E3AA, 0x01E3BC, 0x01E3CE, 0x01E3E6,
    0x01E48E, 0x01E4FF, 0x01E513, 0x01E51A, 0x01E520, 0x01E58C, 0x01E5CE, 0x01E5D6, 0x01E5DE,
};

class Unit01_E000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_E000Structure, RowsMatchTheEntryTable) {
  EXPECT_EQ(std::size(kNative), 20u);
  EXPECT_EQ(std::size(kInterpreterOnly), 19u);
  EntryTable table;
  for (const Native& n : kNative) table[n.address] = "2";
  table[0x01E6B2] = "2";
  table[0x01E7F5] = "0";
  for (uint32_t a : kInterpreterOnly) table[a] = "";
  ASSERT_EQ(table.size(), 41u);
  auto run = dispatch_rows_between(0x01E000, 0x01E7FF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 22u);
  for (const Native& n : kNative) EXPECT_EQ(dispatch_row(n.address)->variants[2], n.fn) << std::hex << n.address;
  EXPECT_EQ(dispatch_row(0x01E6B2)->variants[2], bank_01_E6B2_M1X0);
  EXPECT_EQ(dispatch_row(0x01E7F5)->variants[0], bank_01_E7F5_M0X0);
  expect_same_rows(bank_01_E000_rows, bank_01_E000_row_count, run);
}

// Every function registers its own name and yields at its entry when the
// first boundary is due, with the shadow stack as before the call.
TEST_F(Unit01_E000Structure, FunctionsRegisterTheirNames) {
  for (const Native& n : kNative) {
    SCOPED_TRACE(testing::Message() << std::hex << n.address);
    reset_machine();
    g_cpu.pb = 0x01;
    enter_width_state(2);
    g_fake->deadline_at = 1;
    EXPECT_EQ(n.fn(&g_cpu), RECOMP_YIELD);
    char name[32];
    std::snprintf(name, sizeof name, "bank_01_%04X_M1X0", n.address & 0xFFFF);
    ASSERT_EQ(g_marks.size(), 1u);
    EXPECT_EQ(g_marks[0].func, name);
    EXPECT_EQ(yield_pc(), (long)n.address);
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
}

// The loop's and $E7F5's functions register their names too.
TEST_F(Unit01_E000Structure, TheLoopAndTheSecondTileBuildRegisterTheirNames) {
  struct Fn {
    RecompFn fn;
    int v;
    const char* name;
  } const fns[] = {{bank_01_E6B2_M1X0, 2, "bank_01_E6B2_M1X0"}, {bank_01_E7F5_M0X0, 0, "bank_01_E7F5_M0X0"}};
  for (auto [fn, v, name] : fns) {
    SCOPED_TRACE(name);
    reset_machine();
    g_cpu.pb = 0x01;
    enter_width_state(v);
    g_fake->deadline_at = 1;
    EXPECT_EQ(fn(&g_cpu), RECOMP_YIELD);
    ASSERT_EQ(g_marks.size(), 1u);
    EXPECT_EQ(g_marks[0].func, name);
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
}

// The alias runs the M1X0 function for state 2 and the interpreter for the
// other three (M = 0 X = 1 among them).
TEST_F(Unit01_E000Structure, AliasesChooseByState) {
  for (const Native& n : kNative)
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << n.address << " state " << v);
      reset_machine();
      g_cpu.pb = 0x01;
      g_cpu.db = 0x01;
      enter_width_state(v);
      EXPECT_EQ(call_jsr(n.alias), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (v == 2) {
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

TEST_F(Unit01_E000Structure, InterpreterRowsNeverRunNativeCode) { expect_rows_never_run_native_code(kInterpreterOnly); }

TEST(Unit01_E000StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(1);
        g_fake->interp_result = 3;
        bank_01_E028(&g_cpu);
      },
      "non-local-return SKIP_3 leaked past void alias bank_01_E028");
}

// A JSR made with M = 1 and X = 1 reaches a callee that has only an M1X0
// function through interp_call, with the JSR's site and return size 2.
TEST_F(Unit01_E000Structure, CallsInAnotherStateGoToTheInterpreter) {
  struct Call {
    RecompFn fn;
    uint32_t target, site;
  } const calls[] = {{bank_01_E05D_M1X0, 0x01E083, 0x01E05E}, {bank_01_E330_M1X0, 0x01C450, 0x01E335}};
  for (const Call& k : calls) {
    SCOPED_TRACE(testing::Message() << std::hex << k.site);
    reset_machine();
    g_cpu.pb = 0x01;
    g_cpu.db = 0x01;
    enter_width_state(3);
    call_jsr(k.fn);
    auto ic = calls_of("interp_call");
    ASSERT_GE(ic.size(), 1u);
    EXPECT_EQ(ic[0].target, k.target);
    EXPECT_EQ(ic[0].site, k.site & 0xFFFF) << "the contract passes the 16-bit address";
    EXPECT_EQ(ic[0].extra, 2u);
  }
}

// With DB = $7E the record search carries into bank $7F: the record at
// X = $F118 is read from $7F:0000.
TEST_F(Unit01_E000Structure, TheFlagSearchCarriesIntoTheNextBank) {
  g_cpu.pb = 0x01;
  g_cpu.db = 0x7E;
  enter_width_state(2);
  g_ram[0x0E91] = 0x33;
  for (uint32_t a = 0x0EE8; a < 0x10000; a += 4) g_ram[a] = 0x11;
  g_ram[0x10000] = 0x33;
  EXPECT_EQ(call_jsr(bank_01_E083_M1X0), 0);
  EXPECT_EQ(g_cpu.x, 0xF118);
  EXPECT_EQ(g_cpu.a & 0xFF, 0x33);
  EXPECT_EQ(g_cpu.flag_z, 1);
  EXPECT_EQ(g_cpu.flag_c, 1);
}

// A JSL whose callee yields leaves PB at the callee's bank and returns the
// yield value less one.
TEST_F(Unit01_E000Structure, AYieldInsideTheJslKeepsTheCalleeBank) {
  bool seen = false;
  for (long k = 2; k < 200 && !seen; k++) {
    reset_machine();
    g_cpu.pb = 0x01;
    g_cpu.db = 0x01;
    enter_width_state(2);
    g_ram[0x0E91] = 0x05;
    g_fake->deadline_at = k;
    const int32_t r = call_jsr(bank_01_E05D_M1X0);
    const long at = yield_pc();
    if (at < 0 || (at >> 16) != 0x00) continue;
    seen = true;
    EXPECT_EQ(r, RECOMP_YIELD - 1);
    EXPECT_EQ(g_cpu.pb, 0x00);
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
  EXPECT_TRUE(seen);
}

// E = 1, or S = $1FFB or $6004 at the entry, hands the whole routine over
// at its entry; S = $1FFA and $6005 run its first instruction natively.
TEST_F(Unit01_E000Structure, TheEntryStackGuard) {
  const auto setup = [] {
    g_cpu.pb = 0x01;
    g_cpu.db = 0x01;
    enter_width_state(2);
    g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
  };
  for (const Native& n : kNative) {
    expect_entry_hand_overs(n.fn, n.address & 0xFFFF, setup);
    reset_machine();
    setup();
    call_jsr(n.fn, 0x6007);
    for (const BridgeCall& t : calls_of("tier_down")) EXPECT_NE(t.site, n.address & 0xFFFF) << std::hex << n.address;
    ASSERT_FALSE(g_fake->insn_pcs.empty()) << std::hex << n.address;
    EXPECT_EQ(g_fake->insn_pcs[0], (uint16_t)n.address);
  }
}

}  // namespace

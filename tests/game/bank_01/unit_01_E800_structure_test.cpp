// The routines of $01:E811-$F0F5 as generated: their dispatch rows, the
// names their functions register, their void aliases, the interpreter-only
// row in the movement body, the calls whose callee state the frame decides
// at run time, the flag pairs and the code of $EC0C that $EBD9 carries.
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
    {0x01E811, bank_01_E811_M1X0, bank_01_E811}, {0x01E846, bank_01_E846_M1X0, bank_01_E846},
    {0x01E899, bank_01_E899_M1X0, bank_01_E899}, {0x01E8CD, bank_01_E8CD_M1X0, bank_01_E8CD},
    {0x01E90D, bank_01_E90D_M1X0, bank_01_E90D}, {0x01E930, bank_01_E930_M1X0, bank_01_E930},
    {0x01E947, bank_01_E947_M1X0, bank_01_E947}, {0x01E9B3, bank_01_E9B3_M1X0, bank_01_E9B3},
    {0x01EA05, bank_01_EA05_M1X0, bank_01_EA05}, {0x01EA62, bank_01_EA62_M1X0, bank_01_EA62},
    {0x01EA65, bank_01_EA65_M1X0, bank_01_EA65},
    {0x01EBD9, bank_01_EBD9_M1X0, bank_01_EBD9}, {0x01EC0C, bank_01_EC0C_M1X0, bank_01_EC0C},
    {0x01EC1F, bank_01_EC1F_M1X0, bank_01_EC1F}, {0x01EC29, bank_01_EC29_M1X0, bank_01_EC29},
    {0x01EC33, bank_01_EC33_M1X0, bank_01_EC33}, {0x01EC3D, bank_01_EC3D_M1X0, bank_01_EC3D},
    {0x01EC5E, bank_01_EC5E_M1X0, bank_01_EC5E}, {0x01EC82, bank_01_EC82_M1X0, bank_01_EC82},
    {0x01ECA6, bank_01_ECA6_M1X0, bank_01_ECA6}, {0x01ECB5, bank_01_ECB5_M1X0, bank_01_ECB5},
    {0x01ECD5, bank_01_ECD5_M1X0, bank_01_ECD5}, {0x01EDDA, bank_01_EDDA_M1X0, bank_01_EDDA},
    {0x01EE42, bank_01_EE42_M1X0, bank_01_EE42}, {0x01EF24, bank_01_EF24_M1X0, bank_01_EF24},
};
// Entered in the middle of the movement body: the interpreter runs it.
constexpr uint32_t kInterpreterOnly = 0x01EBB2;

class Unit01_E800Structure : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_machine();
    g_cpu.pb = 0x01;
    g_cpu.db = 0x01;
    enter_width_state(2);
  }
};

TEST_F(Unit01_E800Structure, RowsMatchTheEntryTable) {
  EXPECT_EQ(std::size(kNative), 25u);
  EntryTable table;
  for (const Native& n : kNative) table[n.address] = "2";
  table[kInterpreterOnly] = "";
  auto run = dispatch_rows_between(0x01E800, 0x01EFFF);
  EXPECT_EQ(run.size(), 26u);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 25u);
  for (const Native& n : kNative) EXPECT_EQ(dispatch_row(n.address)->variants[2], n.fn) << std::hex << n.address;
  expect_same_rows(bank_01_E800_rows, bank_01_E800_row_count, run);
}

// Every function registers its own name and yields at its entry when the
// first boundary is due, with the shadow stack as before the call.
TEST_F(Unit01_E800Structure, FunctionsRegisterTheirNames) {
  for (const Native& n : kNative) {
    SCOPED_TRACE(testing::Message() << std::hex << n.address);
    SetUp();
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

// The alias runs the M1X0 function for state 2 and the interpreter for the
// other three.
TEST_F(Unit01_E800Structure, AliasesChooseByState) {
  for (const Native& n : kNative)
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << n.address << " state " << v);
      SetUp();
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

TEST_F(Unit01_E800Structure, TheBodysInnerRowNeverRunsNativeCode) {
  for (int v = 0; v < 4; v++) {
    SCOPED_TRACE(testing::Message() << "state " << v);
    SetUp();
    enter_width_state(v);
    EXPECT_EQ(dispatch_has_native(&g_cpu, kInterpreterOnly), 0);
    EXPECT_EQ(dispatch_call(&g_cpu, kInterpreterOnly, 0x01F2, kInterpreterOnly), 0);
    auto gone = calls_of("interp_indirect_goto");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].target, kInterpreterOnly);
    EXPECT_TRUE(g_marks.empty());
  }
}

TEST(Unit01_E800StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(1);
        g_fake->interp_result = 2;
        bank_01_EC3D(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_01_EC3D");
}

// A JSR made with M = 1 and X = 1 (or M = 0) reaches a callee that has only an M1X0
// function through interp_call, with the JSR's site and return size 2.
TEST_F(Unit01_E800Structure, CallsInAnotherStateGoToTheInterpreter) {
  struct Call {
    RecompFn fn;
    uint32_t target, site;
    int state = 3;
  } const calls[] = {{bank_01_EC5E_M1X0, 0x01EC3D, 0x01EC5E},
                     {bank_01_EC82_M1X0, 0x01EC3D, 0x01EC82},
                     {bank_01_EBD9_M1X0, 0x01F212, 0x01EBDF},
                     // Its REP #$10 clears X before the call: M = 0 decides.
                     {bank_01_EDDA_M1X0, 0x01EC3D, 0x01EDEC, 1},
                     {bank_01_EE42_M1X0, 0x01EC3D, 0x01EE42},
                     {bank_01_ECD5_M1X0, 0x01F2CB, 0x01ED4E},
                     {bank_01_E9B3_M1X0, 0x01F1F3, 0x01E9FD}};
  for (const Call& k : calls) {
    SCOPED_TRACE(testing::Message() << std::hex << k.site);
    SetUp();
    enter_width_state(k.state);
    call_jsr(k.fn);
    auto ic = calls_of("interp_call");
    ASSERT_GE(ic.size(), 1u);
    EXPECT_EQ(ic[0].target, k.target);
    EXPECT_EQ(ic[0].site, k.site & 0xFFFF) << "the contract passes the 16-bit address";
    EXPECT_EQ(ic[0].extra, 2u);
  }
}

// The flag pair before the table jump at $EBF9 runs through the unit's P
// helpers: SEP #$10 clears the high bytes of X and Y, REP #$10 leaves them
// clear, the other flags stay. With no object ahead the
// branch at $EBE5 stays inside the function, which reaches $EC1C with its
// own name and leaves no pending host return.
TEST_F(Unit01_E800Structure, TheFlagPairsClearTheIndexHighBytes) {
  g_cpu.db = 0x7E;  // the look-up's multiplier is plain work RAM
  rh_unpack_p(&g_cpu, 0x20 | 0x04);  // M1X0 with I set
  g_ram[0x1924] = 0x20;
  g_ram[0x1925] = 0x20;
  g_ram[0x1031] = 0x2B;
  g_fake->on_tier_down = [](CpuState* c) {
    EXPECT_EQ(c->x, 0x0016);
    EXPECT_EQ(c->y >> 8, 0x00);
    EXPECT_EQ(c->flag_x, 0);
    EXPECT_EQ(c->flag_i, 1);
  };
  g_ram[0x0E89] = 0x04;
  g_ram[0x0E8A] = 0x05;  // the walker's row: Y's high byte is $05 after the look-up
  for (uint32_t i = 0; i < 22; i++) g_ram[0x1A72 + 26 * i] = 0x80;  // no record in use
  EXPECT_EQ(call_jsr(bank_01_EBD9_M1X0), 0);
  auto td = calls_of("tier_down");
  ASSERT_EQ(td.size(), 1u);
  EXPECT_EQ(td[0].target, 0x01EC1Cu);
  for (const Mark& m : g_marks)
    EXPECT_NE(m.func, "bank_01_EC0C_M1X0") << "the code of $EC0C is EBD9's own copy";
  uint16_t s = 0;
  uint8_t kind = 0;
  EXPECT_EQ(host_return_take(&s, &kind), 0);
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// The REP at $E8D3 and the SEP at $E8E4 keep A's high byte as the guest
// sets it: zero from the 16-bit load before the SEP, the low byte the
// source byte loaded after it.
TEST_F(Unit01_E800Structure, TheReversedExpanderLeavesEightBitAWithAZeroHighByte) {
  g_cpu.d = 0x1234;
  g_cpu.a = 0xBEEF;
  g_cpu.y = 0x0300;
  for (int i = 0; i < 24; i++) g_ram[0x0300 + i] = (uint8_t)(0x40 + i);
  g_fake->on_tier_down = [](CpuState* c) {
    EXPECT_EQ(c->a, 0x004E) << "source byte 14";
    EXPECT_EQ(c->flag_m, 1);
    EXPECT_EQ(c->y, 0x030F);
    EXPECT_EQ(c->d, 0x2100);
  };
  EXPECT_EQ(call_jsr(bank_01_E8CD_M1X0), 0);
  auto td = calls_of("tier_down");
  ASSERT_EQ(td.size(), 1u);
  EXPECT_EQ(td[0].target, 0x01E8EDu);
  // Pushed: D, X, then Y+24 and Y+23.
  EXPECT_EQ(ram_word(0x01ED), 0x1234);
  EXPECT_EQ(ram_word(0x01E9), 0x0318);
  EXPECT_EQ(ram_word(0x01E7), 0x0317);
}

// E = 1, or S = $1FFB or $6004 at the entry, hands the whole routine over
// at its entry; S = $1FFA and $6005 run its first instruction natively.
TEST_F(Unit01_E800Structure, TheEntryStackGuard) {
  for (const Native& n : kNative)
    for (uint16_t s : {0x1FFA, 0x1FFB, 0x6004, 0x6005}) {
      SCOPED_TRACE(testing::Message() << std::hex << n.address << " s " << s);
      SetUp();
      g_ram[s + 2] = 0x80;
      g_ram[s + 1] = 0x02;
      g_cpu.s = s;
      g_cpu.entry_kind = ENTRY_JSR;
      n.fn(&g_cpu);
      const bool over = s == 0x1FFB || s == 0x6004;
      auto td = calls_of("tier_down");
      if (over) {
        ASSERT_FALSE(td.empty());
        EXPECT_EQ(td[0].target, n.address);
        EXPECT_TRUE(g_fake->insn_pcs.empty());
      } else {
        ASSERT_FALSE(g_fake->insn_pcs.empty());
        EXPECT_EQ(g_fake->insn_pcs[0], (uint16_t)n.address);
      }
    }
  SetUp();
  g_cpu.flag_e = 1;
  call_jsr(bank_01_E9B3_M1X0);
  auto td = calls_of("tier_down");
  ASSERT_EQ(td.size(), 1u);
  EXPECT_EQ(td[0].target, 0x01E9B3u);
}

}  // namespace

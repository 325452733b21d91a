// The unit $01:A000-$A7FF as generated: its 14 dispatch rows (flags 0), the
// 15 functions (the block-move entry $A00F M0X0 only, the object list load
// $A692 M0X0 and M1X0, the others M1X0 only), the names they register and
// the 14 aliases, which choose by bit 0 of the M and X flag bytes.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each row and the states that have a function ("0" M0X0, "2" M1X0).
const EntryTable kTable = {
    {0x01A00F, "0"}, {0x01A081, "2"}, {0x01A08B, "2"}, {0x01A0D7, "2"}, {0x01A227, "2"},
    {0x01A2A6, "2"}, {0x01A34B, "2"}, {0x01A3F0, "2"}, {0x01A404, "2"}, {0x01A423, "2"},
    {0x01A5AA, "2"}, {0x01A692, "02"}, {0x01A6F2, "2"}, {0x01A6FC, "2"},
};

const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x01A00F, bank_01_A00F}, {0x01A081, bank_01_A081}, {0x01A08B, bank_01_A08B}, {0x01A0D7, bank_01_A0D7},
    {0x01A227, bank_01_A227}, {0x01A2A6, bank_01_A2A6}, {0x01A34B, bank_01_A34B}, {0x01A3F0, bank_01_A3F0},
    {0x01A404, bank_01_A404}, {0x01A423, bank_01_A423}, {0x01A5AA, bank_01_A5AA}, {0x01A692, bank_01_A692},
    {0x01A6F2, bank_01_A6F2}, {0x01A6FC, bank_01_A6FC},
};

// The interpreter's end of the copy step $A901 after its block move at
// $A913: the caller's DB, P and Y back from the stack (D stays $192B).
void copy_step_returns(CpuState* c) {
  if (calls_of("tier_down").back().site != 0xA913) return;
  const uint16_t s = c->s;
  c->y = (uint16_t)(g_ram[(uint16_t)(s + 5)] | g_ram[(uint16_t)(s + 6)] << 8);
  rh_unpack_p(c, g_ram[(uint16_t)(s + 4)]);
  c->db = g_ram[(uint16_t)(s + 7)];
}

// Work RAM with which every entry ends soon on the fake machine: the gate
// and the set-up sequences return at once, the records return at once, both
// colour sets are off, and the object list (read from the fake cartridge)
// is empty.
void short_runs() {
  g_ram[0x19A5] = 0x80;
  g_ram[0x0E91] = 0x02;
  g_ram[0x0010] = 0xFF;
  for (uint32_t i = 0; i < 0x300; i++) g_ram[0x1A72 + i] = 0xFF;
  set_ram_word(0x19B9, 0x8000);
  g_ram[0x19DF] = 0xFF;
  g_ram[0x19E1] = 0xFF;
  set_ram_word(0x19B5, 0x0000);
  rom(0x07B013 + 8) = 0xFF;
  g_fake->on_tier_down = copy_step_returns;
}

class Unit01_A000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_A000Structure, RowsMatchTheEntryTable) {
  auto rows = dispatch_rows_between(0x01A000, 0x01A7FF);
  const std::set<RecompFn> functions = expect_rows_match_table(rows, kTable);
  EXPECT_EQ(rows.size(), 14u);
  EXPECT_EQ(functions.size(), 15u);
  expect_same_rows(bank_01_A000_rows, bank_01_A000_row_count, rows);
  EXPECT_EQ(kAliases.size(), kTable.size());
}

TEST_F(Unit01_A000Structure, FunctionsRegisterTheirNames) {
  for (const auto& [entry, states] : kTable)
    for (char s : states) {
      const int v = s - '0';
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      g_cpu.pb = 0x01;
      enter_width_state(v);
      g_fake->deadline_at = 1;
      const DispatchEntry* r = dispatch_row(entry);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->variants[v](&g_cpu), RECOMP_YIELD);
      char want[32];
      std::snprintf(want, sizeof want, "bank_01_%04X_M%dX%d", entry & 0xFFFF, v >> 1, v & 1);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, want);
      EXPECT_EQ(yield_pc(), (long)entry);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
}

// The aliases choose by M * 2 + X: a state with a function runs it, the
// others run the entry in the interpreter at its fixed address.
TEST_F(Unit01_A000Structure, AliasesPickTheVariantOrTheInterpreter) {
  for (const auto& [entry, alias] : kAliases)
    for (int v = 0; v < 4; v++) {
      const bool native = kTable.at(entry).find((char)('0' + v)) != std::string::npos;
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      g_cpu.pb = 0x00;
      g_cpu.db = 0x7E;
      short_runs();
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
      enter_width_state(v);
      g_cpu.x = 0;
      EXPECT_EQ(alias(&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (native) {
        char want[32];
        std::snprintf(want, sizeof want, "bank_01_%04X_M%dX%d", entry & 0xFFFF, v >> 1, v & 1);
        ASSERT_FALSE(g_marks.empty());
        EXPECT_EQ(g_marks[0].func, want);
        EXPECT_TRUE(fb.empty());
        continue;
      }
      ASSERT_EQ(fb.size(), 1u);
      EXPECT_EQ(fb[0].target, entry);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
}

// Only bit 0 of a flag byte counts: a flag byte of 2 reads as 0.
TEST_F(Unit01_A000Structure, AFlagByteOfTwoCountsAsZero) {
  struct Case {
    uint8_t m, x;
    const char* want;  // the function run, or nullptr: the interpreter
  } cases[] = {{2, 0, "bank_01_A692_M0X0"}, {1, 2, "bank_01_A692_M1X0"}, {2, 2, "bank_01_A692_M0X0"}, {1, 1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.m << " " << (int)c.x);
    reset_machine();
    short_runs();
    g_fake->on_interp_call = [](CpuState* cpu) { cpu->s = (uint16_t)(cpu->s + g_fake->calls.back().extra); };
    g_cpu.flag_m = c.m;
    g_cpu.flag_x = c.x;
    EXPECT_EQ(bank_01_A692(&g_cpu), 0);
    auto fb = calls_of("interp_alias_fallback");
    if (c.want) {
      ASSERT_FALSE(g_marks.empty());
      EXPECT_EQ(g_marks[0].func, c.want);
      EXPECT_TRUE(fb.empty());
    } else {
      ASSERT_EQ(fb.size(), 1u);
      EXPECT_EQ(fb[0].target, 0x01A692u);
    }
  }
  // $A00F has only its M0X0 function: M = 1 runs the interpreter, M = 2 the function.
  reset_machine();
  g_cpu.flag_m = 1;
  g_cpu.flag_x = 0;
  EXPECT_EQ(bank_01_A00F(&g_cpu), 0);
  EXPECT_EQ(calls_of("interp_alias_fallback").size(), 1u);
  reset_machine();
  g_cpu.flag_m = 2;
  g_cpu.flag_x = 0;
  EXPECT_EQ(bank_01_A00F(&g_cpu), 0);
  EXPECT_TRUE(calls_of("interp_alias_fallback").empty());
  EXPECT_EQ(tier_pc(), 0xA00F);
}

}  // namespace

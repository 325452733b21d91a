// The unit $01:A000-$A7FF as generated so far: the dispatch rows of the
// block-move entry $A00F (M0X0) and of the field sprite update $A081, $A08B
// and $A0D7 (M1X0), the names their functions register and their aliases.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each row and the states that have a function ("0" M0X0, "2" M1X0).
const EntryTable kTable = {
    {0x01A00F, "0"},
    {0x01A081, "2"},
    {0x01A08B, "2"},
    {0x01A0D7, "2"},
};

const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x01A00F, bank_01_A00F},
    {0x01A081, bank_01_A081},
    {0x01A08B, bank_01_A08B},
    {0x01A0D7, bank_01_A0D7},
};

void enter_state(int v) { rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4)); }

class Unit01_A000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_A000Structure, RowsMatchTheEntryTable) {
  auto rows = dispatch_rows_between(0x01A000, 0x01A7FF);
  const std::set<RecompFn> functions = expect_rows_match_table(rows, kTable);
  EXPECT_EQ(functions.size(), 4u);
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
      enter_state(v);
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
      g_ram[0x19A5] = 0x80;  // the gate returns at once
      g_ram[0x0E91] = 0x02;
      g_ram[0x0010] = 0xFF;  // the record at D + X returns at once
      for (uint32_t i = 0; i < 0x300; i++) g_ram[0x1A72 + i] = 0xFF;  // and so do the loop's
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
      enter_state(v);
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

}  // namespace

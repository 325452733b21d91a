// The unit $02:8800-$8FFF as generated: its dispatch rows (the compiled
// entries and the rows the interpreter runs), the names its functions
// register and its void aliases.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each row and the states that have a function ("0" M0X0, "2" M1X0, "3"
// M1X1); an empty string: a row run by the interpreter.
const EntryTable kTable = {
    {0x028835, ""},   {0x02883D, ""},   {0x02886B, ""},  {0x0288E0, "2"}, {0x028938, ""},  {0x028A43, ""},
    {0x028AE0, "23"}, {0x028B0F, "2"},  {0x028BA5, "2"}, {0x028BE8, "2"}, {0x028BE9, "2"}, {0x028C06, "2"},
    {0x028D37, "2"},  {0x028EC0, "2"},  {0x028F22, "02"}, {0x028F2F, "02"}, {0x028FA8, ""}, {0x028FAE, ""},
    {0x028FD4, ""},
};

const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x0288E0, bank_02_88E0}, {0x028AE0, bank_02_8AE0}, {0x028B0F, bank_02_8B0F}, {0x028BA5, bank_02_8BA5},
    {0x028BE8, bank_02_8BE8}, {0x028BE9, bank_02_8BE9}, {0x028C06, bank_02_8C06}, {0x028D37, bank_02_8D37},
    {0x028EC0, bank_02_8EC0}, {0x028F22, bank_02_8F22}, {0x028F2F, bank_02_8F2F},
};

class Unit02_8800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_8800Structure, RowsMatchTheEntryTable) {
  auto rows = dispatch_rows_between(0x028800, 0x028FFF);
  const std::set<RecompFn> functions = expect_rows_match_table(rows, kTable);
  EXPECT_EQ(functions.size(), 14u);
  expect_same_rows(bank_02_8800_rows, bank_02_8800_row_count, rows);
  size_t with = 0;
  for (const auto& [entry, states] : kTable) with += !states.empty();
  EXPECT_EQ(with, kAliases.size());
}

TEST_F(Unit02_8800Structure, FunctionsRegisterTheirNames) {
  for (const auto& [entry, states] : kTable)
    for (char s : states) {
      const int v = s - '0';
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      g_cpu.pb = 0x02;
      enter_width_state(v);
      g_fake->deadline_at = 1;
      EXPECT_EQ(dispatch_row(entry)->variants[v](&g_cpu), RECOMP_YIELD);
      char want[32];
      std::snprintf(want, sizeof want, "bank_02_%04X_M%dX%d", entry & 0xFFFF, v >> 1, v & 1);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, want);
      EXPECT_EQ(yield_pc(), (long)entry);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
}

// The aliases choose by M * 2 + X: $8F22 and $8F2F with M = 0 run their
// M0X0 functions, with X = 1 the interpreter; $8AE0 with M = 1 runs its
// function for either X; the others run the interpreter in every state but
// M1X0.
TEST_F(Unit02_8800Structure, AliasesPickTheVariantOrTheInterpreter) {
  for (const auto& [entry, alias] : kAliases)
    for (int v = 0; v < 4; v++) {
      const bool native = kTable.at(entry).find((char)('0' + v)) != std::string::npos;
      if (native && v == 2) continue;
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      g_cpu.pb = 0x02;
      enter_width_state(v);
      EXPECT_EQ(alias(&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (native) {
        char want[32];
        std::snprintf(want, sizeof want, "bank_02_%04X_M%dX%d", entry & 0xFFFF, v >> 1, v & 1);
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

// Dispatch to a row without a function goes to the interpreter.
TEST_F(Unit02_8800Structure, InterpreterRowsNeverRunNativeCode) {
  for (const auto& [a, states] : kTable) {
    if (!states.empty()) continue;
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << a << " state " << v);
      reset_machine();
      enter_width_state(v);
      EXPECT_EQ(dispatch_has_native(&g_cpu, a), 0);
      EXPECT_EQ(dispatch_call(&g_cpu, a, 0x01F2, a), 0);
      auto gone = calls_of("interp_indirect_goto");
      ASSERT_EQ(gone.size(), 1u);
      EXPECT_EQ(gone[0].target, a);
      EXPECT_EQ(g_cpu.pb, 0x02);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
  }
}

}  // namespace

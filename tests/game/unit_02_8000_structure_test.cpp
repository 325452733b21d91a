// The unit $02:8000-$87FF as generated: its dispatch rows (the compiled
// entries and the rows the interpreter runs), the names its functions
// register and its void aliases.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each row and the states that have a function ("2" M1X0); an empty string:
// a row run by the interpreter.
const EntryTable kTable = {
    {0x028000, ""},  {0x0280A0, ""},  {0x028187, ""},  {0x0283A8, ""},
    {0x028532, "2"}, {0x02853D, ""},  {0x028600, "2"}, {0x028725, "2"},
};

const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x028532, bank_02_8532}, {0x028600, bank_02_8600}, {0x028725, bank_02_8725}};
void enter_state(int v) { rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4)); }

class Unit02_8000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_8000Structure, RowsMatchTheEntryTable) {
  auto rows = dispatch_rows_between(0x028000, 0x0287FF);
  const std::set<RecompFn> functions = expect_rows_match_table(rows, kTable);
  EXPECT_EQ(functions.size(), 3u);
  expect_same_rows(bank_02_8000_rows, bank_02_8000_row_count, rows);
}

TEST_F(Unit02_8000Structure, FunctionsRegisterTheirNames) {
  for (const auto& [entry, states] : kTable)
    for (char s : states) {
      const int v = s - '0';
      SCOPED_TRACE(testing::Message() << std::hex << entry);
      reset_machine();
      g_cpu.pb = 0x02;
      enter_state(v);
      g_fake->deadline_at = 1;
      EXPECT_EQ(dispatch_row(entry)->variants[v](&g_cpu), RECOMP_YIELD);
      char want[32];
      std::snprintf(want, sizeof want, "bank_02_%04X_M1X0", entry & 0xFFFF);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, want);
      EXPECT_EQ(yield_pc(), (long)entry);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
}

// Every alias runs its M1X0 function for M = 1, X = 0 and the interpreter in
// the other three states.
TEST_F(Unit02_8000Structure, AliasesPickTheVariantOrTheInterpreter) {
  for (const auto& [entry, alias] : kAliases)
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      enter_state(v);
      // $8600's calls of the interpreted $8611 return as the interpreter would.
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
      EXPECT_EQ(alias(&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (v == 2) {
        char want[32];
        std::snprintf(want, sizeof want, "bank_02_%04X_M1X0", entry & 0xFFFF);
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
TEST_F(Unit02_8000Structure, InterpreterRowsNeverRunNativeCode) {
  for (const auto& [a, states] : kTable) {
    if (!states.empty()) continue;
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << a << " state " << v);
      reset_machine();
      enter_state(v);
      EXPECT_EQ(dispatch_has_native(&g_cpu, a), 0);
      EXPECT_EQ(dispatch_call(&g_cpu, a, 0x01F2, a), 0);
      auto gone = calls_of("interp_indirect_goto");
      ASSERT_EQ(gone.size(), 1u);
      EXPECT_EQ(gone[0].target, a);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
  }
}

}  // namespace

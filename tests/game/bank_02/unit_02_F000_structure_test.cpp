// The unit $02:F000-$F7FF as generated: its dispatch rows, the names its
// functions register, its void aliases and the rows that only the
// interpreter runs.
#include <map>
#include <set>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each entry with a function: M * 2 + X of its variants; "" for the rows
// that only the interpreter runs.
const EntryTable kRows = {{0x02F0C0, "3"}, {0x02F0F5, "2"}, {0x02F120, ""},  {0x02F1FE, "3"},
                          {0x02F410, ""},  {0x02F483, "3"}, {0x02F4AB, "3"}, {0x02F541, "3"},
                          {0x02F583, "3"}, {0x02F5A3, "3"}, {0x02F5C3, "3"}};

EntryTable native_entries() {
  EntryTable t;
  for (const auto& [entry, states] : kRows)
    if (!states.empty()) t[entry] = states;
  return t;
}

const RecompAliasFn kAliases[] = {bank_02_F0C0, bank_02_F0F5, bank_02_F1FE, bank_02_F483, bank_02_F4AB,
                                  bank_02_F541, bank_02_F583, bank_02_F5A3, bank_02_F5C3};

class Unit02_F000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_F000Structure, RowsMatchTheEntryTable) {
  auto run = dispatch_rows_between(0x02F000, 0x02F7FF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, kRows);
  EXPECT_EQ(functions.size(), 9u);
  EXPECT_EQ(run.size(), 11u);
  expect_same_rows(bank_02_F000_rows, bank_02_F000_row_count, run);
}

TEST_F(Unit02_F000Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(native_entries()); }

TEST_F(Unit02_F000Structure, InterpreterRowsNeverRunNativeCode) {
  expect_rows_never_run_native_code(interpreter_rows(kRows));
}

// The sprite routines touch only work RAM and ROM tables, so their aliases
// run them; the transfer start, the display load and the handler call are
// left to their own tests.
TEST_F(Unit02_F000Structure, AliasesPickTheVariantOrTheInterpreter) {
  const EntryTable native = native_entries();
  expect_aliases_pick_the_variant_or_the_interpreter(
      aliases_by_entry(native, kAliases), native,
      [](uint32_t e) { return e != 0x02F0C0 && e != 0x02F0F5 && e != 0x02F5C3; },
      [] {
        g_cpu.pb = 0x02;
        g_cpu.db = 0x7E;
        g_cpu.s = 0x01F0;
      });
}

TEST(Unit02_F000StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(3);
        g_cpu.pb = 0x02;
        g_fake->tier_down_result = 2;
        bank_02_F0C0(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_02_F0C0");
}

}  // namespace

// The unit $02:E800-$EFFF as generated: its dispatch rows, the names its
// functions register, its void aliases (in entry order, each naming its base
// name) and the rows that only the interpreter runs.
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each entry with a function: M * 2 + X of its variants; "" for the rows
// that only the interpreter runs.
const EntryTable kRows = {{0x02E8CD, "3"}, {0x02E905, "3"}, {0x02E930, "3"}, {0x02E969, "3"},
                          {0x02E992, "3"}, {0x02E9F7, "3"}, {0x02EA60, "3"}, {0x02EA7F, "3"},
                          {0x02EA9F, "3"}, {0x02EACA, "23"}, {0x02EB00, "2"}, {0x02EB14, "3"},
                          {0x02EB30, "3"}, {0x02EB55, "3"}, {0x02EBD2, "2"}, {0x02EBEB, "2"},
                          {0x02EC45, "2"}, {0x02ED05, ""},   {0x02ED98, "3"}, {0x02EDFC, "3"},
                          {0x02EE1F, "1"}, {0x02EE91, "1"}, {0x02EEE7, ""}};

EntryTable native_entries() {
  EntryTable t;
  for (const auto& [entry, states] : kRows)
    if (!states.empty()) t[entry] = states;
  return t;
}

const RecompAliasFn kAliasOrder[] = {bank_02_E8CD, bank_02_E905, bank_02_E930, bank_02_E969, bank_02_E992,
                                     bank_02_E9F7, bank_02_EA60, bank_02_EA7F, bank_02_EA9F, bank_02_EACA,
                                     bank_02_EB00, bank_02_EB14, bank_02_EB30, bank_02_EB55, bank_02_EBD2,
                                     bank_02_EBEB, bank_02_EC45, bank_02_ED98, bank_02_EDFC, bank_02_EE1F,
                                     bank_02_EE91};

class Unit02_E800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_E800Structure, RowsMatchTheEntryTable) {
  auto run = dispatch_rows_between(0x02E800, 0x02EFFF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, kRows);
  EXPECT_EQ(functions.size(), 22u);
  EXPECT_EQ(run.size(), 23u);
  expect_same_rows(bank_02_E800_rows, bank_02_E800_row_count, run);
}

TEST_F(Unit02_E800Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(native_entries()); }

TEST_F(Unit02_E800Structure, InterpreterRowsNeverRunNativeCode) {
  expect_rows_never_run_native_code(interpreter_rows(kRows));
}

// $EACA's alias runs M1X0 and M1X1, the interpreter for M = 0; $EE1F's and
// $EE91's run their function only for M = 0, X = 1; the others run their one
// variant or the interpreter. The wait byte at $0AE6 is $FF, so that the
// wait routine goes on to its block move at once.
TEST_F(Unit02_E800Structure, AliasesPickTheVariantOrTheInterpreter) {
  const EntryTable native = native_entries();
  expect_aliases_pick_the_variant_or_the_interpreter(
      aliases_by_entry(native, kAliasOrder), native, [](uint32_t) { return true; },
      [] {
        g_cpu.pb = 0x02;
        g_cpu.db = 0x7E;
        g_cpu.d = 0x0A00;
        g_cpu.s = 0x01F0;
        g_ram[0x0AE6] = 0xFF;
      });
}

// A result the alias cannot pass on ends the process, naming the base name.
TEST(Unit02_E800StructureDeathTest, ANonZeroAliasResultAbortsWithTheBaseName) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(3);
        g_cpu.pb = 0x02;
        g_cpu.s = 0x1FFD;  // the entry guard hands the routine over at once
        g_fake->tier_down_result = 2;
        bank_02_EB14(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_02_EB14");
}

}  // namespace

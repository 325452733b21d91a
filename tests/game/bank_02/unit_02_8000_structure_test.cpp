// The unit $02:8000-$87FF as generated: its dispatch rows (the compiled
// entries and the rows the interpreter runs), the names its functions
// register and its void aliases.
#include <map>
#include <set>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each row and the states that have a function ("2" M1X0); an empty string:
// a row run by the interpreter.
const EntryTable kTable = {
    {0x028000, ""},  {0x0280A0, ""},  {0x028187, ""},  {0x0282F9, "2"}, {0x0283A8, ""},
    {0x028532, "2"}, {0x02853D, ""},  {0x028600, "2"}, {0x028611, "2"}, {0x028725, "2"},
};

const std::map<uint32_t, RecompAliasFn> kAliases = {{0x0282F9, bank_02_82F9},
                                                     {0x028532, bank_02_8532},
                                                     {0x028600, bank_02_8600},
                                                     {0x028611, bank_02_8611},
                                                     {0x028725, bank_02_8725}};

class Unit02_8000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_8000Structure, RowsMatchTheEntryTable) {
  auto rows = dispatch_rows_between(0x028000, 0x0287FF);
  const std::set<RecompFn> functions = expect_rows_match_table(rows, kTable);
  EXPECT_EQ(functions.size(), 5u);
  expect_same_rows(bank_02_8000_rows, bank_02_8000_row_count, rows);
}

TEST_F(Unit02_8000Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kTable); }

// Every alias runs its M1X0 function for M = 1, X = 0 and the interpreter in
// the other three states.
TEST_F(Unit02_8000Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(kAliases, kTable, [](uint32_t) { return true; }, [] {
    g_cpu.pb = 0x02;
    // Interpreted callees return at once.
    g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
  });
}

TEST_F(Unit02_8000Structure, InterpreterRowsNeverRunNativeCode) {
  expect_rows_never_run_native_code(interpreter_rows(kTable));
}

}  // namespace

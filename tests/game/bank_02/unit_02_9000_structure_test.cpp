// The unit $02:9000-$97FF as generated: its dispatch rows (the compiled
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
    {0x02902A, ""},  {0x0290A0, ""},  {0x0290E2, ""},  {0x029109, ""}, {0x029136, ""}, {0x0291A0, ""}, {0x029209, ""},
    {0x029291, ""},  {0x02933C, ""},  {0x0293BE, ""},  {0x0293C4, ""}, {0x029426, ""}, {0x029469, ""}, {0x0294BE, ""},
    {0x029512, ""},  {0x0295C7, "2"}, {0x0295DE, "2"}, {0x0295ED, ""}, {0x029626, ""}, {0x0296B4, ""}, {0x0296D4, ""},
    {0x029727, "2"}, {0x02974D, "2"}, {0x029761, ""},  {0x02976D, ""}, {0x02978B, ""}, {0x029797, ""}, {0x0297B8, ""},
    {0x0297BE, ""},  {0x0297CD, ""},  {0x0297D3, ""},  {0x0297D9, "2"}, {0x0297F6, "2"}, {0x0297FF, "2"},
};

const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x0295C7, bank_02_95C7}, {0x0295DE, bank_02_95DE}, {0x029727, bank_02_9727}, {0x02974D, bank_02_974D},
    {0x0297D9, bank_02_97D9}, {0x0297F6, bank_02_97F6}, {0x0297FF, bank_02_97FF}};

class Unit02_9000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_9000Structure, RowsMatchTheEntryTable) {
  auto rows = dispatch_rows_between(0x029000, 0x0297FF);
  const std::set<RecompFn> functions = expect_rows_match_table(rows, kTable);
  EXPECT_EQ(functions.size(), 7u);
  expect_same_rows(bank_02_9000_rows, bank_02_9000_row_count, rows);
}

TEST_F(Unit02_9000Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kTable); }

// Every alias runs its M1X0 function for M = 1, X = 0 and the interpreter in
// the other three states.
TEST_F(Unit02_9000Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(kAliases, kTable, [](uint32_t) { return true; }, [] {
    g_cpu.pb = 0x02;
    // Interpreted callees return at once.
    g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
  });
}

TEST_F(Unit02_9000Structure, InterpreterRowsNeverRunNativeCode) {
  expect_rows_never_run_native_code(interpreter_rows(kTable));
}

}  // namespace

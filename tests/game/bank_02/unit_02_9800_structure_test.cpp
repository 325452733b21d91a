// The unit $02:9800-$9FFF as generated: its dispatch rows (the compiled
// entries and the rows the interpreter runs),
// the names its functions register and its void aliases.
#include <map>
#include <set>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each row and the states that have a function ("2" M1X0, "0" M0X0); an
// empty string: a row run by the interpreter.
const EntryTable kTable = {
    {0x029812, "2"}, {0x029820, "2"}, {0x02982E, "2"}, {0x029836, "2"}, {0x029844, "2"}, {0x029854, "2"},
    {0x029864, "2"}, {0x029868, "2"}, {0x02987E, "2"}, {0x029886, "2"}, {0x02988E, "2"}, {0x029895, "2"},
    {0x029904, "2"}, {0x029964, "2"}, {0x02999D, "2"}, {0x0299C4, "2"}, {0x0299DA, ""},  {0x029A4A, "2"},
    {0x029A69, "2"}, {0x029A7B, "2"}, {0x029A8B, "2"}, {0x029AA5, "2"}, {0x029AAE, "2"}, {0x029AD2, "0"},
    {0x029ADA, "2"}, {0x029B02, "0"}, {0x029B34, "2"}, {0x029B39, ""},  {0x029BE1, ""},  {0x029BED, ""},
    {0x029CCA, ""},  {0x029DF8, "2"}, {0x029E0A, "2"}, {0x029E12, "2"}, {0x029E36, "2"}, {0x029E5A, "2"},
    {0x029F43, ""},
};

const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x029812, bank_02_9812}, {0x029820, bank_02_9820}, {0x02982E, bank_02_982E}, {0x029836, bank_02_9836},
    {0x029844, bank_02_9844}, {0x029854, bank_02_9854}, {0x029864, bank_02_9864}, {0x029868, bank_02_9868},
    {0x02987E, bank_02_987E}, {0x029886, bank_02_9886}, {0x02988E, bank_02_988E}, {0x029895, bank_02_9895},
    {0x029904, bank_02_9904}, {0x029964, bank_02_9964}, {0x02999D, bank_02_999D}, {0x0299C4, bank_02_99C4},
    {0x029A4A, bank_02_9A4A}, {0x029A69, bank_02_9A69}, {0x029A7B, bank_02_9A7B}, {0x029A8B, bank_02_9A8B},
    {0x029AA5, bank_02_9AA5}, {0x029AAE, bank_02_9AAE}, {0x029AD2, bank_02_9AD2}, {0x029ADA, bank_02_9ADA},
    {0x029B02, bank_02_9B02}, {0x029B34, bank_02_9B34}, {0x029DF8, bank_02_9DF8}, {0x029E0A, bank_02_9E0A},
    {0x029E12, bank_02_9E12}, {0x029E36, bank_02_9E36}, {0x029E5A, bank_02_9E5A}};

class Unit02_9800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_9800Structure, RowsMatchTheEntryTable) {
  auto rows = dispatch_rows_between(0x029800, 0x029FFF);
  const std::set<RecompFn> functions = expect_rows_match_table(rows, kTable);
  EXPECT_EQ(functions.size(), 31u);
  EXPECT_EQ(kAliases.size(), 31u);
  expect_same_rows(bank_02_9800_rows, bank_02_9800_row_count, rows);
}

TEST_F(Unit02_9800Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kTable); }

// Every alias runs its function in the one state that has it (M = 1, X = 0,
// or M = 0, X = 0 for $9AD2 and $9B02) and the interpreter in the other three.
TEST_F(Unit02_9800Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(kAliases, kTable, [](uint32_t) { return true; }, [] {
    g_cpu.pb = 0x02;
    // Interpreted callees return at once.
    g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
  });
}

TEST_F(Unit02_9800Structure, InterpreterRowsNeverRunNativeCode) {
  expect_rows_never_run_native_code(interpreter_rows(kTable));
}

// A result the alias cannot pass on ends the process, naming the base name.
TEST(Unit02_9800StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(0);
        g_fake->interp_result = 3;
        bank_02_9B34(&g_cpu);
      },
      "non-local-return SKIP_3 leaked past void alias bank_02_9B34");
}

}  // namespace

// The unit $01:A800-$AFFF as generated: its 17 dispatch rows, the names its
// functions register and its void aliases.
#include <cstdio>
#include <iterator>
#include <set>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// This unit's entries: M * 2 + X of each function.
const EntryTable kNative = {
    {0x01A808, "2"},  {0x01A865, "2"},  {0x01A901, "02"}, {0x01A947, "2"},  {0x01A988, "2"},
    {0x01A9CD, "0"},  {0x01A9EE, "02"}, {0x01AA3B, "02"}, {0x01AB5D, "2"},  {0x01AE8A, "02"},
    {0x01AEE7, "2"},
    {0x01AEF7, "2"},  {0x01AF1A, "02"}, {0x01AF3A, "0"},  {0x01AF56, "2"},  {0x01AFB7, "2"},
    {0x01AFF0, "02"},
};
const RecompAliasFn kAliases[] = {bank_01_A808, bank_01_A865, bank_01_A901, bank_01_A947, bank_01_A988,
                                  bank_01_A9CD, bank_01_A9EE, bank_01_AA3B, bank_01_AB5D, bank_01_AE8A,
                                  bank_01_AEE7,
                                  bank_01_AEF7, bank_01_AF1A, bank_01_AF3A, bank_01_AF56, bank_01_AFB7,
                                  bank_01_AFF0};

class Unit01_A800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_A800Structure, RowsMatchTheEntryTable) {
  const EntryTable& table = kNative;
  ASSERT_EQ(table.size(), 17u);
  auto run = dispatch_rows_between(0x01A800, 0x01AFFF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 23u);
  expect_same_rows(bank_01_A800_rows, bank_01_A800_row_count, run);
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(Unit01_A800Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

// A stub in a state without a function runs its entry in the interpreter:
// $A9CD and $AF3A in every state but M0X0, $A947 and the group update $AB5D
// with M = 0, any entry with the X flag set.
TEST_F(Unit01_A800Structure, AliasesRunOtherStatesInTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(aliases_by_entry(kNative, kAliases), kNative,
                                                     [](uint32_t) { return false; });
}

TEST(Unit01_A800StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(2);
        g_fake->interp_result = 3;
        bank_01_AF3A(&g_cpu);
      },
      "non-local-return SKIP_3 leaked past void alias bank_01_AF3A");
}

}  // namespace

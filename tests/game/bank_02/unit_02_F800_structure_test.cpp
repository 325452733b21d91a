// The unit $02:F800-$FFFF as generated: its two dispatch rows, the names its
// functions register and its void aliases.
#include <map>
#include <set>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each string lists the width states that have a native variant, one digit per state with M as bit
// 1 and X as bit 0: "2" is M = 1 X = 0, "3" is M = 1 X = 1.
const EntryTable kNative = {{0x02FB09, "2"}, {0x02FEAB, "3"}};
// Kept in the same address order as kNative, since the two are handed to aliases_by_entry
// together.
const RecompAliasFn kAliases[] = {bank_02_FB09, bank_02_FEAB};

class Unit02_F800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// One state per entry gives one function per row, so both counts are 2; another state in kNative
// raises only the function count.
TEST_F(Unit02_F800Structure, RowsMatchTheEntryTable) {
  auto run = dispatch_rows_between(0x02F800, 0x02FFFF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, kNative);
  EXPECT_EQ(functions.size(), 2u);
  EXPECT_EQ(run.size(), 2u);
  expect_same_rows(bank_02_F800_rows, bank_02_F800_row_count, run);
}

TEST_F(Unit02_F800Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

TEST_F(Unit02_F800Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(
      aliases_by_entry(kNative, kAliases), kNative, [](uint32_t) { return true; },
      [] {
        g_cpu.pb = 0x02;
        g_cpu.db = 0x02;
        g_cpu.d = 0x0C00;
        g_cpu.s = 0x01F0;
      });
}

// State 3 is the one kNative lists for $FEAB, so the alias enters the native variant, whose
// hand-over yields the fake's result 2, the SKIP_2 of the message.
TEST(Unit02_F800StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(3);
        g_cpu.pb = 0x02;
        g_cpu.s = 0x1FFD;  // the entry guard hands the routine over at once
        g_fake->tier_down_result = 2;
        bank_02_FEAB(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_02_FEAB");
}

}  // namespace

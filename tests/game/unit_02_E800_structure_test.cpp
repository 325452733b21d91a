// The unit $02:E800-$EFFF as generated, for its entries $E8CD-$EB14: their
// dispatch rows, the names their functions register and their void aliases
// (in entry order, each naming its base name).
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each entry with a function: M * 2 + X of its variants.
const EntryTable kNative = {{0x02E8CD, "3"}, {0x02E905, "3"}, {0x02E930, "3"}, {0x02E969, "3"},
                            {0x02E992, "3"}, {0x02E9F7, "3"}, {0x02EA60, "3"}, {0x02EA7F, "3"},
                            {0x02EA9F, "3"}, {0x02EACA, "23"}, {0x02EB00, "2"}, {0x02EB14, "3"}};
const RecompAliasFn kAliasOrder[] = {bank_02_E8CD, bank_02_E905, bank_02_E930, bank_02_E969,
                                     bank_02_E992, bank_02_E9F7, bank_02_EA60, bank_02_EA7F,
                                     bank_02_EA9F, bank_02_EACA, bank_02_EB00, bank_02_EB14};

class Unit02_E800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// The unit's rows begin with these entries' rows, in address order.
TEST_F(Unit02_E800Structure, RowsMatchTheEntryTable) {
  auto run = dispatch_rows_between(0x02E800, 0x02EB2F);
  const std::set<RecompFn> functions = expect_rows_match_table(run, kNative);
  EXPECT_EQ(functions.size(), 13u);
  ASSERT_EQ(run.size(), 12u);
  ASSERT_GE(bank_02_E800_row_count, run.size());
  for (size_t i = 0; i < run.size(); i++) {
    EXPECT_EQ(bank_02_E800_rows[i].address, run[i]->address);
    for (int v = 0; v < 4; v++) EXPECT_EQ(bank_02_E800_rows[i].variants[v], run[i]->variants[v]);
  }
}

TEST_F(Unit02_E800Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

// $EACA's alias runs M1X0 and M1X1, the interpreter for M = 0; the others
// run their one variant or the interpreter.
TEST_F(Unit02_E800Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(
      aliases_by_entry(kNative, kAliasOrder), kNative, [](uint32_t) { return true; },
      [] {
        g_cpu.pb = 0x02;
        g_cpu.db = 0x7E;
        g_cpu.d = 0x0A00;
        g_cpu.s = 0x01F0;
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

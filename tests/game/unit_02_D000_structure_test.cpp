// The unit $02:D000-$D7FF as generated: its dispatch rows, the names its
// functions register, its void aliases and the rows that only the
// interpreter runs.
#include <map>
#include <set>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each entry with a function: M * 2 + X of its variants.
const EntryTable kNative = {
    {0x02D597, "02"}, {0x02D62D, "0"}, {0x02D6B3, "2"}, {0x02D6D0, "0"}, {0x02D734, "3"}, {0x02D784, "23"}};
const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x02D597, bank_02_D597}, {0x02D62D, bank_02_D62D}, {0x02D6B3, bank_02_D6B3}, {0x02D6D0, bank_02_D6D0},
    {0x02D734, bank_02_D734}, {0x02D784, bank_02_D784}};
// The rows that only the interpreter runs, whatever M and X.
const uint32_t kInterpreterOnly[] = {0x02D0FE, 0x02D132, 0x02D149, 0x02D302, 0x02D32D, 0x02D358, 0x02D389,
                                     0x02D489, 0x02D4F7, 0x02D5BB, 0x02D66F};

class Unit02_D000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_D000Structure, RowsMatchTheEntryTable) {
  EntryTable table = kNative;
  for (uint32_t a : kInterpreterOnly) table[a] = "";
  auto run = dispatch_rows_between(0x02D000, 0x02D7FF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 8u);
  EXPECT_EQ(run.size(), 17u);
  expect_same_rows(bank_02_D000_rows, bank_02_D000_row_count, run);
}

TEST_F(Unit02_D000Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

TEST_F(Unit02_D000Structure, InterpreterRowsNeverRunNativeCode) { expect_rows_never_run_native_code(kInterpreterOnly); }

// The mask fetch reads only ROM and the direct page, so its aliases run it
// to its return; the other two are left to their own tests.
TEST_F(Unit02_D000Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(
      kAliases, kNative, [](uint32_t e) { return e == 0x02D597; },
      [] {
        g_cpu.pb = 0x02;
        g_cpu.db = 0x02;
        g_cpu.d = 0x0A00;
        g_cpu.s = 0x01F0;
      });
}

TEST(Unit02_D000StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(0);
        g_fake->interp_result = 2;
        bank_02_D6B3(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_02_D6B3");
}

}  // namespace

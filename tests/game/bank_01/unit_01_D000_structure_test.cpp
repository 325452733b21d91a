// The units $01:D000-$D7FF and $01:D800-$DFFF as generated: their 38
// dispatch rows, the names their 20 functions register, their void aliases
// and the rows that only the interpreter runs.
#include <cstdio>
#include <iterator>
#include <map>
#include <set>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each entry with a function: M * 2 + X of its variants.
const EntryTable kNative = {
    {0x01D041, "2"}, {0x01D051, "2"}, {0x01D069, "2"}, {0x01D0BB, "0"}, {0x01D120, "2"},
    {0x01D14E, "2"}, {0x01D226, "0"}, {0x01D2AC, "0"}, {0x01D2B9, "0"}, {0x01D2CC, "0"},
    {0x01D346, "2"}, {0x01D386, "2"}, {0x01D5B3, "2"}, {0x01D96D, "2"}, {0x01D987, "2"},
    {0x01D98F, "2"}, {0x01DF65, "2"}, {0x01DF72, "2"}, {0x01DF92, "2"}, {0x01DFCC, "2"},
};
const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x01D041, bank_01_D041}, {0x01D051, bank_01_D051}, {0x01D069, bank_01_D069}, {0x01D0BB, bank_01_D0BB},
    {0x01D120, bank_01_D120}, {0x01D14E, bank_01_D14E}, {0x01D226, bank_01_D226}, {0x01D2AC, bank_01_D2AC},
    {0x01D2B9, bank_01_D2B9}, {0x01D2CC, bank_01_D2CC}, {0x01D346, bank_01_D346}, {0x01D386, bank_01_D386},
    {0x01D5B3, bank_01_D5B3}, {0x01D96D, bank_01_D96D}, {0x01D987, bank_01_D987}, {0x01D98F, bank_01_D98F},
    {0x01DF65, bank_01_DF65}, {0x01DF72, bank_01_DF72}, {0x01DF92, bank_01_DF92}, {0x01DFCC, bank_01_DFCC},
};
// The rows that only the interpreter runs, whatever M and X.
const uint32_t kInterpreterOnly[] = {
    0x01D0A5, 0x01D2DF, 0x01D603, 0x01D6A9, 0x01D6BD, 0x01D6C4, 0x01D6D1, 0x01D6D6, 0x01D6E1,
    0x01D82D, 0x01D8B5, 0x01D91B, 0x01D995, 0x01D9A5, 0x01DA22, 0x01DA7D, 0x01DC25, 0x01DC3B,
};

class Unit01_D000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_D000Structure, RowsMatchTheEntryTable) {
  EntryTable table = kNative;
  for (uint32_t a : kInterpreterOnly) table[a] = "";
  auto run = dispatch_rows_between(0x01D000, 0x01DFFF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 20u);
  for (const DispatchEntry* r : run) {
    EXPECT_EQ(r->variants[1], nullptr) << std::hex << r->address;
    EXPECT_EQ(r->variants[3], nullptr) << std::hex << r->address;
  }

  // Each unit's own run holds its half, in address order: 13 functions and
  // 9 interpreter rows below $D800, 7 and 9 above.
  auto low = dispatch_rows_between(0x01D000, 0x01D7FF);
  auto high = dispatch_rows_between(0x01D800, 0x01DFFF);
  EXPECT_EQ(low.size(), 22u);
  EXPECT_EQ(high.size(), 16u);
  expect_same_rows(bank_01_D000_rows, bank_01_D000_row_count, low);
  expect_same_rows(bank_01_D800_rows, bank_01_D800_row_count, high);
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(Unit01_D000Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

// Dispatch to a row without a function, in any state, goes to the
// interpreter without running native code.
TEST_F(Unit01_D000Structure, InterpreterRowsNeverRunNativeCode) { expect_rows_never_run_native_code(kInterpreterOnly); }

// A stub in a state without a function runs its entry in the interpreter.
TEST_F(Unit01_D000Structure, AliasesRunOtherStatesInTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(kAliases, kNative, [](uint32_t) { return false; });
}

// A result the alias cannot pass on ends the process, naming the base name.
TEST(Unit01_D000StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(2);
        g_fake->interp_result = 2;
        bank_01_D0BB(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_01_D0BB");
}

}  // namespace

// The unit $01:C000-$C7FF as generated: its 48 dispatch rows, the names its
// 28 functions register, its 25 void aliases and the rows that only the
// interpreter runs.
#include <cstdio>
#include <iterator>
#include <set>

#include "runtime/exec/contract/recomp_check.h"
#include "tests/game/function_spans.h"
#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// This unit's entries: M * 2 + X of each function.
const EntryTable kNative = {
    {0x01C073, "2"},  {0x01C0DD, "0"}, {0x01C11A, "0"},  {0x01C208, "0"}, {0x01C2DF, "0"},
    {0x01C2F1, "0"},  {0x01C2FC, "0"}, {0x01C300, "0"},  {0x01C307, "0"}, {0x01C316, "0"},
    {0x01C388, "0"},  {0x01C3A5, "0"}, {0x01C40A, "0"},  {0x01C42D, "2"}, {0x01C450, "2"},
    {0x01C457, "0"},  {0x01C488, "02"}, {0x01C542, "2"}, {0x01C589, "02"}, {0x01C619, "2"},
    {0x01C65D, "2"},  {0x01C6A1, "02"}, {0x01C71F, "2"}, {0x01C751, "2"},  {0x01C7ED, "2"},
};
const RecompAliasFn kAliases[] = {
    bank_01_C073, bank_01_C0DD, bank_01_C11A, bank_01_C208, bank_01_C2DF, bank_01_C2F1, bank_01_C2FC,
    bank_01_C300, bank_01_C307, bank_01_C316, bank_01_C388, bank_01_C3A5, bank_01_C40A, bank_01_C42D,
    bank_01_C450, bank_01_C457, bank_01_C488, bank_01_C542, bank_01_C589, bank_01_C619, bank_01_C65D,
    bank_01_C6A1, bank_01_C71F, bank_01_C751, bank_01_C7ED};
// The rows that only the interpreter runs, whatever M and X.
const uint32_t kInterpreterOnly[] = {
    0x01C003, 0x01C030, 0x01C0B2, 0x01C0F9, 0x01C129, 0x01C149, 0x01C16A, 0x01C186,
    0x01C1AA, 0x01C1F4, 0x01C21F, 0x01C226, 0x01C22D, 0x01C241, 0x01C264, 0x01C2B8,
    0x01C32D, 0x01C347, 0x01C366, 0x01C389, 0x01C49F, 0x01C4D2, 0x01C4F6,
};
EntryTable window_table() {
  EntryTable t = kNative;
  for (uint32_t a : kInterpreterOnly) t[a] = "";
  return t;
}

class Unit01_C000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_C000Structure, RowsMatchTheEntryTable) {
  EXPECT_EQ(std::size(kInterpreterOnly), 23u);
  EXPECT_EQ(kNative.size(), 25u);
  EXPECT_EQ(std::size(kAliases), 25u);
  const EntryTable table = window_table();
  ASSERT_EQ(table.size(), 48u);
  auto run = dispatch_rows_between(0x01C000, 0x01C7FF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 28u);
  for (const DispatchEntry* r : run) {
    EXPECT_EQ(r->variants[1], nullptr) << std::hex << r->address;
    EXPECT_EQ(r->variants[3], nullptr) << std::hex << r->address;
  }
  expect_same_rows(bank_01_C000_rows, bank_01_C000_row_count, run);
  // $C7ED's bytes from $C800 on belong to no row of the next window.
  EXPECT_TRUE(dispatch_rows_between(0x01C800, 0x01C839).empty());
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(Unit01_C000Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

// Dispatch to a row without a function, in any state, goes to the
// interpreter without running native code.
TEST_F(Unit01_C000Structure, InterpreterRowsNeverRunNativeCode) { expect_rows_never_run_native_code(kInterpreterOnly); }

// A stub in a state without a function runs its entry in the interpreter.
TEST_F(Unit01_C000Structure, AliasesRunOtherStatesInTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(aliases_by_entry(kNative, kAliases), kNative,
                                                     [](uint32_t) { return false; });
}

// The guest instructions each function translates: one boundary each.
TEST_F(Unit01_C000Structure, EachFunctionEmbodiesItsInstructions) {
  struct Count {
    const char* name;
    uint32_t first, last;
  } counts[] = {
      {"bank_01_C073_M1X0", 0x01C073, 0x01C0B1}, {"bank_01_C0DD_M0X0", 0x01C0DD, 0x01C0F8},
      {"bank_01_C11A_M0X0", 0x01C11A, 0x01C128}, {"bank_01_C208_M0X0", 0x01C208, 0x01C22C},
      {"bank_01_C2DF_M0X0", 0x01C2DF, 0x01C2F0}, {"bank_01_C2F1_M0X0", 0x01C2F1, 0x01C2FB},
      {"bank_01_C2FC_M0X0", 0x01C2FC, 0x01C2FF}, {"bank_01_C300_M0X0", 0x01C300, 0x01C306},
      {"bank_01_C307_M0X0", 0x01C307, 0x01C315}, {"bank_01_C316_M0X0", 0x01C316, 0x01C32C},
      {"bank_01_C388_M0X0", 0x01C388, 0x01C388}, {"bank_01_C3A5_M0X0", 0x01C3A5, 0x01C3A5},
      // The block moves are not embodied: the interpreter runs them.
      {"bank_01_C40A_M0X0", 0x01C40A, 0x01C416}, {"bank_01_C42D_M1X0", 0x01C42D, 0x01C449},
      {"bank_01_C450_M1X0", 0x01C450, 0x01C456}, {"bank_01_C457_M0X0", 0x01C457, 0x01C487},
      {"bank_01_C488_M0X0", 0x01C488, 0x01C49E}, {"bank_01_C488_M1X0", 0x01C488, 0x01C49E},
      {"bank_01_C542_M1X0", 0x01C542, 0x01C580},
      {"bank_01_C589_M0X0", 0x01C589, 0x01C618}, {"bank_01_C589_M1X0", 0x01C589, 0x01C618},
      {"bank_01_C619_M1X0", 0x01C619, 0x01C65C}, {"bank_01_C65D_M1X0", 0x01C65D, 0x01C6A0},
      {"bank_01_C6A1_M0X0", 0x01C6A1, 0x01C713}, {"bank_01_C6A1_M1X0", 0x01C6A1, 0x01C713},
      {"bank_01_C71F_M1X0", 0x01C71F, 0x01C750}, {"bank_01_C751_M1X0", 0x01C751, 0x01C7EC},
      {"bank_01_C7ED_M1X0", 0x01C7ED, 0x01C839},
  };
  for (const Count& c : counts) expect_function_embodies(c.name, c.first, c.last);
}

// A result the alias cannot pass on ends the process, naming the base name.
TEST(Unit01_C000StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(1);
        g_fake->interp_result = 2;
        bank_01_C751(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_01_C751");
}

}  // namespace

// The unit $01:8800-$8FFF as generated: its 24 dispatch rows, the names its
// 28 functions register and its 24 void aliases.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each row and the states that have a function ("0" M0X0, "2" M1X0); an
// empty string: a row run by the interpreter.
const EntryTable kTable = {
    {0x01880C, "2"}, {0x018860, "2"}, {0x0188CD, "02"}, {0x018A2D, "2"}, {0x018AE5, "2"},
    {0x018B30, "0"}, {0x018B76, "02"}, {0x018B83, "02"}, {0x018B90, "2"}, {0x018C1F, "2"},
    {0x018C3D, "2"}, {0x018C5B, "2"}, {0x018C84, "2"},  {0x018CB0, "02"}, {0x018DF3, "2"},
    {0x018E07, "2"}, {0x018E1E, "2"}, {0x018EA7, "2"},  {0x018EB9, "2"}, {0x018F0E, "2"},
    {0x018F2E, "2"}, {0x018F50, "2"}, {0x018F6F, "2"},  {0x018F8E, "2"},
};

const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x01880C, bank_01_880C}, {0x018860, bank_01_8860}, {0x0188CD, bank_01_88CD}, {0x018A2D, bank_01_8A2D},
    {0x018AE5, bank_01_8AE5}, {0x018B30, bank_01_8B30}, {0x018B76, bank_01_8B76}, {0x018B83, bank_01_8B83},
    {0x018B90, bank_01_8B90}, {0x018C1F, bank_01_8C1F}, {0x018C3D, bank_01_8C3D}, {0x018C5B, bank_01_8C5B},
    {0x018C84, bank_01_8C84}, {0x018CB0, bank_01_8CB0}, {0x018DF3, bank_01_8DF3}, {0x018E07, bank_01_8E07},
    {0x018E1E, bank_01_8E1E}, {0x018EA7, bank_01_8EA7}, {0x018EB9, bank_01_8EB9}, {0x018F0E, bank_01_8F0E},
    {0x018F2E, bank_01_8F2E}, {0x018F50, bank_01_8F50}, {0x018F6F, bank_01_8F6F}, {0x018F8E, bank_01_8F8E},
};

class Unit01_8800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_8800Structure, RowsMatchTheEntryTable) {
  auto rows = dispatch_rows_between(0x018800, 0x018FFF);
  const std::set<RecompFn> functions = expect_rows_match_table(rows, kTable);
  EXPECT_EQ(functions.size(), 28u);
  expect_same_rows(bank_01_8800_rows, bank_01_8800_row_count, rows);
  EXPECT_EQ(kAliases.size(), kTable.size());
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(Unit01_8800Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kTable); }

// The aliases choose by M * 2 + X: a state with a function runs it (for the
// routines with two variants, each its own), the others run the entry in the
// interpreter ($8B30 with M = 1 among them).
TEST_F(Unit01_8800Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(
      kAliases, kTable, [](uint32_t entry) { return kTable.at(entry).size() >= 2; },
      [] {
        g_cpu.pb = 0x01;
        g_cpu.db = 0x00;       // $88CD hands over at its multiplier store
        g_ram[0x19B4] = 0x80;  // $8CB0 only hides its figure
      });
}

// $8B30 has only its M0X0 function: dispatch there with M = 1 finds none
// and runs the entry in the interpreter.
TEST_F(Unit01_8800Structure, DispatchToTheSecondEntryWithMOneIsInterpreted) {
  for (int v : {2, 3}) {
    SCOPED_TRACE(v);
    reset_machine();
    enter_width_state(v);
    EXPECT_EQ(dispatch_has_native(&g_cpu, 0x018B30), 0);
    EXPECT_EQ(dispatch_call(&g_cpu, 0x018B30, 0x01F2, 0x8B30), 0);
    auto gone = calls_of("interp_indirect_goto");
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].target, 0x018B30u);
    EXPECT_EQ(g_cpu.pb, 0x01);
    EXPECT_TRUE(g_marks.empty());
    EXPECT_TRUE(g_fake->insn_pcs.empty());
  }
  reset_machine();
  enter_width_state(0);
  EXPECT_EQ(dispatch_has_native(&g_cpu, 0x018B30), 1);
}

}  // namespace

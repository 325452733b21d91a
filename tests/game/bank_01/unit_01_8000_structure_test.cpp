// The unit $01:8000-$87FF as generated: its dispatch rows, the names its
// functions register and its void aliases.
#include <cstdio>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

struct Row {
  uint32_t address;
  int variant;  // M * 2 + X; -1: a row without any variant
  RecompAliasFn alias;
};
const Row kRows[] = {
    {0x0180FB, 2, bank_01_80FB}, {0x01817C, 2, bank_01_817C}, {0x0181BA, 2, bank_01_81BA},
    {0x0181DC, 2, bank_01_81DC}, {0x018208, 2, bank_01_8208}, {0x01822F, 0, bank_01_822F},
    {0x0182F1, 2, bank_01_82F1}, {0x0182F2, -1, nullptr},     {0x018320, 0, bank_01_8320},
    {0x018337, 0, bank_01_8337}, {0x01836D, 2, bank_01_836D}, {0x0183BF, 2, bank_01_83BF},
    {0x0183CB, 2, bank_01_83CB}, {0x0183CC, 2, bank_01_83CC}, {0x018401, 2, bank_01_8401},
    {0x018436, 2, bank_01_8436}, {0x01845E, 2, bank_01_845E}, {0x018493, 2, bank_01_8493},
    {0x0184B9, 2, bank_01_84B9}, {0x0184E1, 2, bank_01_84E1}, {0x018522, 2, bank_01_8522},
    {0x018528, 2, bank_01_8528}, {0x01855F, 2, bank_01_855F}, {0x01857B, 2, bank_01_857B},
    {0x0185DB, 2, bank_01_85DB}, {0x018673, 2, bank_01_8673}, {0x0186B5, 2, bank_01_86B5},
    {0x0186C8, 2, bank_01_86C8}, {0x0186DC, 2, bank_01_86DC}, {0x0186DD, 2, bank_01_86DD},
    {0x018736, 2, bank_01_8736}, {0x01877A, 2, bank_01_877A}, {0x01879F, 2, bank_01_879F},
    {0x0187E1, 2, bank_01_87E1},
};

class Unit01_8000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// The whole unit: 34 rows, 33 functions (30 M1X0, three M0X0), $82F2
// without a variant; the unit's own run of rows is the program's.
TEST_F(Unit01_8000Structure, RowsMatchTheEntryTable) {
  EntryTable table;
  for (const Row& r : kRows) table[r.address] = r.variant < 0 ? "" : std::string(1, (char)('0' + r.variant));
  auto rows = dispatch_rows_between(0x018000, 0x0187FF);
  std::set<RecompFn> functions = expect_rows_match_table(rows, table);
  EXPECT_EQ(functions.size(), 33u);
  size_t m0 = 0;
  for (const Row& r : kRows) m0 += r.variant == 0;
  EXPECT_EQ(m0, 3u);
  expect_same_rows(bank_01_8000_rows, bank_01_8000_row_count, rows);
}

// Each row holds its one function, which registers its own name and yields
// at its entry when the deadline is already due.
TEST_F(Unit01_8000Structure, RowsHoldTheirOneFunction) {
  auto rows = dispatch_rows_between(0x018000, 0x0187FF);
  ASSERT_EQ(rows.size(), std::size(kRows));
  for (size_t i = 0; i < rows.size(); i++) {
    const DispatchEntry& r = *rows[i];
    const Row& want = kRows[i];
    SCOPED_TRACE(testing::Message() << std::hex << want.address);
    ASSERT_EQ(r.address, want.address);
    if (want.variant < 0) continue;

    reset_machine();
    g_cpu.pb = 0x01;
    enter_width_state(want.variant);
    g_fake->deadline_at = 1;
    EXPECT_EQ(r.variants[want.variant](&g_cpu), RECOMP_YIELD);
    char name[32];
    std::snprintf(name, sizeof name, "bank_01_%04X_M%dX%d", want.address & 0xFFFF, want.variant >> 1,
                  want.variant & 1);
    ASSERT_EQ(g_marks.size(), 1u);
    EXPECT_EQ(g_marks[0].func, name);
    EXPECT_EQ(yield_pc(), (long)want.address);
    EXPECT_EQ(recomp_stack_depth(), 0) << "the frame is popped before the yield";
  }
}

// In every other state the stub runs its entry in the interpreter.
TEST_F(Unit01_8000Structure, AliasesRunOtherStatesInTheInterpreter) {
  for (const Row& r : kRows)
    for (int v = 0; v < 4; v++) {
      if (v == r.variant || !r.alias) continue;
      SCOPED_TRACE(testing::Message() << std::hex << r.address << " state " << v);
      reset_machine();
      enter_width_state(v);
      EXPECT_EQ(r.alias(&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      ASSERT_EQ(fb.size(), 1u);
      EXPECT_EQ(fb[0].target, r.address);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
}

// A result the alias cannot pass on ends the process, naming the base name.
TEST(Unit01_8000StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(1);
        g_fake->interp_result = 2;
        bank_01_80FB(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_01_80FB");
}

}  // namespace

// The unit $01:8000-$87FF as generated: its dispatch rows, the names its
// functions register and its void aliases.
#include <cstdio>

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
};
// The window wipe, display update, scroll handlers and direction step of
// $8528-$87E1 are not generated yet.
const uint32_t kPending[] = {0x018528, 0x01855F, 0x01857B, 0x0185DB, 0x018673, 0x0186B5, 0x0186C8,
                             0x0186DC, 0x0186DD, 0x018736, 0x01877A, 0x01879F, 0x0187E1};

class Unit01_8000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

void enter_state(int v) { rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4)); }

// Each row holds its one function, which registers its own name and yields
// at its entry when the deadline is already due; $82F2 holds none.
TEST_F(Unit01_8000Structure, RowsHoldTheirOneFunction) {
  auto rows = dispatch_rows_between(0x018000, 0x0187FF);
  ASSERT_EQ(rows.size(), std::size(kRows));
  for (size_t i = 0; i < rows.size(); i++) {
    const DispatchEntry& r = *rows[i];
    const Row& want = kRows[i];
    SCOPED_TRACE(testing::Message() << std::hex << want.address);
    ASSERT_EQ(r.address, want.address);
    for (int v = 0; v < 4; v++) EXPECT_EQ(r.variants[v] != nullptr, v == want.variant) << "state " << v;
    EXPECT_EQ(r.flags, 0);
    if (want.variant < 0) continue;

    reset_machine();
    g_cpu.pb = 0x01;
    enter_state(want.variant);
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
  for (uint32_t a : kPending)
    for (const DispatchEntry* r : rows) EXPECT_NE(r->address, a) << std::hex << a;
}

// In every other state the stub runs its entry in the interpreter.
TEST_F(Unit01_8000Structure, AliasesRunOtherStatesInTheInterpreter) {
  for (const Row& r : kRows)
    for (int v = 0; v < 4; v++) {
      if (v == r.variant || !r.alias) continue;
      SCOPED_TRACE(testing::Message() << std::hex << r.address << " state " << v);
      reset_machine();
      enter_state(v);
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
        enter_state(1);
        g_fake->interp_result = 2;
        bank_01_80FB(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_01_80FB");
}

}  // namespace

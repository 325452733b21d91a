// The unit $0C:8000-$97FF as generated: its dispatch rows, the names its
// functions register and its void aliases.
#include <cstdio>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

struct Row {
  uint32_t address;
  int variant;  // M * 2 + X
  RecompAliasFn alias;
};
const Row kRows[] = {
    {0x0C8013, 2, bank_0C_8013}, {0x0C8071, 2, bank_0C_8071}, {0x0C8224, 2, bank_0C_8224},
    {0x0C83CB, 0, bank_0C_83CB}, {0x0C849E, 2, bank_0C_849E}, {0x0C87E9, 2, bank_0C_87E9},
    {0x0C87ED, 2, bank_0C_87ED}, {0x0C88EB, 2, bank_0C_88EB}, {0x0C88F8, 2, bank_0C_88F8},
    {0x0C8948, 0, bank_0C_8948}, {0x0C8AC8, 2, bank_0C_8AC8}, {0x0C8AD2, 2, bank_0C_8AD2},
    {0x0C8AE6, 2, bank_0C_8AE6}, {0x0C8B3C, 2, bank_0C_8B3C}, {0x0C8D7B, 2, bank_0C_8D7B},
    {0x0C8EA8, 0, bank_0C_8EA8}, {0x0C8F98, 2, bank_0C_8F98}, {0x0C8FB4, 0, bank_0C_8FB4},
    {0x0C8FE9, 0, bank_0C_8FE9}, {0x0C8FF4, 0, bank_0C_8FF4}, {0x0C9099, 0, bank_0C_9099},
    {0x0C90F9, 2, bank_0C_90F9}, {0x0C9142, 2, bank_0C_9142}, {0x0C9161, 0, bank_0C_9161},
    {0x0C9197, 0, bank_0C_9197}, {0x0C919F, 0, bank_0C_919F}, {0x0C91A7, 0, bank_0C_91A7},
    {0x0C91AF, 0, bank_0C_91AF}, {0x0C91B7, 0, bank_0C_91B7}, {0x0C91BF, 0, bank_0C_91BF},
    {0x0C91C7, 0, bank_0C_91C7}, {0x0C91FF, 0, bank_0C_91FF}, {0x0C9247, 0, bank_0C_9247},
    {0x0C9260, 0, bank_0C_9260}, {0x0C929E, 0, bank_0C_929E}, {0x0C92C2, 0, bank_0C_92C2},
    {0x0C92EB, 0, bank_0C_92EB}, {0x0C9318, 0, bank_0C_9318}, {0x0C9334, 0, bank_0C_9334},
};
// The entries that only the interpreter runs: rows without any function.
const uint32_t kInterpreterRows[] = {0x0C8080, 0x0C8103, 0x0C8157, 0x0C81DA, 0x0C8241, 0x0C85DB,
                                     0x0C8767, 0x0C8872, 0x0C88BE, 0x0C8910, 0x0C896F, 0x0C8A3F,
                                     0x0C8A76, 0x0C8A78, 0x0C8BAD, 0x0C9037};

class Unit0CStructure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// 55 rows in address order, flags 0: each native one holds its one function,
// which registers its own name and yields at its entry when the deadline is
// already due; the others hold none, so every state is interpreted there.
TEST_F(Unit0CStructure, RowsHoldTheirOneFunction) {
  auto rows = dispatch_rows_between(0x0C8000, 0x0C97FF);
  ASSERT_EQ(rows.size(), std::size(kRows) + std::size(kInterpreterRows));
  size_t native = 0, interpreted = 0;
  for (size_t i = 0; i < rows.size(); i++) {
    const DispatchEntry& r = *rows[i];
    SCOPED_TRACE(testing::Message() << std::hex << r.address);
    EXPECT_EQ(r.flags, 0);
    if (i > 0) {
      EXPECT_LT(rows[i - 1]->address, r.address);
    }
    if (interpreted < std::size(kInterpreterRows) && r.address == kInterpreterRows[interpreted]) {
      interpreted++;
      for (int v = 0; v < 4; v++) EXPECT_EQ(r.variants[v], nullptr) << "state " << v;
      continue;
    }
    ASSERT_LT(native, std::size(kRows));
    const Row& want = kRows[native++];
    ASSERT_EQ(r.address, want.address);
    for (int v = 0; v < 4; v++) EXPECT_EQ(r.variants[v] != nullptr, v == want.variant) << "state " << v;

    reset_machine();
    g_cpu.pb = 0x0C;
    enter_width_state(want.variant);
    g_fake->deadline_at = 1;
    EXPECT_EQ(r.variants[want.variant](&g_cpu), RECOMP_YIELD);
    char name[32];
    std::snprintf(name, sizeof name, "bank_0C_%04X_M%dX%d", want.address & 0xFFFF, want.variant >> 1,
                  want.variant & 1);
    ASSERT_EQ(g_marks.size(), 1u);
    EXPECT_EQ(g_marks[0].func, name);
    EXPECT_EQ(yield_pc(), (long)want.address);
  }
  EXPECT_EQ(native, std::size(kRows));
  EXPECT_EQ(interpreted, std::size(kInterpreterRows));
}

// In every other state the stub runs its entry in the interpreter.
TEST_F(Unit0CStructure, AliasesRunOtherStatesInTheInterpreter) {
  for (const Row& r : kRows)
    for (int v = 0; v < 4; v++) {
      if (v == r.variant) continue;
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

}  // namespace

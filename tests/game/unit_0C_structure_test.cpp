// The unit $0C:8000-$97FF as generated: its dispatch rows, the names its
// functions register, its void aliases, and the hand-overs and yields that the
// fake machine shows directly (the state at a hand-over, before the
// interpreter goes on).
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
    {0x0C8013, 2, bank_0C_8013}, {0x0C8071, 2, bank_0C_8071}, {0x0C83CB, 0, bank_0C_83CB},
    {0x0C849E, 2, bank_0C_849E}, {0x0C87E9, 2, bank_0C_87E9}, {0x0C87ED, 2, bank_0C_87ED},
    {0x0C88EB, 2, bank_0C_88EB}, {0x0C88F8, 2, bank_0C_88F8}, {0x0C8AC8, 2, bank_0C_8AC8},
    {0x0C8AD2, 2, bank_0C_8AD2}, {0x0C8AE6, 2, bank_0C_8AE6},
};

class Unit0CStructure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

void enter_state(int v) { rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4)); }

// Each row holds its one function, which registers its own name and yields
// at its entry when the deadline is already due.
TEST_F(Unit0CStructure, RowsHoldTheirOneFunction) {
  auto rows = dispatch_rows_between(0x0C8000, 0x0C97FF);
  ASSERT_EQ(rows.size(), std::size(kRows));
  for (size_t i = 0; i < rows.size(); i++) {
    const DispatchEntry& r = *rows[i];
    const Row& want = kRows[i];
    SCOPED_TRACE(testing::Message() << std::hex << want.address);
    ASSERT_EQ(r.address, want.address);
    for (int v = 0; v < 4; v++) EXPECT_EQ(r.variants[v] != nullptr, v == want.variant) << "state " << v;
    EXPECT_EQ(r.flags, 0);

    reset_machine();
    g_cpu.pb = 0x0C;
    enter_state(want.variant);
    g_fake->deadline_at = 1;
    EXPECT_EQ(r.variants[want.variant](&g_cpu), RECOMP_YIELD);
    char name[32];
    std::snprintf(name, sizeof name, "bank_0C_%04X_M%dX%d", want.address & 0xFFFF, want.variant >> 1,
                  want.variant & 1);
    ASSERT_EQ(g_marks.size(), 1u);
    EXPECT_EQ(g_marks[0].func, name);
    EXPECT_EQ(yield_pc(), (long)want.address);
  }
}

// In every other state the stub runs its entry in the interpreter.
TEST_F(Unit0CStructure, AliasesRunOtherStatesInTheInterpreter) {
  for (const Row& r : kRows)
    for (int v = 0; v < 4; v++) {
      if (v == r.variant) continue;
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

// A deadline after the store yields at the load with the word written; one
// after the load yields at the instruction that is not translated.
TEST_F(Unit0CStructure, TheStoreOf849EIsDoneBeforeItsYield) {
  for (auto [at, pc] : {std::pair<long, long>{2, 0x0C84A1}, {3, 0x0C84A4}}) {
    SCOPED_TRACE(pc);
    reset_machine();
    g_cpu.pb = 0x0C;
    rh_unpack_p(&g_cpu, 0x20);
    g_cpu.y = 0x1234;
    g_fake->deadline_at = at;
    EXPECT_EQ(call_jsr(bank_0C_849E_M1X0), RECOMP_YIELD);
    EXPECT_EQ(yield_pc(), pc);
    EXPECT_EQ(ram_word(0x0210), 0x1234);
    EXPECT_EQ(g_cpu.y, pc == 0x0C84A4 ? 0x85B3 : 0x1234);
  }
}

// At the hand-over at $8803 the fill is done and the divider ramp is not
// begun: DB is $0C again, so the store to $4204 is the hardware's.
TEST_F(Unit0CStructure, TheWordTableHandsOverAfterItsFill) {
  g_cpu.pb = 0x0C;
  rh_unpack_p(&g_cpu, 0x20);
  for (uint32_t i = 0x1001C; i < 0x10200; i++) g_ram[i] = 0xA5;
  EXPECT_EQ(call_jsl(bank_0C_87ED_M1X0), 0);
  auto t = calls_of("tier_down");
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back().target, 0x0C8803u);
  EXPECT_EQ(g_cpu.db, 0x0C);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(ram_word(0x1001C), 0xA5A5);
  for (uint32_t a = 0x1001E; a < 0x100DE; a += 2) ASSERT_EQ(ram_word(a), 0x4000) << std::hex << a;
  for (uint32_t a = 0x100DE; a < 0x10200; a++) ASSERT_EQ(g_ram[a], 0xA5) << std::hex << a;
}

}  // namespace

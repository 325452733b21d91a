// The unit $07:9000-$97FF (the tile animation) as generated: its dispatch
// rows, the names its functions register and its void aliases.
#include <cstdio>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

const uint32_t kEntries[] = {0x079030, 0x0790C5, 0x07912A, 0x079153, 0x079174, 0x0791C9};

class Unit07Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// Six rows, each with only its M1X0 function.
TEST_F(Unit07Structure, RowsHoldOnlyTheM1X0Functions) {
  ASSERT_EQ(bank_07_9000_row_count, 6u);
  for (uint32_t i = 0; i < bank_07_9000_row_count; i++) {
    const DispatchEntry& r = bank_07_9000_rows[i];
    SCOPED_TRACE(testing::Message() << std::hex << r.address);
    EXPECT_EQ(r.address, kEntries[i]);
    EXPECT_EQ(dispatch_row(r.address), dispatch_row(kEntries[i]));
    ASSERT_NE(dispatch_row(r.address), nullptr);
    for (int v = 0; v < 4; v++) EXPECT_EQ(r.variants[v] != nullptr, v == 2) << "state " << v;
    EXPECT_EQ(dispatch_row(r.address)->variants[2], r.variants[2]);

    reset_machine();
    g_cpu.pb = 0x07;
    rh_unpack_p(&g_cpu, 0x20);
    g_fake->deadline_at = 1;
    EXPECT_EQ(r.variants[2](&g_cpu), RECOMP_YIELD);
    char want[32];
    std::snprintf(want, sizeof want, "bank_07_%04X_M1X0", r.address & 0xFFFF);
    ASSERT_EQ(g_marks.size(), 1u);
    EXPECT_EQ(g_marks[0].func, want);
    EXPECT_EQ(yield_pc(), (long)r.address);
  }
}

// With M = 1 X = 1 (and every state but M1X0) each stub runs its entry in
// the interpreter.
TEST_F(Unit07Structure, AliasesRunOtherStatesInTheInterpreter) {
  const RecompAliasFn aliases[] = {bank_07_9030, bank_07_90C5, bank_07_912A,
                                   bank_07_9153, bank_07_9174, bank_07_91C9};
  for (int i = 0; i < 6; i++)
    for (int v : {0, 1, 3}) {
      SCOPED_TRACE(testing::Message() << std::hex << kEntries[i] << " state " << v);
      reset_machine();
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      EXPECT_EQ(aliases[i](&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      ASSERT_EQ(fb.size(), 1u);
      EXPECT_EQ(fb[0].target, kEntries[i]);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
}

}  // namespace

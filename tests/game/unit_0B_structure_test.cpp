// The unit $0B:8000-$97FF (the field-scene routines) as generated: its dispatch
// rows, the names its functions register and its void aliases.
#include <cstdio>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

const uint32_t kEntries[] = {0x0B8000, 0x0B8121, 0x0B8149, 0x0B8223, 0x0B82AA, 0x0B8338, 0x0B836A,
                             0x0B83B8, 0x0B83F2, 0x0B841D, 0x0B862E, 0x0B8633, 0x0B8634};
constexpr int kCount = 13;

class Unit0BStructure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// Thirteen rows, each with only its M1X0 function.
TEST_F(Unit0BStructure, RowsHoldOnlyTheM1X0Functions) {
  ASSERT_EQ(bank_0B_8000_row_count, (uint32_t)kCount);
  for (uint32_t i = 0; i < bank_0B_8000_row_count; i++) {
    const DispatchEntry& r = bank_0B_8000_rows[i];
    SCOPED_TRACE(testing::Message() << std::hex << r.address);
    EXPECT_EQ(r.address, kEntries[i]);
    EXPECT_EQ(dispatch_row(r.address), dispatch_row(kEntries[i]));
    ASSERT_NE(dispatch_row(r.address), nullptr);
    for (int v = 0; v < 4; v++) EXPECT_EQ(r.variants[v] != nullptr, v == 2) << "state " << v;
    EXPECT_EQ(dispatch_row(r.address)->variants[2], r.variants[2]);

    reset_machine();
    g_cpu.pb = 0x0B;
    rh_unpack_p(&g_cpu, 0x20);
    g_fake->deadline_at = 1;
    EXPECT_EQ(r.variants[2](&g_cpu), RECOMP_YIELD);
    char want[32];
    std::snprintf(want, sizeof want, "bank_0B_%04X_M1X0", r.address & 0xFFFF);
    ASSERT_EQ(g_marks.size(), 1u);
    EXPECT_EQ(g_marks[0].func, want);
    EXPECT_EQ(yield_pc(), (long)r.address);
  }
}

// With M = 1 X = 1 (and every state but M1X0) each stub runs its entry in
// the interpreter.
TEST_F(Unit0BStructure, AliasesRunOtherStatesInTheInterpreter) {
  const RecompAliasFn aliases[] = {bank_0B_8000, bank_0B_8121, bank_0B_8149, bank_0B_8223, bank_0B_82AA,
                                   bank_0B_8338, bank_0B_836A, bank_0B_83B8, bank_0B_83F2, bank_0B_841D,
                                   bank_0B_862E, bank_0B_8633, bank_0B_8634};
  for (int i = 0; i < kCount; i++)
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

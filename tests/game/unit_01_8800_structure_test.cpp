// The unit $01:8800-$8FFF as generated: its 24 dispatch rows (ten of them,
// the other routines of the window, without a variant yet), the names its
// 17 functions register and its 14 void aliases.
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
    {0x01880C, "2"}, {0x018860, "2"}, {0x0188CD, "02"}, {0x018A2D, "2"}, {0x018AE5, ""},
    {0x018B30, ""},  {0x018B76, "02"}, {0x018B83, "02"}, {0x018B90, "2"}, {0x018C1F, "2"},
    {0x018C3D, "2"}, {0x018C5B, "2"}, {0x018C84, "2"},  {0x018CB0, ""},  {0x018DF3, "2"},
    {0x018E07, ""},  {0x018E1E, ""},  {0x018EA7, ""},   {0x018EB9, ""},  {0x018F0E, "2"},
    {0x018F2E, "2"}, {0x018F50, ""},  {0x018F6F, ""},   {0x018F8E, ""},
};

const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x01880C, bank_01_880C}, {0x018860, bank_01_8860}, {0x0188CD, bank_01_88CD}, {0x018A2D, bank_01_8A2D},
    {0x018B76, bank_01_8B76}, {0x018B83, bank_01_8B83}, {0x018B90, bank_01_8B90}, {0x018C1F, bank_01_8C1F},
    {0x018C3D, bank_01_8C3D}, {0x018C5B, bank_01_8C5B}, {0x018C84, bank_01_8C84}, {0x018DF3, bank_01_8DF3},
    {0x018F0E, bank_01_8F0E}, {0x018F2E, bank_01_8F2E},
};

void enter_state(int v) { rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4)); }

class Unit01_8800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_8800Structure, RowsMatchTheEntryTable) {
  auto rows = dispatch_rows_between(0x018800, 0x018FFF);
  const std::set<RecompFn> functions = expect_rows_match_table(rows, kTable);
  EXPECT_EQ(functions.size(), 17u);
  expect_same_rows(bank_01_8800_rows, bank_01_8800_row_count, rows);
  size_t with = 0;
  for (const auto& [entry, states] : kTable) with += !states.empty();
  EXPECT_EQ(with, kAliases.size());
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(Unit01_8800Structure, FunctionsRegisterTheirNames) {
  for (const auto& [entry, states] : kTable)
    for (char s : states) {
      const int v = s - '0';
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      g_cpu.pb = 0x01;
      enter_state(v);
      g_fake->deadline_at = 1;
      const DispatchEntry* r = dispatch_row(entry);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->variants[v](&g_cpu), RECOMP_YIELD);
      char want[32];
      std::snprintf(want, sizeof want, "bank_01_%04X_M%dX%d", entry & 0xFFFF, v >> 1, v & 1);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, want);
      EXPECT_EQ(yield_pc(), (long)entry);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
}

// The aliases choose by M * 2 + X: a state with a function runs it (for the
// routines with two variants, each its own), the others run the entry in the
// interpreter.
TEST_F(Unit01_8800Structure, AliasesPickTheVariantOrTheInterpreter) {
  for (const auto& [entry, alias] : kAliases)
    for (int v = 0; v < 4; v++) {
      const bool native = kTable.at(entry).find((char)('0' + v)) != std::string::npos;
      if (native && entry != 0x0188CD && entry != 0x018B76 && entry != 0x018B83) continue;
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      g_cpu.pb = 0x01;
      g_cpu.db = 0x00;  // $88CD hands over at its multiplier store
      enter_state(v);
      EXPECT_EQ(alias(&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (native) {
        char want[32];
        std::snprintf(want, sizeof want, "bank_01_%04X_M%dX%d", entry & 0xFFFF, v >> 1, v & 1);
        ASSERT_FALSE(g_marks.empty());
        EXPECT_EQ(g_marks[0].func, want);
        EXPECT_TRUE(fb.empty());
        continue;
      }
      ASSERT_EQ(fb.size(), 1u);
      EXPECT_EQ(fb[0].target, entry);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
}

}  // namespace

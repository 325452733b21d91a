// The windows $00:B800-$BFFF, $C000-$C7FF and $C800-$CFFF as generated: their
// dispatch rows in the program's table, the names their functions register,
// their void aliases.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// The entries and the states that have a function ("0" M0X0, "2" M1X0, "3"
// M1X1); an empty string: a row run by the interpreter.
const std::map<uint32_t, std::string> kTable = {
    {0xB908, "02"}, {0xB912, "0"}, {0xBC49, "3"}, {0xBD64, "0"}, {0xC20B, "0"}, {0xC54B, "0"},
    {0xC604, "0"},  {0xC729, "0"}, {0xC78D, "0"}, {0xC92B, "0"}, {0xC942, "0"}, {0xC94F, "0"},
    {0xC95C, "0"},  {0xC97D, "0"}, {0xC992, "0"}, {0xC9D3, "0"}, {0xCA14, "0"}, {0xCA63, "0"},
    {0xCB91, "2"},  {0xCBEC, ""},  {0xCF62, "0"}, {0xCFF1, "2"},
};
bool has(uint32_t entry, int v) { return kTable.at(entry).find((char)('0' + v)) != std::string::npos; }

const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0xB908, bank_00_B908}, {0xB912, bank_00_B912}, {0xBC49, bank_00_BC49}, {0xBD64, bank_00_BD64},
    {0xC20B, bank_00_C20B}, {0xC54B, bank_00_C54B}, {0xC604, bank_00_C604}, {0xC729, bank_00_C729},
    {0xC78D, bank_00_C78D}, {0xC92B, bank_00_C92B}, {0xC942, bank_00_C942}, {0xC94F, bank_00_C94F},
    {0xC95C, bank_00_C95C}, {0xC97D, bank_00_C97D}, {0xC992, bank_00_C992}, {0xC9D3, bank_00_C9D3},
    {0xCA14, bank_00_CA14}, {0xCA63, bank_00_CA63}, {0xCB91, bank_00_CB91}, {0xCF62, bank_00_CF62},
    {0xCFF1, bank_00_CFF1},
};

class SlotWindows : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(SlotWindows, RowsMatchTheEntryTable) {
  const std::vector<const DispatchEntry*> run = dispatch_rows_between(0x00B800, 0x00CFFF);
  ASSERT_EQ(run.size(), kTable.size());
  const std::set<RecompFn> functions = expect_rows_match_table(run, kTable);
  EXPECT_EQ(functions.size(), 22u);
  EXPECT_EQ(kAliases.size(), 21u);

  // Each window's own run of rows is the same run, in its order.
  struct Window {
    const DispatchEntry* rows;
    uint32_t count, first, last;
  } windows[] = {{bank_00_B800_rows, bank_00_B800_row_count, 0xB800, 0xBFFF},
                 {bank_00_C000_rows, bank_00_C000_row_count, 0xC000, 0xC7FF},
                 {bank_00_C800_rows, bank_00_C800_row_count, 0xC800, 0xCFFF}};
  size_t at = 0;
  for (const Window& w : windows) {
    for (uint32_t i = 0; i < w.count; i++, at++) {
      ASSERT_LT(at, run.size());
      EXPECT_EQ(w.rows[i].address, run[at]->address);
      EXPECT_GE(w.rows[i].address & 0xFFFF, w.first);
      EXPECT_LE(w.rows[i].address & 0xFFFF, w.last);
      for (int v = 0; v < 4; v++) EXPECT_EQ(w.rows[i].variants[v], run[at]->variants[v]);
    }
  }
  EXPECT_EQ(at, run.size());
}

// Every function registers its own name: bank_00_AAAA_MmXx.
TEST_F(SlotWindows, FunctionsRegisterTheirNames) {
  for (const auto& [entry, states] : kTable) {
    const DispatchEntry* r = dispatch_row(entry);
    ASSERT_NE(r, nullptr);
    for (int v : {0, 2, 3}) {
      if (!r->variants[v]) continue;
      reset_machine();
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      g_fake->deadline_at = 1;  // the first boundary yields
      EXPECT_EQ(r->variants[v](&g_cpu), RECOMP_YIELD);
      char want[32];
      std::snprintf(want, sizeof want, "bank_00_%04X_M%dX%d", entry, v >> 1, v & 1);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, want);
      EXPECT_EQ(yield_pc(), (long)entry);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
  }
}

// The void aliases run the entry's function for M * 2 + X ($B908: M0X0 for
// index 0, M1X0 for index 2), else the interpreter's alias fallback with the
// entry's address. Each is entered as a JSR from $00:8000 makes it.
TEST_F(SlotWindows, AliasesPickTheVariantOrTheInterpreter) {
  for (const auto& [entry, alias] : kAliases) {
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      g_ram[g_cpu.s--] = 0x80;
      g_ram[g_cpu.s--] = 0x02;
      g_cpu.entry_kind = ENTRY_JSR;
      EXPECT_EQ(alias(&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (has(entry, v)) {
        EXPECT_TRUE(fb.empty());
        ASSERT_FALSE(g_marks.empty());
        char want[32];
        std::snprintf(want, sizeof want, "bank_00_%04X_M%dX%d", entry, v >> 1, v & 1);
        EXPECT_EQ(g_marks[0].func, want);
      } else {
        ASSERT_EQ(fb.size(), 1u);
        EXPECT_EQ(fb[0].target, entry);  // bank $00
        EXPECT_TRUE(g_marks.empty());
      }
    }
  }
}

// The row without functions continues in the interpreter.
TEST_F(SlotWindows, RowWithoutFunctionsRunsInTheInterpreter) {
  g_cpu.s = 0x01E0;
  EXPECT_EQ(dispatch_call(&g_cpu, 0x00CBEC, 0x01F2, 0x8000), g_fake->interp_result);
  auto g = calls_of("interp_indirect_goto");
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].target, 0x00CBECu);
}

}  // namespace

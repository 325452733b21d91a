// The unit $00:8000-$87FF as generated: its dispatch rows in the program's
// table, the names its functions register, its void aliases and the rows the
// interpreter runs.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each row and the states that have a function ("0" M0X0, "2" M1X0, "3"
// M1X1); an empty string: a row run by the interpreter.
const std::map<uint32_t, std::string> kTable = {
    {0x81F0, ""},  {0x8230, "2"}, {0x8247, "3"}, {0x825C, ""},  {0x8337, "3"},  {0x8504, "2"},
    {0x8520, "0"}, {0x8543, "2"}, {0x8751, "0"}, {0x876C, "0"}, {0x876F, "0"},
};
bool has(uint32_t entry, int v) { return kTable.at(entry).find((char)('0' + v)) != std::string::npos; }

const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x8230, bank_00_8230}, {0x8247, bank_00_8247}, {0x8337, bank_00_8337}, {0x8504, bank_00_8504}, {0x8520, bank_00_8520},
    {0x8543, bank_00_8543}, {0x8751, bank_00_8751}, {0x876C, bank_00_876C}, {0x876F, bank_00_876F},
};

void set_state(int v) { rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4)); }

class Unit8000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit8000Structure, RowsMatchTheEntryTable) {
  std::vector<const DispatchEntry*> run = dispatch_rows_between(0x008000, 0x0087FF);
  ASSERT_EQ(run.size(), kTable.size());
  const std::set<RecompFn> functions = expect_rows_match_table(run, kTable);
  EXPECT_EQ(functions.size(), 9u);
  EXPECT_EQ(kAliases.size(), 9u);

  // The unit's own run holds the same rows, in address order.
  expect_same_rows(bank_00_8000_rows, bank_00_8000_row_count, run);
}

// The functions in address order, as the image check lists them, each with
// the bytes it embodies.
TEST_F(Unit8000Structure, FunctionsInAddressOrder) {
  const RecompUnitCheck* unit = nullptr;
  for (uint32_t i = 0; i < recomp_main_check_count; i++)
    if (recomp_main_checks[i].functions == bank_00_8000_checks) unit = &recomp_main_checks[i];
  ASSERT_NE(unit, nullptr);
  std::vector<std::string> want;
  for (const auto& [entry, states] : kTable)
    for (char s : states) {
      char n[32];
      std::snprintf(n, sizeof n, "bank_00_%04X_M%dX%d", entry, (s - '0') >> 1, (s - '0') & 1);
      want.push_back(n);
    }
  ASSERT_EQ(unit->function_count, want.size());
  for (uint32_t i = 0; i < unit->function_count; i++) EXPECT_EQ(unit->functions[i].name, want[i]);
}

// The video update embodies its whole extent but the diversion at $8382:
// the subroutines between and after its two parts are called, not copied.
TEST_F(Unit8000Structure, VideoUpdateExtent) {
  const RecompUnitCheck* unit = nullptr;
  for (uint32_t i = 0; i < recomp_main_check_count; i++)
    if (recomp_main_checks[i].functions == bank_00_8000_checks) unit = &recomp_main_checks[i];
  ASSERT_NE(unit, nullptr);
  const RecompFnCheck* fn = nullptr;
  for (uint32_t i = 0; i < unit->function_count; i++)
    if (std::string(unit->functions[i].name) == "bank_00_8337_M1X1") fn = &unit->functions[i];
  ASSERT_NE(fn, nullptr);
  ASSERT_EQ(fn->span_count, 3u);
  const uint32_t want[3][2] = {{0x8337, 0x8381}, {0x8385, 0x8503}, {0x8577, 0x8750}};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(unit->spans[fn->first_span + i].address24, want[i][0]);
    EXPECT_EQ(unit->spans[fn->first_span + i].length, want[i][1] - want[i][0] + 1);
  }
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(Unit8000Structure, FunctionsRegisterTheirNames) {
  for (const auto& [entry, states] : kTable)
    for (char s : states) {
      int v = s - '0';
      reset_machine();
      set_state(v);
      g_fake->deadline_at = 1;  // the first boundary yields
      const DispatchEntry* r = dispatch_row(entry);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->variants[v](&g_cpu), RECOMP_YIELD);
      char want[32];
      std::snprintf(want, sizeof want, "bank_00_%04X_M%dX%d", entry, v >> 1, v & 1);
      ASSERT_FALSE(g_marks.empty());
      EXPECT_EQ(g_marks[0].func, want);
      EXPECT_EQ(yield_pc(), (long)entry);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
}

// The void aliases run the entry's function for M * 2 + X, else the
// interpreter's alias fallback with the entry's address; they answer 0.
TEST_F(Unit8000Structure, AliasesPickTheVariantOrTheInterpreter) {
  for (const auto& [entry, alias] : kAliases)
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      set_state(v);
      g_cpu.x = 0xFFFF;  // $8520: no tiles
      g_cpu.y = 0x0100;
      // The video update is entered by JSL and leaves by RTL; with no
      // request bit set it runs only its tests and the finish.
      EXPECT_EQ(entry == 0x8337 ? call_jsl(alias) : call_jsr(alias), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (has(entry, v)) {
        EXPECT_TRUE(fb.empty());
        ASSERT_FALSE(g_marks.empty());
        char want[32];
        std::snprintf(want, sizeof want, "bank_00_%04X_M%dX%d", entry, v >> 1, v & 1);
        EXPECT_EQ(g_marks[0].func, want);
      } else {
        ASSERT_EQ(fb.size(), 1u);
        EXPECT_EQ(fb[0].target, entry);
        EXPECT_TRUE(g_fake->insn_pcs.empty());
      }
    }
}

// A row without a function for the state continues in the interpreter:
// $81F0 and $825C in every state, the others outside their one state.
TEST_F(Unit8000Structure, DispatchWithoutAFunctionRunsTheInterpreter) {
  for (const auto& [entry, states] : kTable)
    for (int v = 0; v < 4; v++) {
      if (has(entry, v)) continue;
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      set_state(v);
      g_cpu.s = 0x01E0;
      g_fake->interp_result = 7;
      EXPECT_EQ(dispatch_call(&g_cpu, entry, 0x01F2, 0x8000), 7);
      auto g = calls_of("interp_indirect_goto");
      ASSERT_EQ(g.size(), 1u);
      EXPECT_EQ(g[0].target, entry);
      EXPECT_EQ(g[0].extra, 0x01F2u);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
}

}  // namespace

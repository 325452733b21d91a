// The byte-buffer window $00:E000-$E7FF and the pixel window $00:E800-$EFFF
// as generated: their dispatch rows, the names their functions register,
// their void aliases and the rows the interpreter runs.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Entry -> has an M0X0 function (the only variant of these windows).
const std::map<uint32_t, bool> kWindowE000 = {
    {0xE03F, true},  {0xE055, false}, {0xE076, false}, {0xE09A, false}, {0xE09F, false}, {0xE0A5, false},
    {0xE1A4, true},  {0xE456, false}, {0xE462, false}, {0xE4A0, false}, {0xE4FE, false}, {0xE5C8, false},
};
const std::map<uint32_t, bool> kWindowE800 = {{0xE958, true}, {0xEB62, true}};
// The keys are the four entries marked true in the two window tables; a new native entry has to be
// added in both places, and the totals checked in RowsMatchTheEntryTables change with it.
const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0xE03F, bank_00_E03F}, {0xE1A4, bank_00_E1A4}, {0xE958, bank_00_E958}, {0xEB62, bank_00_EB62}};

class BufferAndPixelWindows : public ::testing::Test {
 protected:
  // SetUp runs once per test, so the tests that loop over entries reset again for each one;
  // otherwise marks and recorded calls of earlier entries would add to the counts.
  void SetUp() override { reset_machine(); }
};

// The program's rows of one window are the table's and the window's own run;
// returns the distinct functions seen.
std::set<RecompFn> expect_rows(const std::map<uint32_t, bool>& table, uint32_t first, uint32_t last,
                               const DispatchEntry* own, uint32_t own_count) {
  const std::vector<const DispatchEntry*> run = dispatch_rows_between(first, last);
  EXPECT_EQ(run.size(), table.size());
  EXPECT_EQ(own_count, table.size());
  std::set<RecompFn> functions;
  auto want = table.begin();
  // Pairs rows with table entries by position. The map iterates in ascending address order, so the
  // program's rows must be sorted too. A size mismatch is already reported above without stopping,
  // hence both end conditions.
  for (size_t i = 0; i < run.size() && want != table.end(); i++, ++want) {
    const DispatchEntry* r = run[i];
    SCOPED_TRACE(testing::Message() << std::hex << r->address);
    EXPECT_EQ(r->address, want->first);
    EXPECT_EQ(r->flags, 0);
    EXPECT_EQ(r->variants[0] != nullptr, want->second);
    for (int v = 1; v < 4; v++) EXPECT_EQ(r->variants[v], nullptr) << "state " << v;
    // A set counts a function shared by two rows once: $E000's twelve rows have two native
    // entries, and a result of 2 shows that these use different functions.
    if (r->variants[0]) functions.insert(r->variants[0]);
    // The count check above does not stop the test, so this bound keeps a short own table from
    // being read past its end.
    if (i < own_count) {
      EXPECT_EQ(own[i].address, r->address);
      for (int v = 0; v < 4; v++) EXPECT_EQ(own[i].variants[v], r->variants[v]);
    }
  }
  return functions;
}

TEST_F(BufferAndPixelWindows, RowsMatchTheEntryTables) {
  EXPECT_EQ(expect_rows(kWindowE000, 0x00E000, 0x00E7FF, bank_00_E000_rows, bank_00_E000_row_count).size(), 2u);
  EXPECT_EQ(expect_rows(kWindowE800, 0x00E800, 0x00EFFF, bank_00_E800_rows, bank_00_E800_row_count).size(), 2u);
  EXPECT_EQ(kAliases.size(), 4u);
}

TEST_F(BufferAndPixelWindows, FunctionsRegisterTheirNames) {
  for (const auto& [entry, alias] : kAliases) {
    (void)alias;
    reset_machine();
    g_fake->deadline_at = 1;  // the first boundary yields
    EXPECT_EQ(dispatch_row(entry)->variants[0](&g_cpu), RECOMP_YIELD);
    char want[32];
    std::snprintf(want, sizeof want, "bank_00_%04X_M0X0", entry);
    // An assertion that stops the test, because the next line reads the first mark. Entry $E03F,
    // for example, must have left bank_00_E03F_M0X0.
    ASSERT_EQ(g_marks.size(), 1u);
    EXPECT_EQ(g_marks[0].func, want);
    EXPECT_EQ(yield_pc(), (long)entry);
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
}

// M0X0 runs the function; every other state the interpreter's fallback.
TEST_F(BufferAndPixelWindows, AliasesPickTheVariantOrTheInterpreter) {
  for (const auto& [entry, alias] : kAliases) {
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      g_fake->tier_down_returns = true;
      // Bit 1 of the state becomes P's M flag ($20) and bit 0 its X flag ($10): state 2 gives P =
      // $20, which is M1X0.
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      g_ram[0xDD] = 0x80;  // the record writes nothing
      // Pushes the return word $8002 high byte first, as a JSR would, to match the entry kind set
      // below.
      g_ram[g_cpu.s--] = 0x80;
      g_ram[g_cpu.s--] = 0x02;
      g_cpu.entry_kind = ENTRY_JSR;
      EXPECT_EQ(alias(&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (v == 0) {
        EXPECT_TRUE(fb.empty());
        ASSERT_FALSE(g_marks.empty());
        char want[32];
        std::snprintf(want, sizeof want, "bank_00_%04X_M0X0", entry);
        EXPECT_EQ(g_marks[0].func, want);
      } else {
        ASSERT_EQ(fb.size(), 1u);
        EXPECT_EQ(fb[0].target, entry);
        EXPECT_TRUE(g_marks.empty());
      }
    }
  }
}

// Only the $E000 window has such rows; both entries of the $E800 table are native.
TEST_F(BufferAndPixelWindows, RowsWithoutFunctionsRunInTheInterpreter) {
  for (const auto& [entry, native] : kWindowE000) {
    if (native) continue;
    reset_machine();
    g_cpu.s = 0x01E0;
    // The interpreter's result must come back unchanged through the dispatcher.
    EXPECT_EQ(dispatch_call(&g_cpu, entry, 0x01F2, 0x8000), g_fake->interp_result);
    auto g = calls_of("interp_indirect_goto");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].target, entry);
  }
}

}  // namespace

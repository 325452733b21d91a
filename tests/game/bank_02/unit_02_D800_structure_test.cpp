// The unit $02:D800-$DFFF as generated: its dispatch rows, the names its
// functions register, its void aliases (in entry order), the rows that only
// the interpreter runs, and the block-number path of $02:D80A, which joins
// the common code through a second translation of the REP at $D846.
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/game/game_test_util.h"
#include "tests/game/generated_source.h"

using namespace gametest;

namespace {

// Each entry with a function: M * 2 + X of its variants.
const EntryTable kNative = {{0x02D80A, "23"}, {0x02D8AF, "0"}, {0x02D910, "0"}, {0x02D994, "0"},
                            {0x02DF3E, "3"},  {0x02DFCD, "2"}, {0x02DFE8, "3"}};
const RecompAliasFn kAliasOrder[] = {bank_02_D80A, bank_02_D8AF, bank_02_D910, bank_02_D994,
                                     bank_02_DF3E, bank_02_DFCD, bank_02_DFE8};
// The rows that only the interpreter runs, whatever M and X.
const uint32_t kInterpreterOnly[] = {0x02DA98, 0x02DCDD};

class Unit02_D800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_D800Structure, RowsMatchTheEntryTable) {
  EntryTable table = kNative;
  for (uint32_t a : kInterpreterOnly) table[a] = "";
  auto run = dispatch_rows_between(0x02D800, 0x02DFFF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 8u);
  EXPECT_EQ(run.size(), 9u);
  expect_same_rows(bank_02_D800_rows, bank_02_D800_row_count, run);
}

TEST_F(Unit02_D800Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

TEST_F(Unit02_D800Structure, InterpreterRowsNeverRunNativeCode) { expect_rows_never_run_native_code(kInterpreterOnly); }

// The byte lookup reads only ROM and the direct page, so its alias runs it
// to its return; the others are left to their own tests.
TEST_F(Unit02_D800Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(aliases_by_entry(kNative, kAliasOrder), kNative,
                                                     [](uint32_t e) { return e == 0x02D8AF; },
                                                     [] {
                                                       g_cpu.pb = 0x02;
                                                       g_cpu.db = 0x02;
                                                       g_cpu.d = 0x0A00;
                                                       g_cpu.s = 0x01F0;
                                                     });
}

TEST(Unit02_D800StructureDeathTest, ANonZeroAliasResultAbortsWithTheBaseName) {
  const auto aliases = aliases_by_entry(kNative, kAliasOrder);
  for (const auto& [entry, alias] : aliases) {
    char name[16];
    std::snprintf(name, sizeof name, "bank_02_%04X", (unsigned)(entry & 0xFFFF));
    int v = 0;
    while (table_has(kNative, entry, v)) v++;
    EXPECT_DEATH(
        {
          reset_machine();
          enter_width_state(v);
          g_fake->interp_result = 2;
          alias(&g_cpu);
        },
        std::string("non-local-return SKIP_2 leaked past void alias ") + name);
  }
}

// The body of one generated function in the unit's source.
std::string function_body(const std::string& name) { return gametest::function_body(GAME_UNIT_SOURCE, name); }

// In both variants the REP #$30 at $D846 is translated for 16-bit index
// registers (reached by falling through) and for 8-bit ones (the BRA's
// label); both join at one translation of $D848.
TEST_F(Unit02_D800Structure, TheBlockNumberPathJoinsThroughASecondRep) {
  for (const char* fn : {"bank_02_D80A_M1X0", "bank_02_D80A_M1X1"}) {
    SCOPED_TRACE(fn);
    const std::string body = function_body(fn);
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(occurrences(body, "RH_BOUNDARY(c, 0xD846);"), 2u);
    EXPECT_EQ(occurrences(body, "L_D846_M1X1:"), 1u);
    EXPECT_EQ(occurrences(body, "L_D846_M1X0:"), 0u);
    EXPECT_EQ(occurrences(body, "RH_BOUNDARY(c, 0xD848);"), 1u);
    EXPECT_EQ(occurrences(body, "RH_BOUNDARY(c, 0xD80B);"), 1u);
  }
}

}  // namespace

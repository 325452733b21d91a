// The unit $02:A000-$A7FF as generated so far: its dispatch rows, the names
// its six functions register, their void aliases and the rows that only the
// interpreter runs (the main battle routine's among them until it is
// compiled).
#include <map>
#include <set>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each entry with a function: M * 2 + X of its variant.
const EntryTable kNative = {
    {0x02A18E, "2"}, {0x02A1A4, "2"}, {0x02A3E4, "0"}, {0x02A40C, "2"}, {0x02A46B, "0"}, {0x02A77E, "2"},
};
const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x02A18E, bank_02_A18E}, {0x02A1A4, bank_02_A1A4}, {0x02A3E4, bank_02_A3E4},
    {0x02A40C, bank_02_A40C}, {0x02A46B, bank_02_A46B}, {0x02A77E, bank_02_A77E},
};
// The rows that only the interpreter runs, whatever M and X.
const uint32_t kInterpreterOnly[] = {0x02A017, 0x02A0E1, 0x02A22B, 0x02A28C, 0x02A647};

class Unit02_A000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_A000Structure, RowsMatchTheEntryTable) {
  EntryTable table = kNative;
  for (uint32_t a : kInterpreterOnly) table[a] = "";
  auto run = dispatch_rows_between(0x02A000, 0x02A7FF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 6u);
  EXPECT_EQ(run.size(), 11u);
  for (const DispatchEntry* r : run) {
    EXPECT_EQ(r->variants[1], nullptr) << std::hex << r->address;
    EXPECT_EQ(r->variants[3], nullptr) << std::hex << r->address;
  }
  expect_same_rows(bank_02_A000_rows, bank_02_A000_row_count, run);
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(Unit02_A000Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

// Dispatch to a row without a function, in any state, goes to the
// interpreter without running native code.
TEST_F(Unit02_A000Structure, InterpreterRowsNeverRunNativeCode) { expect_rows_never_run_native_code(kInterpreterOnly); }

// The aliases run $A18E, $A1A4, $A40C and $A77E natively only with M = 1,
// X = 0, and $A3E4 and $A46B only with M = 0, X = 0; every other state runs
// the entry in the interpreter.
TEST_F(Unit02_A000Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(kAliases, kNative, [](uint32_t) { return true; }, [] {
    g_cpu.pb = 0x02;
    g_cpu.s = 0x01EE;
    g_cpu.d = 0x0400;
  });
}

// A result the alias cannot pass on ends the process, naming the base name.
TEST(Unit02_A000StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(3);
        g_fake->interp_result = 2;
        bank_02_A3E4(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_02_A3E4");
}

}  // namespace

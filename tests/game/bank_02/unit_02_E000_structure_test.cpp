// The unit $02:E000-$E7FF as generated: its dispatch rows, the names its
// functions register, its void aliases (in entry order, each naming its
// base name) and the rows that only the interpreter runs.
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each entry with a function: M * 2 + X of its variants.
const EntryTable kNative = {{0x02E021, "3"}, {0x02E056, "2"},  {0x02E095, "3"}, {0x02E0DB, "2"}, {0x02E1C3, "02"},
                            {0x02E260, "2"}, {0x02E34E, "2"},  {0x02E3E4, "2"}, {0x02E454, "2"}, {0x02E475, "2"},
                            {0x02E48C, "3"}, {0x02E4EB, "23"}, {0x02E523, "0"}, {0x02E536, "2"}, {0x02E745, "3"}};
const RecompAliasFn kAliasOrder[] = {bank_02_E021, bank_02_E056, bank_02_E095, bank_02_E0DB, bank_02_E1C3,
                                     bank_02_E260, bank_02_E34E, bank_02_E3E4, bank_02_E454, bank_02_E475,
                                     bank_02_E48C, bank_02_E4EB, bank_02_E523, bank_02_E536, bank_02_E745};
// The rows that only the interpreter runs, whatever M and X ($E208 is an
// operand byte inside the expansion step).
const uint32_t kInterpreterOnly[] = {0x02E208, 0x02E5AC, 0x02E60F};

class Unit02_E000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_E000Structure, RowsMatchTheEntryTable) {
  EntryTable table = kNative;
  for (uint32_t a : kInterpreterOnly) table[a] = "";
  auto run = dispatch_rows_between(0x02E000, 0x02E7FF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 17u);
  EXPECT_EQ(run.size(), 18u);
  expect_same_rows(bank_02_E000_rows, bank_02_E000_row_count, run);
}

TEST_F(Unit02_E000Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

TEST_F(Unit02_E000Structure, InterpreterRowsNeverRunNativeCode) { expect_rows_never_run_native_code(kInterpreterOnly); }

// Only the slot update and the block offset run to their return on a
// bare machine; the others are left to their own tests.
TEST_F(Unit02_E000Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(
      aliases_by_entry(kNative, kAliasOrder), kNative, [](uint32_t e) { return e == 0x02E745 || e == 0x02E523; },
      [] {
        g_cpu.pb = 0x02;
        g_cpu.db = 0x7E;
        g_cpu.d = 0x0A00;
        g_cpu.s = 0x01F0;
      });
}

// A result the alias cannot pass on ends the process, naming the base name.
TEST(Unit02_E000StructureDeathTest, ANonZeroAliasResultAbortsWithTheBaseName) {
  const auto aliases = aliases_by_entry(kNative, kAliasOrder);
  for (const auto& [entry, alias] : aliases) {
    char name[16];
    std::snprintf(name, sizeof name, "bank_02_%04X", (unsigned)(entry & 0xFFFF));
    // A state without a function, so that the alias goes to the interpreter.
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

}  // namespace

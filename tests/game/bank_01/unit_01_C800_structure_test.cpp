// The unit $01:C800-$CFFF as generated: its 17 dispatch rows, the names its
// 11 functions register, its 10 void aliases, the rows that only the
// interpreter runs and the guest bytes each function embodies.
#include <cstdio>
#include <iterator>
#include <set>
#include <string>

#include "runtime/exec/contract/recomp_check.h"
#include "tests/game/function_spans.h"
#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// This unit's entries: M * 2 + X of each function.
const EntryTable kNative = {
    {0x01C95F, "2"}, {0x01CAB8, "0"}, {0x01CACF, "02"}, {0x01CAED, "2"}, {0x01CB53, "2"},
    {0x01CC82, "2"}, {0x01CCC2, "2"}, {0x01CECA, "2"},  {0x01CF31, "2"}, {0x01CF9E, "2"},
};
const RecompAliasFn kAliases[] = {bank_01_C95F, bank_01_CAB8, bank_01_CACF, bank_01_CAED, bank_01_CB53,
                                  bank_01_CC82, bank_01_CCC2, bank_01_CECA, bank_01_CF31, bank_01_CF9E};
// The rows that only the interpreter runs, whatever M and X.
const uint32_t kInterpreterOnly[] = {0x01C83A, 0x01C8A9, 0x01C8F4, 0x01C9D2, 0x01CA4B, 0x01CF5E, 0x01CFA7};

class Unit01_C800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_C800Structure, RowsMatchTheEntryTable) {
  EXPECT_EQ(std::size(kAliases), 10u);
  EntryTable table = kNative;
  for (uint32_t a : kInterpreterOnly) table[a] = "";
  ASSERT_EQ(table.size(), 17u);
  auto run = dispatch_rows_between(0x01C800, 0x01CFFF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 11u);
  for (const DispatchEntry* r : run) {
    EXPECT_EQ(r->variants[1], nullptr) << std::hex << r->address;
    EXPECT_EQ(r->variants[3], nullptr) << std::hex << r->address;
  }
  expect_same_rows(bank_01_C800_rows, bank_01_C800_row_count, run);
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(Unit01_C800Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

// Dispatch to a row without a function, in any state, goes to the
// interpreter without running native code.
TEST_F(Unit01_C800Structure, InterpreterRowsNeverRunNativeCode) { expect_rows_never_run_native_code(kInterpreterOnly); }

// A stub in a state without a function runs its entry in the interpreter.
TEST_F(Unit01_C800Structure, AliasesRunOtherStatesInTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(aliases_by_entry(kNative, kAliases), kNative,
                                                     [](uint32_t) { return false; });
}

// The guest bytes each function translates: every byte of its routine, none
// of another's.
TEST_F(Unit01_C800Structure, EachFunctionEmbodiesItsInstructions) {
  struct Count {
    const char* name;
    uint32_t first, last;
  } counts[] = {
      {"bank_01_C95F_M1X0", 0x01C95F, 0x01C9D1}, {"bank_01_CAB8_M0X0", 0x01CAB8, 0x01CACE},
      {"bank_01_CACF_M0X0", 0x01CACF, 0x01CAEC}, {"bank_01_CACF_M1X0", 0x01CACF, 0x01CAEC},
      {"bank_01_CAED_M1X0", 0x01CAED, 0x01CB52}, {"bank_01_CB53_M1X0", 0x01CB53, 0x01CC81},
      {"bank_01_CC82_M1X0", 0x01CC82, 0x01CCC1}, {"bank_01_CCC2_M1X0", 0x01CCC2, 0x01CCE7},
      {"bank_01_CECA_M1X0", 0x01CECA, 0x01CEE6}, {"bank_01_CF31_M1X0", 0x01CF31, 0x01CF5D},
      {"bank_01_CF9E_M1X0", 0x01CF9E, 0x01CFA6},
  };
  for (const Count& c : counts) expect_function_embodies(c.name, c.first, c.last);
}

// A result the alias cannot pass on ends the process, naming the base name.
TEST(Unit01_C800StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(1);
        g_fake->interp_result = 2;
        bank_01_CB53(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_01_CB53");
}

}  // namespace

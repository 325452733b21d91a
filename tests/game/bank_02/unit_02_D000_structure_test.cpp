// The unit $02:D000-$D7FF as generated: its dispatch rows, the names its
// functions register, its void aliases, the rows that only the interpreter
// runs, and the guest instructions that a function translates once for
// each of the widths that reach them.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/game_test_util.h"
#include "tests/game/generated_source.h"

using namespace gametest;

namespace {

std::string hex4(uint16_t v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v);
  return b;
}

// Each entry with a function: M * 2 + X of its variants.
const EntryTable kNative = {{0x02D0FE, "0"}, {0x02D302, "2"}, {0x02D32D, "2"}, {0x02D358, "23"}, {0x02D389, "03"},
                            {0x02D489, "2"}, {0x02D4F7, "3"}, {0x02D597, "02"}, {0x02D5BB, "2"},  {0x02D62D, "0"},
                            {0x02D66F, "2"}, {0x02D6B3, "2"}, {0x02D6D0, "0"},  {0x02D734, "3"},  {0x02D784, "23"}};
// The void aliases in the unit's order.
const RecompAliasFn kAliasOrder[] = {bank_02_D0FE, bank_02_D302, bank_02_D32D, bank_02_D358, bank_02_D389,
                                     bank_02_D489, bank_02_D4F7, bank_02_D597, bank_02_D5BB, bank_02_D62D,
                                     bank_02_D66F, bank_02_D6B3, bank_02_D6D0, bank_02_D734, bank_02_D784};
// The rows that only the interpreter runs, whatever M and X.
const uint32_t kInterpreterOnly[] = {0x02D132, 0x02D149};

class Unit02_D000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_D000Structure, RowsMatchTheEntryTable) {
  EntryTable table = kNative;
  for (uint32_t a : kInterpreterOnly) table[a] = "";
  auto run = dispatch_rows_between(0x02D000, 0x02D7FF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 19u);
  EXPECT_EQ(run.size(), 17u);
  expect_same_rows(bank_02_D000_rows, bank_02_D000_row_count, run);
}

TEST_F(Unit02_D000Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

TEST_F(Unit02_D000Structure, InterpreterRowsNeverRunNativeCode) { expect_rows_never_run_native_code(kInterpreterOnly); }

// The mask fetch and the table loads read only ROM, the direct page and low
// work RAM, so their aliases run them to their return; the others are left
// to their own tests.
TEST_F(Unit02_D000Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(
      aliases_by_entry(kNative, kAliasOrder), kNative, [](uint32_t e) { return e == 0x02D597 || e == 0x02D302 || e == 0x02D32D; },
      [] {
        g_cpu.pb = 0x02;
        g_cpu.db = 0x02;
        g_cpu.d = 0x0A00;
        g_cpu.s = 0x01F0;
      });
}

// The body of one generated function in the unit's source.
std::string function_body(const std::string& name) { return gametest::function_body(GAME_UNIT_SOURCE, name); }

// The builder reaches the mask fetch's JSR and the SEP after it with 16-bit
// A first and with 8-bit A from its loop; the tile copy's first read and
// SEP with 8-bit A first and 16-bit A from its loop. Each of those two
// instructions is translated once per width (the labels are those that
// control jumps to; the first translation of the JSR is reached by falling
// through), every other one once.
TEST_F(Unit02_D000Structure, TheLoopHeadsAreTranslatedForBothWidths) {
  struct Twice {
    uint16_t pc;
    std::vector<const char*> labels;
  };
  struct Case {
    const char* function;
    std::vector<Twice> twice;
    std::vector<uint16_t> once;
  } cases[] = {{"bank_02_D4F7_M1X1",
                {{0xD54B, {"M1X0"}}, {0xD54E, {"M0X0", "M1X0"}}},
                {0xD549, 0xD550, 0xD556, 0xD589}},
               {"bank_02_D66F_M1X0",
                {{0xD689, {"M0X0", "M1X0"}}, {0xD68B, {"M0X0", "M1X0"}}},
                {0xD686, 0xD68D, 0xD697, 0xD69C}}};
  auto boundary = [](uint16_t pc) { return "RH_BOUNDARY(c, 0x" + hex4(pc) + ");"; };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.function);
    const std::string body = function_body(k.function);
    ASSERT_FALSE(body.empty());
    for (const Twice& t : k.twice) {
      EXPECT_EQ(occurrences(body, boundary(t.pc)), 2u) << hex4(t.pc);
      for (const char* w : t.labels) EXPECT_EQ(occurrences(body, "L_" + hex4(t.pc) + "_" + w + ":"), 1u) << hex4(t.pc);
    }
    for (uint16_t pc : k.once) EXPECT_EQ(occurrences(body, boundary(pc)), 1u) << hex4(pc);
  }
}

TEST(Unit02_D000StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(0);
        g_fake->interp_result = 2;
        bank_02_D6B3(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_02_D6B3");
}

}  // namespace

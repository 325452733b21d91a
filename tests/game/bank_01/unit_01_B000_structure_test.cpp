// The units $01:B000-$B7FF and $01:B800-$BFFF as generated: their 110
// dispatch rows, the names their functions register, their void aliases and
// the rows that only the interpreter runs.
#include <cstdio>
#include <iterator>
#include <set>
#include <string>

#include "tests/game/function_spans.h"
#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// This unit's entries: M * 2 + X of each function.
const EntryTable kNative = {
    {0x01B017, "2"}, {0x01B024, "2"}, {0x01B034, "2"}, {0x01B044, "2"}, {0x01B078, "2"}, {0x01B0C8, "2"},
    {0x01B119, "0"}, {0x01B169, "2"}, {0x01B172, "2"}, {0x01B1AE, "2"}, {0x01B1B6, "2"}, {0x01B1EB, "2"},
    {0x01B21B, "2"}, {0x01B37B, "0"}, {0x01B3CF, "0"}, {0x01B418, "0"}, {0x01B51B, "0"}, {0x01B575, "0"},
    {0x01B60A, "0"}, {0x01B612, "0"}, {0x01B6FA, "2"}, {0x01B70B, "0"}, {0x01B738, "0"}, {0x01B73C, "02"},
    {0x01B743, "0"}, {0x01B798, "0"}, {0x01B79F, "0"}, {0x01B817, "0"}, {0x01B829, "0"}, {0x01B8B4, "0"},
    {0x01B8C6, "0"}, {0x01B8DC, "0"}, {0x01B9C1, "0"}, {0x01B9EB, "2"}, {0x01B9FE, "2"}, {0x01BA3B, "2"},
    {0x01BA71, "0"}, {0x01BA92, "0"}, {0x01BAA7, "0"}, {0x01BAAD, "02"}, {0x01BABF, "0"}, {0x01BACA, "0"},
    {0x01BAD7, "0"}, {0x01BAE7, "0"}, {0x01BAFA, "0"}, {0x01BB54, "0"}, {0x01BB96, "0"}, {0x01BC1B, "02"},
    {0x01BE93, "0"}, {0x01BEB2, "02"}, {0x01BEBA, "0"}, {0x01BEEC, "0"}, {0x01BF01, "0"}, {0x01BF1D, "0"},
    {0x01BF55, "0"}, {0x01BF56, "0"}, {0x01BFA6, "0"},
};
const RecompAliasFn kAliases[] = {
    bank_01_B017, bank_01_B024, bank_01_B034, bank_01_B044, bank_01_B078, bank_01_B0C8, bank_01_B119,
    bank_01_B169, bank_01_B172, bank_01_B1AE, bank_01_B1B6, bank_01_B1EB, bank_01_B21B, bank_01_B37B,
    bank_01_B3CF, bank_01_B418, bank_01_B51B, bank_01_B575, bank_01_B60A, bank_01_B612, bank_01_B6FA,
    bank_01_B70B, bank_01_B738, bank_01_B73C, bank_01_B743, bank_01_B798, bank_01_B79F, bank_01_B817,
    bank_01_B829, bank_01_B8B4, bank_01_B8C6, bank_01_B8DC, bank_01_B9C1, bank_01_B9EB, bank_01_B9FE,
    bank_01_BA3B, bank_01_BA71, bank_01_BA92, bank_01_BAA7, bank_01_BAAD, bank_01_BABF, bank_01_BACA,
    bank_01_BAD7, bank_01_BAE7, bank_01_BAFA, bank_01_BB54, bank_01_BB96, bank_01_BC1B, bank_01_BE93,
    bank_01_BEB2, bank_01_BEBA, bank_01_BEEC, bank_01_BF01, bank_01_BF1D, bank_01_BF55, bank_01_BF56,
    bank_01_BFA6};
// The rows that only the interpreter runs, whatever M and X.
const uint32_t kInterpreterOnly[] = {
    0x01B24C, 0x01B29D, 0x01B2E6, 0x01B2EB, 0x01B329, 0x01B335, 0x01B338, 0x01B34B, 0x01B36C,
    0x01B430, 0x01B458, 0x01B4AF, 0x01B4B4, 0x01B4B9, 0x01B4BE, 0x01B4C3, 0x01B4C8, 0x01B4CD,
    0x01B4D2, 0x01B4F7, 0x01B51C, 0x01B525, 0x01B532, 0x01B546, 0x01B603, 0x01B66B, 0x01B7AD,
    0x01B84A, 0x01B8E5, 0x01B90D, 0x01B935, 0x01B95D, 0x01B985, 0x01B994, 0x01B9A3, 0x01B9B2,
    0x01BB69, 0x01BBF4, 0x01BC35, 0x01BC69, 0x01BCDC, 0x01BD1D, 0x01BD63, 0x01BD9E, 0x01BDC9,
    0x01BDD2, 0x01BDDB, 0x01BDF4, 0x01BE29, 0x01BE68, 0x01BEC2, 0x01BEDC, 0x01BF3B,
};

EntryTable window_table() {
  EntryTable t = kNative;
  for (uint32_t a : kInterpreterOnly) t[a] = "";
  return t;
}

class Unit01_B000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_B000Structure, RowsMatchTheEntryTable) {
  EXPECT_EQ(std::size(kInterpreterOnly), 53u);
  const EntryTable table = window_table();
  ASSERT_EQ(table.size(), 110u);
  auto run = dispatch_rows_between(0x01B000, 0x01BFFF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 61u);
  for (const DispatchEntry* r : run) {
    EXPECT_EQ(r->variants[1], nullptr) << std::hex << r->address;
    EXPECT_EQ(r->variants[3], nullptr) << std::hex << r->address;
  }

  // Each unit's own run holds its half, in address order.
  auto low = dispatch_rows_between(0x01B000, 0x01B7FF);
  auto high = dispatch_rows_between(0x01B800, 0x01BFFF);
  EXPECT_EQ(low.size(), 54u);
  EXPECT_EQ(high.size(), 56u);
  expect_same_rows(bank_01_B000_rows, bank_01_B000_row_count, low);
  expect_same_rows(bank_01_B800_rows, bank_01_B800_row_count, high);
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(Unit01_B000Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

// Dispatch to a row without a function, in any state, goes to the
// interpreter without running native code.
TEST_F(Unit01_B000Structure, InterpreterRowsNeverRunNativeCode) { expect_rows_never_run_native_code(kInterpreterOnly); }

// A stub in a state without a function runs its entry in the interpreter;
// $BEBA entered with M = 1 among them.
TEST_F(Unit01_B000Structure, AliasesRunOtherStatesInTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(aliases_by_entry(kNative, kAliases), kNative,
                                                     [](uint32_t) { return false; });
}

// The guest bytes a function stands for, as the image check compares them:
// $BFA6 ends with the RTS at $C002 of the next window, and $BAA7 carries the
// code of $BAAD that it runs into.
TEST_F(Unit01_B000Structure, FunctionsEmbodyTheCodeTheyRunInto) {
  struct Case {
    const char* name;
    uint32_t first, length;
  } cases[] = {
      {"bank_01_BFA6_M0X0", 0x01BFA6, 0x5D},
      {"bank_01_BAA7_M0X0", 0x01BAA7, 0x18},
      {"bank_01_BF55_M0X0", 0x01BF55, 1},
      {"bank_01_B6FA_M1X0", 0x01B6FA, 0x11},
      {"bank_01_B51B_M0X0", 0x01B51B, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RecompCodeSpan* spans = nullptr;
    const RecompFnCheck* fn = find_function_check(c.name, &spans);
    ASSERT_NE(fn, nullptr);
    ASSERT_EQ(fn->span_count, 1u);
    EXPECT_EQ(spans[fn->first_span].address24, c.first);
    EXPECT_EQ(spans[fn->first_span].length, c.length);
  }
}

// The attribute entries carry the shared code $B051-$B077 as their own.
TEST_F(Unit01_B000Structure, TheAttributeEntriesCarryTheSharedCode) {
  for (const char* name : {"bank_01_B017_M1X0", "bank_01_B024_M1X0", "bank_01_B034_M1X0", "bank_01_B044_M1X0"}) {
    SCOPED_TRACE(name);
    const RecompCodeSpan* spans = nullptr;
    const RecompFnCheck* fn = find_function_check(name, &spans);
    ASSERT_NE(fn, nullptr);
    const RecompCodeSpan& last = spans[fn->first_span + fn->span_count - 1];
    EXPECT_EQ(last.address24 + last.length, 0x01B078u) << "ends with the RTS at $B077";
    EXPECT_LE(last.address24, 0x01B051u);
  }
}

// $B51B, the lone RTS, hands over at its entry with E=1 or S in the I/O
// window, like every entry.
TEST_F(Unit01_B000Structure, TheLoneReturnHandsOverAtItsEntry) {
  expect_entry_hand_overs(bank_01_B51B_M0X0, 0xB51B, [] {
    g_cpu.pb = 0x01;
    enter_width_state(0);
  });
}

// A result the alias cannot pass on ends the process, naming the base name.
TEST(Unit01_B000StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(2);
        g_fake->interp_result = 2;
        bank_01_BEEC(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_01_BEEC");
}

}  // namespace

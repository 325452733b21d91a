// The unit $02:A000-$A7FF: its dispatch rows, the names its seven functions
// register, their void aliases, the rows that only the interpreter runs, and
// the shape of the main battle routine in the generated source.
#include <fstream>
#include <map>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each entry with a function: M * 2 + X of its variant.
const EntryTable kNative = {
    {0x02A18E, "2"}, {0x02A1A4, "2"}, {0x02A28C, "2"}, {0x02A3E4, "0"},
    {0x02A40C, "2"}, {0x02A46B, "0"}, {0x02A77E, "2"},
};
const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x02A18E, bank_02_A18E}, {0x02A1A4, bank_02_A1A4}, {0x02A28C, bank_02_A28C}, {0x02A3E4, bank_02_A3E4},
    {0x02A40C, bank_02_A40C}, {0x02A46B, bank_02_A46B}, {0x02A77E, bank_02_A77E},
};
// The rows that only the interpreter runs, whatever M and X.
const uint32_t kInterpreterOnly[] = {0x02A017, 0x02A0E1, 0x02A22B, 0x02A647};

class Unit02_A000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_A000Structure, RowsMatchTheEntryTable) {
  EntryTable table = kNative;
  for (uint32_t a : kInterpreterOnly) table[a] = "";
  auto run = dispatch_rows_between(0x02A000, 0x02A7FF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 7u);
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

// The aliases run $A18E, $A1A4, $A28C, $A40C and $A77E natively only with M = 1,
// X = 0, and $A3E4 and $A46B only with M = 0, X = 0; every other state runs
// the entry in the interpreter.
TEST_F(Unit02_A000Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(kAliases, kNative, [](uint32_t) { return true; }, [] {
    g_cpu.pb = 0x02;
    g_cpu.s = 0x01EE;
    g_cpu.d = 0x0400;
    g_ram[0x0417] = 0x80;  // the battle routine returns after its preamble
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

// The main battle routine's body as generated: each guest instruction is one
// boundary line "RH_BOUNDARY(c, 0xPC);  // MNEMONIC ...", the two width
// states of a PC being two translations of it.
std::multiset<std::string> translations_of(const std::function<bool(const std::string&)>& accept) {
  std::ifstream in(GAME_UNIT_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const size_t from = all.find("int32_t bank_02_A28C_M1X0(CpuState* c) {");
  EXPECT_NE(from, std::string::npos) << GAME_UNIT_SOURCE;
  if (from == std::string::npos) return {};
  const size_t to = all.find("\n}\n", from);
  const std::string body = all.substr(from, to - from);
  std::multiset<std::string> pcs;
  const std::string mark = "RH_BOUNDARY(c, 0x";
  for (size_t at = body.find(mark); at != std::string::npos; at = body.find(mark, at + 1)) {
    const std::string pc = body.substr(at + mark.size(), 4);
    const std::string mnemonic = body.substr(at + mark.size() + 4 + 7, 3);  // after ");  // "
    if (accept(mnemonic)) pcs.insert(pc);
  }
  return pcs;
}

// $A528 and $A5AA are reached with M = 0 and with M = 1, so they and the
// jumps at $A315 and $A32B that lead there are translated twice; every other
// instruction once. The width changes: the pairs of the helper sites (29,
// with the two heads twice) and the preamble's SEP #$20 / REP #$10.
TEST(Unit02_A000StructureSource, TheBattleRoutineHoldsItsTwoWidthCopiesAndItsWidthChanges) {
  const std::multiset<std::string> all = translations_of([](const std::string&) { return true; });
  for (const char* pc : {"A528", "A5AA", "A315", "A32B"}) EXPECT_EQ(all.count(pc), 2u) << pc;
  EXPECT_EQ(all.count("A52A"), 1u);
  EXPECT_EQ(all.count("A5AC"), 1u);
  EXPECT_EQ(all.size(), 365u);
  // Every PC is one of the two stretches', none of $A3E4-$A496.
  for (const std::string& pc : all) {
    const unsigned a = std::stoul(pc, nullptr, 16);
    EXPECT_TRUE((a >= 0xA28C && a <= 0xA3E3) || (a >= 0xA497 && a <= 0xA646)) << pc;
  }
  const std::multiset<std::string> widths = translations_of([](const std::string& m) { return m == "REP" || m == "SEP"; });
  const std::multiset<std::string> helper_sites = {
      "A2B4", "A2D4", "A39A", "A3B1", "A497",                                           // REP #$30
      "A2BC", "A2C6", "A30F", "A325", "A32E", "A3A4", "A3A9", "A4DF", "A501", "A528",  // SEP #$20
      "A528", "A5AA", "A5AA",                                                          //
      "A2BE", "A2C8", "A311", "A327", "A330", "A3A6", "A3AB", "A4E1", "A503", "A52A",  // REP #$10
      "A5AC"};
  ASSERT_EQ(helper_sites.size(), 29u);
  std::multiset<std::string> expected = helper_sites;
  expected.insert("A290");
  expected.insert("A292");
  EXPECT_EQ(widths, expected);
}

}  // namespace

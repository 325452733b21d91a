// The unit $02:A800-$AFFF: its dispatch rows, the names its seventeen
// functions register, their void aliases, the rows that only the interpreter
// runs, and in the generated source the transfers to $AB35, $ACB7 and $A950
// and the copies of the shared code.
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each entry with a function: M * 2 + X of its variant.
const EntryTable kNative = {
    {0x02A910, "2"}, {0x02A950, "2"}, {0x02AA95, "2"}, {0x02AAAA, "2"}, {0x02AAD6, "2"}, {0x02AAF7, "2"},
    {0x02AB04, "2"}, {0x02AB28, "2"}, {0x02AB35, "2"}, {0x02AB44, "2"}, {0x02AB4E, "0"}, {0x02AB5C, "2"},
    {0x02AC66, "2"}, {0x02AC71, "2"}, {0x02AC8B, "2"}, {0x02ACA1, "2"}, {0x02ACB7, "2"},
};
const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x02A910, bank_02_A910}, {0x02A950, bank_02_A950}, {0x02AA95, bank_02_AA95}, {0x02AAAA, bank_02_AAAA},
    {0x02AAD6, bank_02_AAD6}, {0x02AAF7, bank_02_AAF7}, {0x02AB04, bank_02_AB04}, {0x02AB28, bank_02_AB28},
    {0x02AB35, bank_02_AB35}, {0x02AB44, bank_02_AB44}, {0x02AB4E, bank_02_AB4E}, {0x02AB5C, bank_02_AB5C},
    {0x02AC66, bank_02_AC66}, {0x02AC71, bank_02_AC71}, {0x02AC8B, bank_02_AC8B}, {0x02ACA1, bank_02_ACA1},
    {0x02ACB7, bank_02_ACB7},
};
const uint32_t kInterpreterOnly[] = {0x02AB7B, 0x02AB94, 0x02ABAD, 0x02ABAF};

class Unit02_A800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit02_A800Structure, RowsMatchTheEntryTable) {
  EntryTable table = kNative;
  for (uint32_t a : kInterpreterOnly) table[a] = "";
  auto run = dispatch_rows_between(0x02A800, 0x02AFFF);
  const std::set<RecompFn> functions = expect_rows_match_table(run, table);
  EXPECT_EQ(functions.size(), 17u);
  EXPECT_EQ(run.size(), 21u);
  expect_same_rows(bank_02_A800_rows, bank_02_A800_row_count, run);
}

TEST_F(Unit02_A800Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kNative); }

TEST_F(Unit02_A800Structure, InterpreterRowsNeverRunNativeCode) { expect_rows_never_run_native_code(kInterpreterOnly); }

// The aliases run their function only in its state (M = 0, X = 0 for $AB4E,
// M = 1, X = 0 for the others) and the interpreter otherwise; the functions
// run here are those that end without the choice body's retry loops.
TEST_F(Unit02_A800Structure, AliasesPickTheVariantOrTheInterpreter) {
  const std::set<uint32_t> run_here = {0x02AAD6, 0x02AB44, 0x02AB4E, 0x02AB5C, 0x02AC66};
  expect_aliases_pick_the_variant_or_the_interpreter(
      kAliases, kNative, [&run_here](uint32_t e) { return run_here.count(e) > 0; }, [] {
        g_cpu.pb = 0x02;
        g_cpu.s = 0x01EE;
        g_cpu.d = 0x0400;
        g_fake->tier_down_returns = true;
      });
}

TEST(Unit02_A800StructureDeathTest, ANonZeroAliasResultAborts) {
  EXPECT_DEATH(
      {
        reset_machine();
        enter_width_state(3);
        g_fake->interp_result = 2;
        bank_02_AB44(&g_cpu);
      },
      "non-local-return SKIP_2 leaked past void alias bank_02_AB44");
}

// The generated source: each function's body from its first line to its end.
std::string function_body(const std::string& name) {
  std::ifstream in(GAME_UNIT_SOURCE);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const size_t from = all.find("int32_t " + name + "(CpuState* c) {");
  EXPECT_NE(from, std::string::npos) << name;
  if (from == std::string::npos) return "";
  return all.substr(from, all.find("\n}\n", from) - from);
}
// The code of the instruction at pc in a body, up to the next boundary.
std::string instruction(const std::string& body, unsigned pc) {
  char mark[40];
  std::snprintf(mark, sizeof mark, "RH_BOUNDARY(c, 0x%04X);", pc);
  const size_t at = body.find(mark);
  if (at == std::string::npos) return "";
  return body.substr(at, body.find("RH_BOUNDARY(", at + 1) - at);
}

// The branches and the jump to $AB35 and $ACB7 with 16-bit registers go on in
// the interpreter at the target; those with M = 1, X = 0 are tail jumps.
TEST(Unit02_A800StructureSource, TheTransfersToTheChoiceEntriesSitAtTheirSites) {
  struct Site {
    const char* fn;
    unsigned pc;
    const char* code;
  } sites[] = {
      {"bank_02_AAF7_M1X0", 0xAAFD, "RH_TIER_DOWN_AT(c, &f, 0xAB35, 0xAAFD);"},
      {"bank_02_AB04_M1X0", 0xAB0A, "RH_TIER_DOWN_AT(c, &f, 0xAB35, 0xAB0A);"},
      {"bank_02_AB28_M1X0", 0xAB2E, "RH_TIER_DOWN_AT(c, &f, 0xAB35, 0xAB2E);"},
      {"bank_02_AC71_M1X0", 0xAC7B, "RH_TIER_DOWN_AT(c, &f, 0xACB7, 0xAC7B);"},
      {"bank_02_AC8B_M1X0", 0xAC93, "RH_TIER_DOWN_AT(c, &f, 0xACB7, 0xAC93);"},
      {"bank_02_ACA1_M1X0", 0xACA9, "RH_TIER_DOWN_AT(c, &f, 0xACB7, 0xACA9);"},
      {"bank_02_AAF7_M1X0", 0xAB02, "RH_TAIL(c, &f, bank_02_AB35_M1X0);"},
      {"bank_02_AB28_M1X0", 0xAB33, "RH_TAIL(c, &f, bank_02_AB35_M1X0);"},
      {"bank_02_AC71_M1X0", 0xAC88, "RH_TAIL(c, &f, bank_02_ACB7_M1X0);"},
      {"bank_02_AC8B_M1X0", 0xAC9F, "RH_TAIL(c, &f, bank_02_ACB7_M1X0);"},
      {"bank_02_ACA1_M1X0", 0xACB5, "RH_TAIL(c, &f, bank_02_ACB7_M1X0);"},
      {"bank_02_A910_M1X0", 0xA88C, "RH_TAIL(c, &f, bank_02_A950_M1X0);"},
  };
  for (const Site& s : sites) {
    SCOPED_TRACE(testing::Message() << s.fn << " " << std::hex << s.pc);
    const std::string code = instruction(function_body(s.fn), s.pc);
    ASSERT_FALSE(code.empty());
    EXPECT_NE(code.find(s.code), std::string::npos) << code;
  }
}

// The shared body in the four functions that jump into it (and in no other),
// the record choice stretch of $02:A000 in $A950, the record preparation
// $A881 in $A910; the hand-overs after their pushes.
TEST(Unit02_A800StructureSource, SharedCodeIsCopiedIntoTheFunctionsThatReachIt) {
  const std::set<std::string> body_in = {"bank_02_AA95_M1X0", "bank_02_AAAA_M1X0", "bank_02_AB35_M1X0",
                                         "bank_02_ACB7_M1X0"};
  for (const auto& [entry, states] : kNative) {
    const std::string name = function_name(entry, states[0] - '0');
    SCOPED_TRACE(name);
    const std::string body = function_body(name);
    EXPECT_EQ(!instruction(body, 0xA9B0).empty(), body_in.count(name) > 0);
    EXPECT_EQ(!instruction(body, 0xAA59).empty(), body_in.count(name) > 0);
    EXPECT_EQ(!instruction(body, 0xA497).empty(), entry == 0x02A950);
    EXPECT_EQ(!instruction(body, 0xA500).empty(), entry == 0x02A950);
    EXPECT_EQ(!instruction(body, 0xA881).empty(), entry == 0x02A910);
  }
  struct Handover {
    const char* fn;
    unsigned pc;
  } handovers[] = {{"bank_02_AAD6_M1X0", 0xAAF2},
                   {"bank_02_AB04_M1X0", 0xAB1F},
                   {"bank_02_AB5C_M1X0", 0xAB76},
                   {"bank_02_AC66_M1X0", 0xAC6C}};
  for (const Handover& h : handovers) {
    const std::string code = instruction(function_body(h.fn), h.pc);
    EXPECT_NE(code.find("not translated"), std::string::npos) << h.fn;
  }
}

}  // namespace

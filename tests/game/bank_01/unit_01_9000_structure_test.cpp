// The unit $01:9000-$97FF as generated: its 25 dispatch rows (ten of them,
// the interpreted stand-ins, without a variant), the names its 17 functions
// register and its 15 void aliases.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each row and the states that have a function ("0" M0X0, "2" M1X0); an
// empty string: a row run by the interpreter.
const EntryTable kTable = {
    {0x019038, "2"},  {0x019058, "02"}, {0x01907B, "2"}, {0x0190BD, "2"}, {0x0190DD, "2"},
    {0x01912B, "2"},  {0x01914D, ""},   {0x019269, ""},  {0x019279, ""},  {0x0192A2, ""},
    {0x01935D, ""},   {0x0193C7, "2"},  {0x01946C, "2"}, {0x0194CD, "2"}, {0x0194ED, ""},
    {0x019512, "2"},  {0x01953A, ""},   {0x0195D8, ""},  {0x019647, "2"}, {0x019681, "2"},
    {0x0196D3, "02"}, {0x01973A, "2"},  {0x019779, ""},  {0x019787, ""},  {0x0197FA, "2"},
};

const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0x019038, bank_01_9038}, {0x019058, bank_01_9058}, {0x01907B, bank_01_907B}, {0x0190BD, bank_01_90BD},
    {0x0190DD, bank_01_90DD}, {0x01912B, bank_01_912B}, {0x0193C7, bank_01_93C7}, {0x01946C, bank_01_946C},
    {0x0194CD, bank_01_94CD}, {0x019512, bank_01_9512}, {0x019647, bank_01_9647}, {0x019681, bank_01_9681},
    {0x0196D3, bank_01_96D3}, {0x01973A, bank_01_973A}, {0x0197FA, bank_01_97FA},
};

class Unit01_9000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit01_9000Structure, RowsMatchTheEntryTable) {
  auto rows = dispatch_rows_between(0x019000, 0x0197FF);
  const std::set<RecompFn> functions = expect_rows_match_table(rows, kTable);
  EXPECT_EQ(functions.size(), 17u);
  expect_same_rows(bank_01_9000_rows, bank_01_9000_row_count, rows);
  size_t with = 0;
  for (const auto& [entry, states] : kTable) with += !states.empty();
  EXPECT_EQ(with, kAliases.size());
  EXPECT_EQ(with, 15u);
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(Unit01_9000Structure, FunctionsRegisterTheirNames) { expect_functions_register_their_names(kTable); }

// The aliases choose by M * 2 + X: a state with a function runs it, the
// others run the entry in the interpreter at its fixed address.
TEST_F(Unit01_9000Structure, AliasesPickTheVariantOrTheInterpreter) {
  expect_aliases_pick_the_variant_or_the_interpreter(kAliases, kTable, [](uint32_t) { return true; }, [] {
    g_cpu.pb = 0x00;       // the interpreter's entry is in bank $01 whatever PB holds
    g_cpu.db = 0x01;       // $973A hands over at its first register store
    g_ram[0x1926] = 0x80;  // one pass of the walking step
    g_ram[0x1928] = 0x01;
    rom(0x00F5F2) = 0xFF;  // empty frame and script
    rom(0x00F542) = 0xFF;
    set_ram_word(0x195F, 0xFFFF);
    g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
  });
}

// The rows without a function have no alias and run in the interpreter at
// dispatch; so does unit $8800's $8B30, whose only variant is M0X0.
TEST_F(Unit01_9000Structure, RowsWithoutAFunctionAndTheM0X0OnlyNeighbour) {
  for (const auto& [entry, states] : kTable) {
    if (!states.empty()) continue;
    EXPECT_EQ(kAliases.count(entry), 0u);
    EXPECT_FALSE(dispatch_has_native(&g_cpu, entry)) << std::hex << entry;
  }
  const DispatchEntry* r = dispatch_row(0x018B30);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->variants[2], nullptr);
}

}  // namespace

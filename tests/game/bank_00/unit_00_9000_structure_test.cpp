// The unit $00:9000-$97FF as generated: its dispatch rows in the program's
// table, the names its functions register, its void aliases.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// The unit's entries and the states that have a function ("0" M0X0, "2"
// M1X0, "3" M1X1; M0X1 never); an empty string: a row run by the interpreter.
const std::map<uint32_t, std::string> kTable = {
    {0x9014, "2"},   {0x90A3, "3"},   {0x9111, "3"},   {0x91A9, "3"},   {0x91D4, "02"},  {0x9245, "3"},
    {0x9253, "3"},   {0x9264, "0"},   {0x9273, "3"},   {0x92FC, ""},    {0x9342, ""},    {0x951C, "0"},
    {0x95FB, "0"},   {0x960E, "0"},   {0x9613, "0"},   {0x961D, "0"},    {0x963D, "0"},   {0x969F, "02"},
    {0x96B3, "02"},  {0x96E4, "02"},  {0x971E, "2"},   {0x9726, "2"},   {0x9730, "03"},  {0x974E, "023"},
    {0x9754, "023"}, {0x975A, "023"}, {0x9760, "02"},  {0x976B, "02"},  {0x9776, "023"}, {0x9783, "2"},
    {0x97BE, "3"},   {0x97DA, "023"}, {0x97F2, "0"},
};
bool has(uint32_t entry, int v) { return kTable.at(entry).find((char)('0' + v)) != std::string::npos; }

// Entries entered by JSR (the rest by JSL).
bool by_jsr(uint32_t entry) {
  return entry == 0x963D || entry == 0x97DA || entry == 0x97F2 || (entry >= 0x9014 && entry <= 0x961D);
}

class Unit9000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit9000Structure, RowsMatchTheEntryTable) {
  const std::vector<const DispatchEntry*> run = dispatch_rows_between(0x009000, 0x0097FF);
  ASSERT_EQ(run.size(), kTable.size());
  const std::set<RecompFn> functions = expect_rows_match_table(run, kTable);
  EXPECT_EQ(functions.size(), 48u);

  expect_same_rows(bank_00_9000_rows, bank_00_9000_row_count, run);
}

// Every function registers its own name: bank_00_AAAA_MmXx.
TEST_F(Unit9000Structure, FunctionsRegisterTheirNames) {
  for (uint32_t i = 0; i < bank_00_9000_row_count; i++) {
    const DispatchEntry& r = bank_00_9000_rows[i];
    for (int v : {0, 2, 3}) {
      if (!r.variants[v]) continue;
      reset_machine();
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      g_fake->deadline_at = 1;  // the first boundary yields
      EXPECT_EQ(r.variants[v](&g_cpu), RECOMP_YIELD);
      char want[32];
      std::snprintf(want, sizeof want, "bank_00_%04X_M%dX%d", r.address & 0xFFFF, v >> 1, v & 1);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, want);
      EXPECT_EQ(yield_pc(), (long)r.address);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
  }
}

// The void aliases run the entry's function for M * 2 + X, else the
// interpreter's alias fallback with the entry's address.
TEST_F(Unit9000Structure, AliasesPickTheVariantOrTheInterpreter) {
  const std::map<uint32_t, RecompAliasFn> aliases = {
      {0x9014, bank_00_9014}, {0x90A3, bank_00_90A3}, {0x9111, bank_00_9111}, {0x91A9, bank_00_91A9},
      {0x91D4, bank_00_91D4}, {0x9245, bank_00_9245}, {0x9253, bank_00_9253}, {0x9264, bank_00_9264},
      {0x9273, bank_00_9273}, {0x951C, bank_00_951C}, {0x95FB, bank_00_95FB}, {0x960E, bank_00_960E},
      {0x9613, bank_00_9613}, {0x961D, bank_00_961D}, {0x963D, bank_00_963D}, {0x969F, bank_00_969F},
      {0x96B3, bank_00_96B3}, {0x96E4, bank_00_96E4}, {0x971E, bank_00_971E}, {0x9726, bank_00_9726},
      {0x9730, bank_00_9730}, {0x974E, bank_00_974E}, {0x9754, bank_00_9754}, {0x975A, bank_00_975A},
      {0x9760, bank_00_9760}, {0x976B, bank_00_976B}, {0x9776, bank_00_9776}, {0x9783, bank_00_9783},
      {0x97BE, bank_00_97BE}, {0x97DA, bank_00_97DA}, {0x97F2, bank_00_97F2},
  };
  // One alias per entry with functions.
  size_t with_functions = 0;
  for (const auto& [entry, states] : kTable) with_functions += !states.empty();
  EXPECT_EQ(aliases.size(), with_functions);
  EXPECT_EQ(aliases.size(), 31u);
  for (const auto& [entry, alias] : aliases) {
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      g_cpu.a = 0x0001;  // the bit scan ends at once
      g_cpu.d = 0x1000;
      // The return address of the caller's call, as the entry kind says.
      if (!by_jsr(entry)) g_ram[g_cpu.s--] = 0x0C;
      g_ram[g_cpu.s--] = 0x80;
      g_ram[g_cpu.s--] = by_jsr(entry) ? 0x02 : 0x03;
      g_cpu.entry_kind = by_jsr(entry) ? ENTRY_JSR : ENTRY_JSL;
      EXPECT_EQ(alias(&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (has(entry, v)) {
        EXPECT_TRUE(fb.empty());
        ASSERT_FALSE(g_marks.empty());
        char want[32];
        std::snprintf(want, sizeof want, "bank_00_%04X_M%dX%d", entry, v >> 1, v & 1);
        EXPECT_EQ(g_marks[0].func, want);
      } else {
        ASSERT_EQ(fb.size(), 1u);
        EXPECT_EQ(fb[0].target, entry);  // bank $00
        EXPECT_TRUE(g_fake->insn_pcs.empty());
      }
    }
  }
}

// A row without functions continues in the interpreter.
TEST_F(Unit9000Structure, RowsWithoutFunctionsRunInTheInterpreter) {
  for (uint32_t a : {0x0092FCu, 0x009342u}) {
    reset_machine();
    g_cpu.s = 0x01E0;
    EXPECT_EQ(dispatch_call(&g_cpu, a, 0x01F2, 0x8000), g_fake->interp_result);
    auto g = calls_of("interp_indirect_goto");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].target, a);
  }
}

}  // namespace

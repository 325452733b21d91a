// The battle-support window $00:D000-$D7FF and the stock-table and area
// routines of $00:D800-$DFFF as generated: their dispatch rows, the names their functions
// register, their void aliases.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// The entries and the states that have a function ("2" M1X0, "3" M1X1); an
// empty string: a row run by the interpreter.
const std::map<uint32_t, std::string> kWindowD000 = {
    {0xD009, ""},  {0xD02C, ""},  {0xD052, ""},  {0xD080, ""}, {0xD189, "2"}, {0xD2A6, ""}, {0xD397, "2"},
    {0xD3FC, "2"}, {0xD424, ""},  {0xD513, "2"}, {0xD538, "2"}, {0xD54D, "2"}, {0xD722, ""},
};
const std::map<uint32_t, std::string> kStock = {
    {0xDA65, "23"}, {0xDAA5, "2"}, {0xDB3B, "2"}, {0xDBF4, "2"}, {0xDBF8, "2"},
    {0xDC5E, "0"},  {0xDDF5, "0"}, {0xDE0F, ""},  {0xDEB7, "0"}, {0xDF43, "0"}, {0xDF93, ""},
    {0xDFBE, ""},   {0xDFFA, "0"},
};
const std::map<uint32_t, RecompAliasFn> kAliases = {
    {0xD189, bank_00_D189}, {0xD397, bank_00_D397}, {0xD3FC, bank_00_D3FC}, {0xD513, bank_00_D513},
    {0xD538, bank_00_D538}, {0xD54D, bank_00_D54D}, {0xDA65, bank_00_DA65}, {0xDAA5, bank_00_DAA5},
    {0xDB3B, bank_00_DB3B}, {0xDBF4, bank_00_DBF4}, {0xDBF8, bank_00_DBF8}, {0xDC5E, bank_00_DC5E},
    {0xDDF5, bank_00_DDF5}, {0xDEB7, bank_00_DEB7}, {0xDF43, bank_00_DF43}, {0xDFFA, bank_00_DFFA},
};
bool has(uint32_t entry, int v) {
  auto it = kWindowD000.count(entry) ? kWindowD000.find(entry) : kStock.find(entry);
  return it->second.find((char)('0' + v)) != std::string::npos;
}

class BattleWindows : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// The program's rows in [first, last] are the table's, with their variants;
// returns the distinct functions seen.
std::set<RecompFn> expect_rows(const std::map<uint32_t, std::string>& table, uint32_t first, uint32_t last) {
  const std::vector<const DispatchEntry*> run = dispatch_rows_between(first, last);
  EXPECT_EQ(run.size(), table.size());
  std::set<RecompFn> functions;
  auto want = table.begin();
  for (const DispatchEntry* r : run) {
    if (want == table.end()) break;
    SCOPED_TRACE(testing::Message() << std::hex << r->address);
    EXPECT_EQ(r->address, want->first);
    EXPECT_EQ(r->flags, 0);
    for (int v = 0; v < 4; v++) {
      bool want_fn = want->second.find((char)('0' + v)) != std::string::npos;
      EXPECT_EQ(r->variants[v] != nullptr, want_fn) << "state " << v;
      if (r->variants[v]) functions.insert(r->variants[v]);
    }
    EXPECT_EQ(dispatch_row(r->address), r);
    ++want;
  }
  return functions;
}

TEST_F(BattleWindows, RowsMatchTheEntryTables) {
  std::set<RecompFn> d000 = expect_rows(kWindowD000, 0x00D000, 0x00D7FF);
  EXPECT_EQ(d000.size(), 6u);
  std::set<RecompFn> stock = expect_rows(kStock, 0x00D800, 0x00DFFF);
  EXPECT_EQ(stock.size(), 11u);
  EXPECT_EQ(kAliases.size(), 16u);
  ASSERT_EQ(bank_00_D800_row_count, kStock.size());

  // The $D000 window's own run of rows.
  ASSERT_EQ(bank_00_D000_row_count, kWindowD000.size());
  auto want = kWindowD000.begin();
  for (uint32_t i = 0; i < bank_00_D000_row_count; i++, ++want) {
    EXPECT_EQ(bank_00_D000_rows[i].address, want->first);
    for (int v = 0; v < 4; v++) EXPECT_EQ(bank_00_D000_rows[i].variants[v], dispatch_row(want->first)->variants[v]);
  }
}

// Every function registers its own name: bank_00_AAAA_MmXx.
TEST_F(BattleWindows, FunctionsRegisterTheirNames) {
  for (const auto& [entry, alias] : kAliases) {
    (void)alias;
    const DispatchEntry* r = dispatch_row(entry);
    ASSERT_NE(r, nullptr);
    for (int v : {0, 2, 3}) {
      if (!r->variants[v]) continue;
      reset_machine();
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      g_fake->deadline_at = 1;  // the first boundary yields
      EXPECT_EQ(r->variants[v](&g_cpu), RECOMP_YIELD);
      char want[32];
      std::snprintf(want, sizeof want, "bank_00_%04X_M%dX%d", entry, v >> 1, v & 1);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, want);
      EXPECT_EQ(yield_pc(), (long)entry);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
  }
}

// The void aliases run the entry's function for M * 2 + X ($DA65: M1X0 for
// index 2, M1X1 for index 3), else the interpreter's alias fallback.
TEST_F(BattleWindows, AliasesPickTheVariantOrTheInterpreter) {
  for (const auto& [entry, alias] : kAliases) {
    const bool jsl = entry == 0xDA65 || entry == 0xDBF4;
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      g_cpu.a = 0x00FF;  // the free marker: no call of the stock code goes anywhere
      if (jsl) g_ram[g_cpu.s--] = 0x0C;
      g_ram[g_cpu.s--] = 0x80;
      g_ram[g_cpu.s--] = jsl ? 0x03 : 0x02;
      g_cpu.entry_kind = jsl ? ENTRY_JSL : ENTRY_JSR;
      // An interpreted callee returns at once.
      g_fake->on_interp_call = [](CpuState* c) { c->s = (uint16_t)(c->s + g_fake->calls.back().extra); };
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
        EXPECT_EQ(fb[0].target, entry);
        EXPECT_TRUE(g_marks.empty());
      }
    }
  }
}

TEST_F(BattleWindows, RowsWithoutFunctionsRunInTheInterpreter) {
  for (uint32_t a : {0x00D009u, 0x00D2A6u, 0x00D424u, 0x00D722u, 0x00DE0Fu, 0x00DF93u, 0x00DFBEu}) {
    reset_machine();
    g_cpu.s = 0x01E0;
    EXPECT_EQ(dispatch_call(&g_cpu, a, 0x01F2, 0x8000), g_fake->interp_result);
    auto g = calls_of("interp_indirect_goto");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].target, a);
  }
}

}  // namespace

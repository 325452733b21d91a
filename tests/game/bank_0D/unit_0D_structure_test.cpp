// The unit $0D:8000-$87FF (the sound link) as generated: its dispatch rows,
// the names its functions register, the guest bytes each function embodies
// and its void aliases.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/function_spans.h"
#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// The unit's entries and the states that have a function ("2" M1X0, "3" M1X1).
const std::map<uint32_t, std::string> kTable = {
    {0x0D8000, "3"}, {0x0D8004, "23"}, {0x0D85FA, "2"}, {0x0D8625, "2"}};
bool has(uint32_t entry, int v) { return kTable.at(entry).find((char)('0' + v)) != std::string::npos; }
bool by_jsr(uint32_t entry) { return entry == 0x0D85FA || entry == 0x0D8625; }

class Unit0DStructure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit0DStructure, RowsMatchTheEntryTable) {
  const std::vector<const DispatchEntry*> run = dispatch_rows_between(0x0D8000, 0x0D87FF);
  ASSERT_EQ(run.size(), kTable.size());
  std::set<RecompFn> functions;
  auto want = kTable.begin();
  for (const DispatchEntry* r : run) {
    SCOPED_TRACE(testing::Message() << std::hex << r->address);
    EXPECT_EQ(r->address, want->first);
    EXPECT_EQ(r->flags, 0);
    for (int v = 0; v < 4; v++) {
      EXPECT_EQ(r->variants[v] != nullptr, has(want->first, v)) << "state " << v;
      if (r->variants[v]) functions.insert(r->variants[v]);
    }
    EXPECT_EQ(dispatch_row(r->address), r);
    ++want;
  }
  EXPECT_EQ(functions.size(), 5u);
  ASSERT_EQ(bank_0D_8000_row_count, run.size());
  for (uint32_t i = 0; i < bank_0D_8000_row_count; i++)
    for (int v = 0; v < 4; v++) EXPECT_EQ(bank_0D_8000_rows[i].variants[v], run[i]->variants[v]);
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(Unit0DStructure, FunctionsRegisterTheirNames) {
  for (uint32_t i = 0; i < bank_0D_8000_row_count; i++) {
    const DispatchEntry& r = bank_0D_8000_rows[i];
    for (int v = 0; v < 4; v++) {
      if (!r.variants[v]) continue;
      reset_machine();
      g_cpu.pb = 0x0D;
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      g_fake->deadline_at = 1;
      EXPECT_EQ(r.variants[v](&g_cpu), RECOMP_YIELD);
      char want[32];
      std::snprintf(want, sizeof want, "bank_0D_%04X_M%dX%d", r.address & 0xFFFF, v >> 1, v & 1);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, want);
      EXPECT_EQ(yield_pc(), (long)r.address);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
  }
}

// Each function carries every instruction reachable from its entry: the
// installation the whole routine but the sound-command prologue, the
// sound-command entry the whole routine but the installation's set-up, driver
// test, soft reset and boot upload.
TEST_F(Unit0DStructure, FunctionsEmbodyEverythingReachableFromTheirEntries) {
  using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;
  const Ranges command = {{0x0D8004, 0x0D8006}, {0x0D8147, 0x0D85F9}, {0x0D860E, 0x0D8624}};
  const std::map<std::string, Ranges> want = {
      {"bank_0D_8000_M1X1", {{0x0D8000, 0x0D8002}, {0x0D802C, 0x0D8146}, {0x0D815C, 0x0D85F9}, {0x0D860E, 0x0D8624}}},
      {"bank_0D_8004_M1X0", command},
      {"bank_0D_8004_M1X1", command},
      {"bank_0D_85FA_M1X0", {{0x0D85FA, 0x0D860D}}},
      {"bank_0D_8625_M1X0", {{0x0D8625, 0x0D8645}}}};
  for (const auto& [name, ranges] : want) {
    SCOPED_TRACE(name);
    const RecompCodeSpan* spans = nullptr;
    const RecompFnCheck* check = find_function_check(name, &spans);
    ASSERT_NE(check, nullptr);
    std::set<uint32_t> got, expected;
    for (uint32_t i = 0; i < check->span_count; i++) {
      const RecompCodeSpan& span = spans[check->first_span + i];
      for (uint32_t b = 0; b < span.length; b++) got.insert(span.address24 + b);
    }
    for (auto [first, last] : ranges)
      for (uint32_t a = first; a <= last; a++) expected.insert(a);
    EXPECT_TRUE(got == expected) << got.size() << " bytes embodied, " << expected.size() << " expected";
  }
}

// The void aliases run the entry's function for M * 2 + X, else the
// interpreter's alias fallback with the entry's 24-bit address: with M = 1
// X = 1 the sound-command entry runs natively and the two subroutines in the
// interpreter; with M = 0 every entry runs in the interpreter.
TEST_F(Unit0DStructure, AliasesPickTheVariantOrTheInterpreter) {
  const std::map<uint32_t, RecompAliasFn> aliases = {
      {0x0D8000, bank_0D_8000}, {0x0D8004, bank_0D_8004}, {0x0D85FA, bank_0D_85FA}, {0x0D8625, bank_0D_8625}};
  for (const auto& [entry, alias] : aliases) {
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      g_fake->tier_down_returns = true;
      g_cpu.pb = 0x0D;
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      g_cpu.a = 0x0300;  // the command kind is 3 at once
      g_cpu.d = 0x0600;  // command $00: the sound-command entry returns at once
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
        std::snprintf(want, sizeof want, "bank_0D_%04X_M%dX%d", entry & 0xFFFF, v >> 1, v & 1);
        EXPECT_EQ(g_marks[0].func, want);
      } else {
        ASSERT_EQ(fb.size(), 1u);
        EXPECT_EQ(fb[0].target, entry);
        EXPECT_TRUE(g_fake->insn_pcs.empty());
      }
    }
  }
}

}  // namespace

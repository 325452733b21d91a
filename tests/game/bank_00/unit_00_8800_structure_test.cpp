// The unit $00:8800-$8FFF as generated: its dispatch rows in the program's
// table (the window's and the work-RAM routines' rows), the names its
// functions register, its void aliases and the rows the interpreter runs.
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each row and the states that have a function ("0" M0X0, "2" M1X0, "3"
// M1X1); an empty string: a row run by the interpreter.
const std::map<uint32_t, std::string> kTable = {
    {0x0030, ""},  {0x0117, ""},  {0x011F, ""},  {0x012F, ""},  {0x014F, ""},  {0x89C6, "0"},
    {0x8A2A, "3"}, {0x8A55, "3"}, {0x8A59, "3"}, {0x8A5D, "3"}, {0x8A61, "3"}, {0x8B08, "0"},
    {0x8B68, "3"}, {0x8B69, "0"}, {0x8B88, "0"}, {0x8BA0, ""},  {0x8BFD, "0"}, {0x8C1B, "2"},
    {0x8C3D, "02"}, {0x8D29, "02"}, {0x8D8A, "2"}, {0x8DA8, "0"},  {0x8DDF, "02"}, {0x8E54, "0"},
    {0x8EC4, "02"}, {0x8FB4, "3"},
};
bool has(uint32_t entry, int v) { return kTable.at(entry).find((char)('0' + v)) != std::string::npos; }
bool in_window(uint32_t a) { return a >= 0x8800 && a <= 0x8FFF; }

class Unit8800Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(Unit8800Structure, RowsMatchTheEntryTable) {
  std::vector<const DispatchEntry*> run;
  for (uint32_t i = 0; i < recomp_main_dispatch_count; i++) {
    uint32_t a = recomp_main_dispatch[i].address;
    if (kTable.count(a)) {
      run.push_back(&recomp_main_dispatch[i]);
    } else {
      EXPECT_FALSE(in_window(a)) << std::hex << a << " is not a row of the window";
    }
  }
  ASSERT_EQ(run.size(), kTable.size());
  const std::set<RecompFn> functions = expect_rows_match_table(run, kTable);
  EXPECT_EQ(functions.size(), 24u);

  // The unit's own run holds the same rows, in address order.
  expect_same_rows(bank_00_8800_rows, bank_00_8800_row_count, run);
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(Unit8800Structure, FunctionsRegisterTheirNames) {
  for (const auto& [entry, states] : kTable)
    for (char s : states) {
      int v = s - '0';
      reset_machine();
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      g_fake->deadline_at = 1;  // the first boundary yields
      const DispatchEntry* r = dispatch_row(entry);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->variants[v](&g_cpu), RECOMP_YIELD);
      char want[32];
      std::snprintf(want, sizeof want, "bank_00_%04X_M%dX%d", entry, v >> 1, v & 1);
      ASSERT_FALSE(g_marks.empty());
      EXPECT_EQ(g_marks[0].func, want);
      EXPECT_EQ(yield_pc(), (long)entry);
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
}

// The void aliases run the entry's function for M * 2 + X, else the
// interpreter's alias fallback with the entry's address.
TEST_F(Unit8800Structure, AliasesPickTheVariantOrTheInterpreter) {
  const std::map<uint32_t, RecompAliasFn> aliases = {
      {0x89C6, bank_00_89C6}, {0x8A2A, bank_00_8A2A}, {0x8A55, bank_00_8A55}, {0x8A59, bank_00_8A59},
      {0x8A5D, bank_00_8A5D}, {0x8A61, bank_00_8A61}, {0x8B08, bank_00_8B08}, {0x8B68, bank_00_8B68},
      {0x8B69, bank_00_8B69}, {0x8B88, bank_00_8B88}, {0x8BFD, bank_00_8BFD}, {0x8C1B, bank_00_8C1B},
      {0x8C3D, bank_00_8C3D}, {0x8D29, bank_00_8D29}, {0x8D8A, bank_00_8D8A}, {0x8DA8, bank_00_8DA8},
      {0x8DDF, bank_00_8DDF}, {0x8E54, bank_00_8E54}, {0x8EC4, bank_00_8EC4}, {0x8FB4, bank_00_8FB4},
  };
  ASSERT_EQ(aliases.size(), 20u);
  for (const auto& [entry, alias] : aliases)
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      g_cpu.d = 0x1000;
      g_ram[0x00D2] = 0x01;  // the gates take their interpreter road
      g_cpu.db = 0x7E;       // the set-up routine's channel-5 stores reach work RAM
      EXPECT_EQ(call_jsr(alias), 0);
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
        EXPECT_TRUE(g_fake->insn_pcs.empty());
      }
    }
}

// A row without a function for the state continues in the interpreter,
// $8BA0 and the work-RAM routines in every state, $89C6 unless M = X = 0.
TEST_F(Unit8800Structure, DispatchWithoutAFunctionRunsTheInterpreter) {
  struct Case {
    uint32_t target;
    uint8_t p;
  } cases[] = {{0x8BA0, 0x00}, {0x8BA0, 0x10}, {0x8BA0, 0x20}, {0x8BA0, 0x30}, {0x89C6, 0x10},
               {0x89C6, 0x20}, {0x89C6, 0x30}, {0x012F, 0x00}, {0x014F, 0x30}, {0x0030, 0x20},
               {0x0117, 0x00}, {0x011F, 0x10}, {0x8C3D, 0x10}, {0x8D29, 0x30}, {0x8DA8, 0x20}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.target << " p " << (int)k.p);
    reset_machine();
    rh_unpack_p(&g_cpu, k.p);
    g_cpu.s = 0x01E0;
    g_fake->interp_result = 7;
    EXPECT_EQ(dispatch_call(&g_cpu, k.target, 0x01F2, 0x8000), 7);
    auto g = calls_of("interp_indirect_goto");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].target, k.target);
    EXPECT_EQ(g[0].extra, 0x01F2u);
    EXPECT_TRUE(g_fake->insn_pcs.empty());
  }
  // Without a row only S is set.
  reset_machine();
  EXPECT_EQ(dispatch_call(&g_cpu, 0x000140, 0x01F2, 0x8000), 0);
  EXPECT_EQ(g_cpu.s, 0x01F2);
  EXPECT_TRUE(g_fake->calls.empty());
}

// The bytes each function embodies: one run from its entry, every
// instruction of the routine translated ($8C3D: 110 instructions up to the
// return at $8D28; $8D29 up to $8D89; $8DA8 up to $8DDE), and the two names of
// $8C3D and of $8D29 embody the same bytes.
TEST_F(Unit8800Structure, TilemapRoutinesAreTranslatedWhole) {
  const RecompUnitCheck* unit = nullptr;
  for (uint32_t i = 0; i < recomp_main_check_count; i++)
    if (recomp_main_checks[i].functions == bank_00_8800_checks) unit = &recomp_main_checks[i];
  ASSERT_NE(unit, nullptr);
  struct Want {
    const char* name;
    uint32_t first, last;
  } wants[] = {{"bank_00_8C3D_M0X0", 0x8C3D, 0x8D28}, {"bank_00_8C3D_M1X0", 0x8C3D, 0x8D28},
               {"bank_00_8D29_M0X0", 0x8D29, 0x8D89}, {"bank_00_8D29_M1X0", 0x8D29, 0x8D89},
               {"bank_00_8DA8_M0X0", 0x8DA8, 0x8DDE}};
  for (const Want& w : wants) {
    SCOPED_TRACE(w.name);
    const RecompFnCheck* fn = nullptr;
    for (uint32_t i = 0; i < unit->function_count; i++)
      if (std::string(unit->functions[i].name) == w.name) fn = &unit->functions[i];
    ASSERT_NE(fn, nullptr);
    ASSERT_EQ(fn->span_count, 1u);
    EXPECT_EQ(unit->spans[fn->first_span].address24, w.first);
    EXPECT_EQ(unit->spans[fn->first_span].length, w.last - w.first + 1);
  }
}

// The resume points of $8C3D: every instruction from $8C3D to $8D28, 110 of
// them, each yields at its own address when its boundary is due.
TEST_F(Unit8800Structure, MetatileRoutineHas110ResumePoints) {
  std::set<long> seen;
  for (uint8_t d8 : {0x02, 0x00})
    for (uint8_t cell : {0x28, 0x2C, 0x31, 0xFF})
      for (uint8_t count : {5, 42})
        for (uint8_t da : {0x00, 0x04, 0x14})
          for (uint8_t b14 : {0x01, 0x00})
            for (long at = 1;; at++) {
              reset_machine();
              g_ram[0x00D8] = d8, g_ram[0x1031] = cell, g_ram[0x1030] = count, g_ram[0x00DA] = da,
              g_ram[0x0014] = b14;
              g_cpu.db = 0x00;
              g_fake->deadline_at = at;
              call_jsr(bank_00_8C3D_M0X0);
              if (!g_fake->yield_flag) break;
              // A yield inside $8D8A or $8C1B reaches this frame less one.
              long pc = yield_pc();
              if (pc >= 0x8C3D && pc <= 0x8D28) seen.insert(pc);
            }
  EXPECT_EQ(seen.size(), 110u);
  EXPECT_EQ(*seen.begin(), 0x8C3D);
  EXPECT_EQ(*seen.rbegin(), 0x8D28);
}

}  // namespace

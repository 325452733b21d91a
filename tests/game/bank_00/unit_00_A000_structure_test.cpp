// The units $00:A000-$A7FF, $00:A800-$AFFF and $00:B000-$B7FF as generated:
// their dispatch rows in the program's table, the names their functions
// register, their void aliases.
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Every row of the three windows; true: the entry has its M0X0 function (the
// rows without one are routines the interpreter runs).
const std::map<uint32_t, bool> kRows = {
    {0xA06E, true},  {0xA074, true},  {0xA07D, true},  {0xA089, true},  {0xA09D, true},  {0xA0A9, true},
    {0xA0B7, true},  {0xA0C0, true},  {0xA0DF, true},  {0xA0FE, true},  {0xA11D, true},  {0xA13C, true},
    {0xA150, true},  {0xA15C, true},  {0xA168, true}, {0xA17E, true}, {0xA1AB, true},  {0xA342, true},
    {0xA378, true}, {0xA37F, false}, {0xA39C, true}, {0xA3AB, false}, {0xA3D5, true}, {0xA3DE, true},
    {0xA3E5, true}, {0xA3EC, true}, {0xA3F5, true}, {0xA3FC, true}, {0xA519, true}, {0xA51E, true},
    {0xA52E, true}, {0xA563, true}, {0xA572, true}, {0xA581, true}, {0xA586, true}, {0xA708, true},
    {0xA71C, true}, {0xA744, false}, {0xA755, true}, {0xA7F9, true},
    {0xA83F, true}, {0xA8BD, true}, {0xA8C0, true}, {0xA8D1, true}, {0xA958, true}, {0xA96C, true},
    {0xA97D, true}, {0xA9B3, true}, {0xAA22, true}, {0xAACF, false}, {0xAAF6, true}, {0xAB07, true},
    {0xAB20, false}, {0xAB88, true}, {0xAB9F, false}, {0xABBA, false}, {0xABCE, true}, {0xABE5, true},
    {0xABFC, true}, {0xAD2D, true}, {0xAD44, true}, {0xAD52, true}, {0xAD64, true}, {0xAD85, true},
    {0xAEA2, true}, {0xAEB5, true}, {0xAEC7, true}, {0xAEDA, true}, {0xAF2A, true},  {0xAF47, true},
    {0xAF6B, true},  {0xAF70, true},  {0xAF9A, true},  {0xAFBB, true},  {0xAFD6, true},  {0xAFFE, true},
    {0xB094, true}, {0xB11B, true}, {0xB188, true}, {0xB196, true}, {0xB1A1, true},  {0xB1B4, true},
    {0xB1C3, true},  {0xB1D6, true},  {0xB1E8, true},  {0xB204, true},  {0xB21D, true},  {0xB2F4, true},
    {0xB2F9, true}, {0xB354, true}, {0xB355, false}, {0xB35B, false}, {0xB379, true}, {0xB49E, true},
    {0xB4A7, true}, {0xB4B0, true},
};

// Pairs one unit's own generated rows and their count with the address window, first to last, that
// selects the same rows from the program's table. The structure test walks both sides with one
// index, so the two must agree in length and order.
struct UnitRun {
  const DispatchEntry* rows;
  uint32_t count;
  uint32_t first, last;
};

// Resets the machine before each test. That covers one call only: the tests that loop over entries
// or processor states call reset_machine again per pass, because they expect exact counts of
// recorded marks and calls.
class UnitA000Structure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

TEST_F(UnitA000Structure, RowsMatchTheEntryTable) {
  const UnitRun units[] = {{bank_00_A000_rows, bank_00_A000_row_count, 0xA000, 0xA7FF},
                           {bank_00_A800_rows, bank_00_A800_row_count, 0xA800, 0xAFFF},
                           {bank_00_B000_rows, bank_00_B000_row_count, 0xB000, 0xB7FF}};
  // Being a set, it folds a function shared by two rows into one element, so the size check at the
  // end also shows that no two rows point to the same M0X0 function.
  std::set<RecompFn> functions;
  size_t seen = 0;
  for (const UnitRun& u : units) {
    const std::vector<const DispatchEntry*> run = dispatch_rows_between(u.first, u.last);
    // Must stop the test on a mismatch, as the loop below indexes run up to u.count and would read
    // past its end if the table held fewer rows.
    ASSERT_EQ(run.size(), u.count);
    for (uint32_t i = 0; i < u.count; i++) {
      const DispatchEntry* r = run[i];
      SCOPED_TRACE(testing::Message() << std::hex << r->address);
      auto want = kRows.find(r->address);
      ASSERT_NE(want, kRows.end());
      EXPECT_EQ(r->flags, 0);
      // The variant index is M * 2 + X: 0 is M0X0, 1 is M0X1, 2 is M1X0 and 3 is M1X1.
      EXPECT_EQ(r->variants[0] != nullptr, want->second);
      // Only the drawn-range request has a second variant, for M = 1 (index 2).
      for (int v = 1; v < 4; v++) EXPECT_EQ(r->variants[v] != nullptr, r->address == 0xA342 && v == 2) << v;
      // Takes index 0 alone, which is why $A342's M1X0 function is not part of the 87.
      if (r->variants[0]) functions.insert(r->variants[0]);
      EXPECT_EQ(u.rows[i].address, r->address);
      for (int v = 0; v < 4; v++) EXPECT_EQ(u.rows[i].variants[v], r->variants[v]);
      // The lookup by address has to return this very row, not an equal copy. Two rows with one
      // address would fail here, since a lookup can give back just one of them.
      EXPECT_EQ(dispatch_row(r->address), r);
      seen++;
    }
  }
  // Each row seen was found in kRows and has its own address, so equal totals mean that no listed
  // row is absent from the program's table.
  EXPECT_EQ(seen, kRows.size());
  // The three counts add up to 96 rows. Nine have no function (3, 4 and 2 per unit), which leaves
  // 37 + 32 + 18 = 87.
  EXPECT_EQ(bank_00_A000_row_count, 40u);
  EXPECT_EQ(bank_00_A800_row_count, 36u);
  EXPECT_EQ(bank_00_B000_row_count, 20u);
  EXPECT_EQ(functions.size(), 87u);  // 37, 32 and 18 M0X0 functions; with $A342's M1X0, 88
  EXPECT_EQ(dispatch_row(0xA342)->variants[0], &bank_00_A342_M0X0);
  EXPECT_EQ(dispatch_row(0xA342)->variants[2], &bank_00_A342_M1X0);
}

// Every function registers its own name and yields at its entry when the
// first boundary is due.
TEST_F(UnitA000Structure, FunctionsRegisterTheirNames) {
  for (const auto& [entry, native] : kRows) {
    // Such a row has a null variants[0], which the call below would jump through.
    if (!native) continue;
    const DispatchEntry* r = dispatch_row(entry);
    ASSERT_NE(r, nullptr);
    reset_machine();
    g_fake->deadline_at = 1;
    EXPECT_EQ(r->variants[0](&g_cpu), RECOMP_YIELD);
    char want[32];
    std::snprintf(want, sizeof want, "bank_00_%04X_M0X0", entry);
    // A single mark means the function stopped at its first boundary and did not go on to a second
    // one.
    ASSERT_EQ(g_marks.size(), 1u);
    EXPECT_EQ(g_marks[0].func, want);
    EXPECT_EQ(yield_pc(), (long)entry);
    EXPECT_TRUE(calls_of("tier_down").empty());
    // The early return must also leave the recompiled call stack balanced.
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
}

// The aliases call the M0X0 function for M = 0, X = 0 ($A342 also its M1X0
// function for M = 1), else the interpreter.
TEST_F(UnitA000Structure, AliasesPickTheVariantOrTheInterpreter) {
  // A row that gains a function needs its alias here as well: the check after the table looks up
  // each kRows address and expects one entry for a native row and zero for the rest.
  const std::map<uint32_t, RecompAliasFn> aliases = {
      {0xA06E, bank_00_A06E}, {0xA074, bank_00_A074}, {0xA07D, bank_00_A07D}, {0xA089, bank_00_A089},
      {0xA09D, bank_00_A09D}, {0xA0A9, bank_00_A0A9}, {0xA0B7, bank_00_A0B7}, {0xA0C0, bank_00_A0C0},
      {0xA0DF, bank_00_A0DF}, {0xA0FE, bank_00_A0FE}, {0xA11D, bank_00_A11D}, {0xA150, bank_00_A150},
      {0xA15C, bank_00_A15C}, {0xA1AB, bank_00_A1AB}, {0xA7F9, bank_00_A7F9}, {0xAF2A, bank_00_AF2A},
      {0xAF47, bank_00_AF47}, {0xAF6B, bank_00_AF6B}, {0xAF70, bank_00_AF70}, {0xAF9A, bank_00_AF9A},
      {0xAFBB, bank_00_AFBB}, {0xAFD6, bank_00_AFD6}, {0xAFFE, bank_00_AFFE}, {0xA13C, bank_00_A13C},
      {0xA168, bank_00_A168}, {0xA17E, bank_00_A17E}, {0xA3D5, bank_00_A3D5}, {0xA3DE, bank_00_A3DE},
      {0xA3E5, bank_00_A3E5}, {0xA3EC, bank_00_A3EC}, {0xA3F5, bank_00_A3F5}, {0xA3FC, bank_00_A3FC},
      {0xA519, bank_00_A519}, {0xA51E, bank_00_A51E}, {0xA52E, bank_00_A52E}, {0xA563, bank_00_A563},
      {0xA572, bank_00_A572}, {0xA581, bank_00_A581}, {0xA586, bank_00_A586}, {0xA708, bank_00_A708},
      {0xA71C, bank_00_A71C}, {0xA755, bank_00_A755}, {0xB1A1, bank_00_B1A1}, {0xB1B4, bank_00_B1B4},
      {0xB1C3, bank_00_B1C3}, {0xB1D6, bank_00_B1D6}, {0xB1E8, bank_00_B1E8}, {0xB204, bank_00_B204},
      {0xB21D, bank_00_B21D}, {0xA342, bank_00_A342}, {0xA378, bank_00_A378}, {0xA39C, bank_00_A39C},
      {0xA83F, bank_00_A83F}, {0xA8BD, bank_00_A8BD}, {0xA8C0, bank_00_A8C0}, {0xA8D1, bank_00_A8D1},
      {0xB2F4, bank_00_B2F4}, {0xB2F9, bank_00_B2F9}, {0xB49E, bank_00_B49E}, {0xB4A7, bank_00_B4A7},
      {0xB4B0, bank_00_B4B0}, {0xAB07, bank_00_AB07}, {0xAB88, bank_00_AB88}, {0xABCE, bank_00_ABCE},
      {0xABE5, bank_00_ABE5}, {0xABFC, bank_00_ABFC}, {0xAD2D, bank_00_AD2D}, {0xAD44, bank_00_AD44},
      {0xAD52, bank_00_AD52}, {0xAD64, bank_00_AD64}, {0xAD85, bank_00_AD85}, {0xA958, bank_00_A958},
      {0xA96C, bank_00_A96C}, {0xA97D, bank_00_A97D}, {0xA9B3, bank_00_A9B3}, {0xAA22, bank_00_AA22},
      {0xAAF6, bank_00_AAF6}, {0xAEA2, bank_00_AEA2}, {0xAEB5, bank_00_AEB5}, {0xAEC7, bank_00_AEC7},
      {0xAEDA, bank_00_AEDA}, {0xB094, bank_00_B094}, {0xB11B, bank_00_B11B}, {0xB188, bank_00_B188},
      {0xB196, bank_00_B196}, {0xB354, bank_00_B354}, {0xB379, bank_00_B379},
  };
  // One alias per row with a function, and none for the others.
  for (const auto& [entry, native] : kRows) EXPECT_EQ(aliases.count(entry), native ? 1u : 0u) << std::hex << entry;
  for (const auto& [entry, alias] : aliases) {
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " state " << v);
      reset_machine();
      // Turns the variant index into the P bits M ($20) and X ($10): v = 1 gives $10, v = 2 gives
      // $20, v = 3 gives $30. The numbering is thus the same as in DispatchEntry's variants.
      rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
      // The return address a JSR would have pushed, high byte first: $8002, from which RTS
      // continues at $8003. ENTRY_JSR below has to match this two-byte frame.
      g_ram[g_cpu.s--] = 0x80;
      g_ram[g_cpu.s--] = 0x02;
      g_cpu.entry_kind = ENTRY_JSR;
      EXPECT_EQ(alias(&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      if (v == 0 || (entry == 0xA342 && v == 2)) {
        EXPECT_TRUE(fb.empty());
        // The number of marks is left open because the body runs on past its entry; the first mark
        // is the one that names the function picked.
        ASSERT_FALSE(g_marks.empty());
        char want[32];
        // Here v is 0 or 2, so any nonzero v stands for M1X0.
        std::snprintf(want, sizeof want, "bank_00_%04X_%s", entry, v ? "M1X0" : "M0X0");
        EXPECT_EQ(g_marks[0].func, want);
      } else {
        ASSERT_EQ(fb.size(), 1u);
        EXPECT_EQ(fb[0].target, entry);
        // No native instruction may have run before the fallback, or the interpreter would start
        // at the entry with part of the work already done.
        EXPECT_TRUE(g_fake->insn_pcs.empty());
      }
    }
  }
}

// The alias of $A0C0 calls its function, which hands the routine to the
// interpreter at its entry.
TEST_F(UnitA000Structure, AliasOfAnInterpretedCommandHandsOverAtItsEntry) {
  // P is not set here, so the test relies on reset_machine leaving M = 0 and X = 0; in another
  // state the alias would take its fallback instead.
  g_ram[g_cpu.s--] = 0x80;
  g_ram[g_cpu.s--] = 0x02;
  g_cpu.entry_kind = ENTRY_JSR;
  EXPECT_EQ(bank_00_A0C0(&g_cpu), 0);
  ASSERT_FALSE(g_marks.empty());
  EXPECT_EQ(g_marks[0].func, "bank_00_A0C0_M0X0");
  EXPECT_TRUE(calls_of("interp_alias_fallback").empty());
  EXPECT_EQ(tier_pc(), 0xA0C0);
  // Zero cycles show that the hand-over comes before the first instruction is charged, so the
  // interpreter counts it once.
  EXPECT_EQ(g_cpu.cycles, 0u);
}

// A row without functions continues in the interpreter.
TEST_F(UnitA000Structure, RowsWithoutFunctionsRunInTheInterpreter) {
  // These are the nine addresses marked false in kRows; a row that gains a function has to leave
  // this list too.
  for (uint32_t a : {0x00A37Fu, 0x00A3ABu, 0x00A744u, 0x00AACFu, 0x00AB20u, 0x00AB9Fu, 0x00ABBAu, 0x00B355u,
                     0x00B35Bu}) {
    reset_machine();
    g_cpu.s = 0x01E0;
    // The interpreter's result has to come back through dispatch_call unchanged.
    EXPECT_EQ(dispatch_call(&g_cpu, a, 0x01F2, 0x8000), g_fake->interp_result);
    auto g = calls_of("interp_indirect_goto");
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].target, a);
  }
}

}  // namespace

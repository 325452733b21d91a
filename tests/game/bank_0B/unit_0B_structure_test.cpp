// The unit $0B:8000-$97FF as generated: its dispatch rows (two below $8000
// for code the game runs from the WRAM mirror), the names its functions
// register and its void aliases.
#include <cstdio>

#include "runtime/exec/contract/dispatch.h"
#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each row and the states (M * 2 + X) that have a native function.
struct Row {
  uint32_t address;
  unsigned states;  // bit v: a function for state v
};
constexpr unsigned kM1X0 = 1u << 2, kM1X1 = 1u << 3, kM0X0 = 1u << 0;
const Row kRows[] = {
    {0x0B0918, 0},     {0x0B091E, 0},     {0x0B8000, kM1X0}, {0x0B8121, kM1X0},
    {0x0B8149, kM1X0}, {0x0B8223, kM1X0}, {0x0B82AA, kM1X0}, {0x0B8338, kM1X0},
    {0x0B836A, kM1X0}, {0x0B83B8, kM1X0}, {0x0B83F2, kM1X0}, {0x0B841D, kM1X0},
    {0x0B84FB, 0},     {0x0B8560, 0},     {0x0B857A, kM1X0}, {0x0B85BF, 0},
    {0x0B862E, kM1X0}, {0x0B8633, kM1X0}, {0x0B8634, kM1X0}, {0x0B8669, 0},
    {0x0B86EA, kM1X0}, {0x0B87B9, kM0X0 | kM1X0}, {0x0B8E91, 0}, {0x0B8F27, kM1X1},
    {0x0B92D6, kM1X1}, {0x0B9304, kM1X1}, {0x0B935F, kM1X1}, {0x0B9397, kM1X0},
    {0x0B941A, kM1X0},
};
constexpr uint32_t kCount = sizeof kRows / sizeof kRows[0];

// The void aliases, in the order of the rows that have one.
const RecompAliasFn kAliases[] = {
    bank_0B_8000, bank_0B_8121, bank_0B_8149, bank_0B_8223, bank_0B_82AA, bank_0B_8338, bank_0B_836A, bank_0B_83B8,
    bank_0B_83F2, bank_0B_841D, bank_0B_857A, bank_0B_862E, bank_0B_8633, bank_0B_8634, bank_0B_86EA, bank_0B_87B9,
    bank_0B_8F27, bank_0B_92D6, bank_0B_9304, bank_0B_935F, bank_0B_9397, bank_0B_941A};

void enter_state(int v) {
  reset_machine();
  g_cpu.pb = 0x0B;
  rh_unpack_p(&g_cpu, (uint8_t)((v >> 1) << 5 | (v & 1) << 4));
}

std::string name_of(uint32_t address, int v) {
  char want[32];
  std::snprintf(want, sizeof want, "bank_0B_%04X_M%dX%d", address & 0xFFFF, v >> 1, v & 1);
  return want;
}

class Unit0BStructure : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// 29 rows in address order, flags 0, the functions where the table has them;
// each function registers its own name and yields at its entry.
TEST_F(Unit0BStructure, RowsHoldTheirVariantsInAddressOrder) {
  ASSERT_EQ(bank_0B_8000_row_count, kCount);
  int functions = 0;
  for (uint32_t i = 0; i < kCount; i++) {
    const DispatchEntry& r = bank_0B_8000_rows[i];
    SCOPED_TRACE(testing::Message() << std::hex << kRows[i].address);
    EXPECT_EQ(r.address, kRows[i].address);
    EXPECT_EQ(r.flags, 0);
    const DispatchEntry* program_row = dispatch_row(r.address);
    ASSERT_NE(program_row, nullptr) << "the program's table holds the unit's row";
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(v);
      ASSERT_EQ(r.variants[v] != nullptr, (kRows[i].states >> v & 1) != 0);
      EXPECT_EQ(program_row->variants[v], r.variants[v]);
      if (!r.variants[v]) continue;
      functions++;
      enter_state(v);
      g_fake->deadline_at = 1;
      EXPECT_EQ(r.variants[v](&g_cpu), RECOMP_YIELD);
      ASSERT_EQ(g_marks.size(), 1u);
      EXPECT_EQ(g_marks[0].func, name_of(r.address, v));
      EXPECT_EQ(yield_pc(), (long)r.address);
    }
  }
  EXPECT_EQ(functions, 23);
}

// A dispatched transfer finds the native body only in the states that have
// one: $87B9 in M0X0 and M1X0, $857A in M1X0 alone, the interpreter-only rows
// never.
TEST_F(Unit0BStructure, DispatchFindsOnlyTheStatesThatHaveAFunction) {
  struct Case {
    uint32_t address;
    int v;
    RecompFn want;
  } cases[] = {
      {0x0B87B9, 0, bank_0B_87B9_M0X0}, {0x0B87B9, 2, bank_0B_87B9_M1X0}, {0x0B87B9, 1, nullptr},
      {0x0B87B9, 3, nullptr},           {0x0B857A, 0, nullptr},           {0x0B857A, 2, bank_0B_857A_M1X0},
      {0x0B85BF, 0, nullptr},           {0x0B85BF, 1, nullptr},           {0x0B85BF, 2, nullptr},
      {0x0B85BF, 3, nullptr},           {0x0B0918, 2, nullptr},           {0x0B8F27, 3, bank_0B_8F27_M1X1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address << " state " << c.v);
    enter_state(c.v);
    EXPECT_EQ(dispatch_lookup(&g_cpu, c.address), c.want);
  }
}

// Every alias runs its entry's function in the states that have one (the
// function's name is the first mark) and the interpreter in the others.
TEST_F(Unit0BStructure, AliasesRunTheirVariantOrTheInterpreter) {
  size_t a = 0;
  for (const Row& row : kRows) {
    if (!row.states) continue;
    ASSERT_LT(a, sizeof kAliases / sizeof kAliases[0]);
    RecompAliasFn alias = kAliases[a++];
    for (int v = 0; v < 4; v++) {
      SCOPED_TRACE(testing::Message() << std::hex << row.address << " state " << v);
      enter_state(v);
      if (row.states >> v & 1) {
        // The native function runs: with S in the stack window its prologue
        // hands the entry over at once.
        g_cpu.s = 0x1FFC;
        EXPECT_EQ(alias(&g_cpu), 0);
        auto t = calls_of("tier_down");
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(t[0].target, row.address);
        EXPECT_TRUE(calls_of("interp_alias_fallback").empty());
        continue;
      }
      EXPECT_EQ(alias(&g_cpu), 0);
      auto fb = calls_of("interp_alias_fallback");
      ASSERT_EQ(fb.size(), 1u);
      EXPECT_EQ(fb[0].target, row.address);
      EXPECT_TRUE(g_fake->insn_pcs.empty());
    }
  }
  EXPECT_EQ(a, 22u);
}

// $87B9's two variants run the same instructions under their own names and
// push the P of their entry state; both stop at $87CC with the buffer word
// and the three registers set.
TEST_F(Unit0BStructure, TheSpriteSetUpStopsAtItsMoveInBothVariants) {
  for (int v : {0, 2}) {
    SCOPED_TRACE(v);
    enter_state(v);
    g_fake->tier_down_returns = false;
    g_cpu.db = 0x7E;
    g_cpu.flag_c = 1;
    set_ram_word(0x0C40, 0xEEEE);
    // As bank $01's JSL at $01:813F makes the call.
    g_ram[0x01F0] = 0x01;
    g_ram[0x01EF] = 0x81;
    g_ram[0x01EE] = 0x42;
    g_cpu.s = 0x01ED;
    g_cpu.entry_kind = ENTRY_JSL;
    EXPECT_EQ(bank_0B_87B9(&g_cpu), 0);
    EXPECT_EQ(tier_pc(), 0x87CC);
    ASSERT_FALSE(g_marks.empty());
    EXPECT_EQ(g_marks[0].func, name_of(0x0B87B9, v));
    EXPECT_EQ(g_ram[0x0C40], 0x01);
    EXPECT_EQ(g_ram[0x0C41], 0x00);
    EXPECT_EQ(g_cpu.a, 0x01BE);
    EXPECT_EQ(g_cpu.x, 0x0C40);
    EXPECT_EQ(g_cpu.y, 0x0C41);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.s, 0x01ED - 2);
    EXPECT_EQ(g_ram[0x01ED], v == 2 ? 0x21 : 0x01) << "the entry P, M as entered";
    EXPECT_EQ(g_ram[0x01EC], 0x7E) << "DB";
    EXPECT_EQ(g_cpu.db, 0x7E);
  }
}

}  // namespace

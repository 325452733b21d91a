// The value formulas ($02:9A4A-$9AA5), the record word fetch ($02:9AD2), the
// tenth step ($02:9B02), the scaled sums ($02:9AAE, $9ADA, $9B34), the record
// byte accessors ($02:9DF8, $9E0A, $9E12) and the product divided by 100
// ($02:9E36, second entry $9E5A) on the console core, entered from a JSR
// caller in bank $02: values asserted on the machine the runs leave, and
// every scenario's native runs compared with interpreted ones at every
// boundary, entered by JSR and by dispatch, with DB $02 and $7E (and $3F and
// $40 at the multiplier), the direct page, the record's base and the entry S
// on both sides of their guards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/bank_02/unit_02_9800_scenarios.h"

namespace {

using namespace unit02;
using namespace unit02_9800;

uint16_t dp_word(uint8_t at) { return word(0x0400 + at); }

// ---------------------------------------------------------------- $9A4A-$9AA5

struct FormulaCase {
  uint32_t entry;
  uint8_t b12, b14, b15, dd, de;
  uint16_t value;
};

TEST(Unit02_9800Formulas, EachFormulaStoresItsValue) {
  const FormulaCase cases[] = {
      {0x029A4A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x05FA}, {0x029A7B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x05FA},
      {0x029A8B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x05FA}, {0x029AA5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11EE},
      {0x029A7B, 0x80, 0x00, 0x00, 0x05, 0x9C, 0x020A},  // the doubling's carry is bit 8
      {0x029A4A, 0xF0, 0x20, 0x00, 0x01, 0x77, 0x0222},  // the first sum's carry is bit 8
      {0x029A4A, 0x12, 0x34, 0xFF, 0x56, 0xFF, 0x0138},  // dp $15 and dp $DE do not count
      {0x029A8B, 0xFF, 0xFF, 0x15, 0x27, 0xFF, 0x00B4},  {0x029AA5, 0xFF, 0xFF, 0x80, 0x80, 0xFF, 0x0900},
      {0x029A4A, 0, 0, 0, 0, 0xFF, 0}, {0x029A7B, 0, 0, 0, 0, 0xFF, 0}, {0x029A8B, 0, 0, 0, 0, 0xFF, 0},
      {0x029AA5, 0, 0, 0, 0, 0xFF, 0},
  };
  for (const FormulaCase& c : cases)
    for (uint16_t b : {0x0000, 0xAB00}) {
      SCOPED_TRACE(testing::Message() << std::hex << c.entry << " " << c.value << " b " << b);
      Scenario k = one(hex(c.entry), c.entry, kM1X0, 0x02, [c, b] {
        set_dp(0x12, c.b12);
        set_dp(0x14, c.b14);
        set_dp(0x15, c.b15);
        set_dp(0xDD, c.dd);
        set_dp(0xDE, c.de);
        set_regs((uint16_t)(b | 0x5A), 0x1357, 0x2468);
      });
      k.tier = -1;
      run_native(GAME_LISTING_IMAGE, k);
      EXPECT_EQ(dp_word(0x77), c.value);
      EXPECT_EQ(g_cpu.a, c.value) << "both bytes of A";
      EXPECT_EQ(g_cpu.flag_z, c.value == 0);
      EXPECT_EQ(g_cpu.flag_n, 0);
      EXPECT_EQ(g_cpu.flag_c, 0);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_cpu.x, 0x1357);
      EXPECT_EQ(g_cpu.y, 0x2468);
      EXPECT_EQ(g_cpu.d, 0x0400);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

// $9AA5 stores 3 x the sum inside $9A8B (A holds it when $9A8B returns),
// then 9 x the sum.
TEST(Unit02_9800Formulas, TheNinefoldSumStoresTheThreefoldFirst) {
  Scenario k = one("9AA5", 0x029AA5, kM1X0, 0x02, [] {
    set_dp(0x15, 0x30);
    set_dp(0xDD, 0x12);
  });
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, 0x029AA8, &at), 0x029AA8u);
  EXPECT_EQ(at.a, 3 * 0x42);
  EXPECT_EQ(dp_word(0x77), 9 * 0x42);
}

// With DB $02 the multiplier is the console's: the native code runs the load
// and hands the rest over at the first write; with DB $7E the three operands
// are work RAM and the native code completes.
TEST(Unit02_9800Formulas, TheProductByEighteen) {
  for (uint8_t dd : {0xFF, 0x00, 0x07}) {
    SCOPED_TRACE(dd);
    Scenario k = one("9A69", 0x029A69, (uint8_t)(kM1X0 | 0x41), 0x02, [dd] {
      set_dp(0xDD, dd);
      set_regs(0xC300, 0x1357, 0x2468);
    });
    k.tier = 0x029A6B;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(dp_word(0x77), dd * 18);
    EXPECT_EQ(g_cpu.x, dd * 18);
    EXPECT_EQ(g_cpu.a, 0xC312) << "$12 in the low byte, B as at entry";
    EXPECT_EQ(g_cpu.flag_z, dd == 0);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_v, 1);
    EXPECT_EQ(g_cpu.y, 0x2468);
  }
  Scenario k = one("9A69", 0x029A69, kM1X0, 0x7E, [] {
    set_dp(0xDD, 0x9D);
    set_word(0x4216, 0xBEEF);
  });
  k.tier = -1;
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_ram[0x4202], 0x9D);
  EXPECT_EQ(g_ram[0x4203], 0x12);
  EXPECT_EQ(g_cpu.x, 0xBEEF) << "the work RAM word at $7E:4216";
  EXPECT_EQ(dp_word(0x77), 0xBEEF);
}

// ---------------------------------------------------------------- $9AD2, $9B02

// Fills the divide routine's cells $0098-$00A7 with a pattern.
void fill_division_cells() {
  for (uint32_t i = 0x98; i < 0xA8; i++) g_ram[i] = (uint8_t)(0xC0 + i);
}

TEST(Unit02_9800Formulas, TheTenthStepDividesFromDollar44On) {
  struct Case {
    uint8_t c;
    uint16_t a, want;
    uint8_t z;
  } cases[] = {{0x43, 0x1234, 0x1234, 0}, {0x43, 0xAB12, 0xAB12, 0}, {0x00, 0x0000, 0x0000, 1},
               {0x44, 0x1234, 0x01D2, 0}, {0xFF, 0x1234, 0x01D2, 0}, {0x44, 0xFFFF, 0x1999, 0},
               {0x80, 0x0009, 0x0000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.c << " " << c.a);
    Scenario k = one("9B02", 0x029B02, kM0X0, 0x02, [c] {
      fill_division_cells();
      set_dp(0x3B, c.c);
      set_regs(c.a, 0x1357, 0x2468);
    });
    k.tier = -1;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_cpu.a, c.want);
    const bool divided = c.c >= 0x44;
    EXPECT_EQ(g_cpu.flag_c, divided);
    EXPECT_EQ(g_cpu.flag_z, c.z);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.x, 0x1357);
    EXPECT_EQ(g_cpu.y, 0x2468);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    if (divided) {
      EXPECT_EQ(word(0x0098), c.a);
      EXPECT_EQ(word(0x009A), 0);
      EXPECT_EQ(word(0x009C), 0x000A);
      EXPECT_EQ(word(0x009E), c.want);
      EXPECT_EQ(word(0x00A0), 0);
      EXPECT_EQ(word(0x00A2), c.a % 10);
    } else {
      for (uint32_t i = 0x98; i < 0xA8; i++) EXPECT_EQ(g_ram[i], (uint8_t)(0xC0 + i)) << "cell " << i;
    }
  }
}

// A = word $16 of the record of $048B; D the caller's again, N and Z from it.
TEST(Unit02_9800Formulas, TheRecordWordFetchGivesTheCallersPageBack) {
  for (uint16_t d : {0x0400, 0x0000, 0x8000}) {
    SCOPED_TRACE(d);
    Scenario k = one("9AD2", 0x029AD2, (uint8_t)(kM0X0 | 0x41), 0x02, [] {
      records(1, 0, 0, 0, 0);
      set_word(base_of(5) + 0x16, 0x8001);
      set_word(base_of(1) + 0x16, 0x1111);
      set_regs(0x4444, 0x1357, 0x2468);
    });
    k.d = d;
    k.tier = -1;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_cpu.a, 0x8001);
    EXPECT_EQ(g_cpu.d, d);
    EXPECT_EQ(g_cpu.flag_n, d >> 15);
    EXPECT_EQ(g_cpu.flag_z, d == 0);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_v, 1);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.x, 0x1357);
    EXPECT_EQ(g_cpu.y, 0x2468);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- $9AAE, $9ADA, $9B34

TEST(Unit02_9800Formulas, TheScaledSums) {
  struct Case {
    uint32_t entry;
    uint8_t p, q, c;
    uint16_t w, value, a;
  } cases[] = {
      {0x029AAE, 0xF0, 0x20, 0x43, 0x1234, 0x0466, 0x0466}, {0x029ADA, 0xF0, 0x20, 0x43, 0x1234, 0x0501, 0x0501},
      {0x029B34, 0xF0, 0x20, 0x43, 0x1234, 0x0280, 0x0501}, {0x029AAE, 0xF0, 0x20, 0x44, 0x1234, 0x025A, 0x025A},
      {0x029ADA, 0xF0, 0x20, 0xFF, 0x1234, 0x01EF, 0x01EF}, {0x029B34, 0xF0, 0x20, 0x44, 0x1234, 0x00F7, 0x01EF},
      {0x029AAE, 0xFF, 0xFF, 0x00, 0x0000, 0x03FC, 0x03FC}, {0x029ADA, 0xFF, 0xFF, 0x00, 0x0007, 0x02FD, 0x02FD},
      {0x029AAE, 0x00, 0x00, 0x44, 0xFFFF, 0x0332, 0x0332},  // f = 409
      {0x029ADA, 0x00, 0x00, 0x44, 0xFFFF, 0x04CC, 0x04CC},  // f = 819
      {0x029AAE, 0x00, 0x00, 0x00, 0x000F, 0x0000, 0x0000}, {0x029B34, 0x00, 0x00, 0x00, 0x0007, 0x0000, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.entry << " " << (int)c.p << " " << (int)c.c << " " << c.w);
    Scenario k = one(hex(c.entry), c.entry, kM1X0, 0x02, [c] {
      fill_division_cells();
      records(1, 0, 0, 0, 0);
      set_word(base_of(5) + 0x16, c.w);
      set_word(base_of(1) + 0x16, 0x1111);
      set_dp(0x12, c.p);
      set_dp(0xDD, c.q);
      set_dp(0x3B, c.c);
      set_regs(0x4444, 0x1357, 0x2468);
    });
    k.tier = -1;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(dp_word(0x77), c.value);
    EXPECT_EQ(g_cpu.a, c.a);
    EXPECT_EQ(g_cpu.flag_z, c.value == 0);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.x, 0x1357);
    EXPECT_EQ(g_cpu.y, 0x2468);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    if (c.c < 0x44) {
      for (uint32_t i = 0x98; i < 0xA8; i++) EXPECT_EQ(g_ram[i], (uint8_t)(0xC0 + i)) << "cell " << i;
    }
  }
}

// ---------------------------------------------------------------- $9DF8, $9E0A, $9E12

TEST(Unit02_9800Formulas, TheByteAccessorsOfTheRecordOf048D) {
  struct Case {
    uint32_t entry;
    uint8_t index, a, f21, want21;
    uint16_t want_a;
  } cases[] = {
      {0x029DF8, 1, 0x05, 0x81, 0x85, 0x0805},  {0x029DF8, 0x81, 0x05, 0x81, 0x85, 0x0805},
      {0x029DF8, 1, 0x00, 0x81, 0x81, 0x0800},  {0x029E0A, 5, 0x77, 0x81, 0x81, 0x0A00},
      {0x029E0A, 0x85, 0x77, 0x81, 0x81, 0x0A00}, {0x029E12, 5, 0x77, 0x81, 0x81, 0x0A3C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.entry << " " << (int)c.index << " " << (int)c.a);
    const uint8_t slot = c.index & 0x7F;
    Scenario k = one(hex(c.entry), c.entry, kM1X0, 0x02, [c, slot] {
      g_ram[0x048B] = 2;
      g_ram[0x048D] = c.index;
      g_ram[base_of(slot) + 0x21] = c.f21;
      g_ram[base_of(slot) + 0x3C] = 0x3C;
      g_ram[base_of(slot) + 0x3D] = 0x00;
      g_ram[base_of(2) + 0x21] = 0x00;
      set_regs((uint16_t)(0xEE00 | c.a), 0x1357, 0x2468);
    });
    k.tier = -1;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[base_of(slot) + 0x21], c.want21);
    EXPECT_EQ(g_ram[base_of(2) + 0x21], 0x00);
    EXPECT_EQ(g_cpu.a, c.want_a);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.flag_z, 0) << "Z from the caller's D";
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.x, 0x1357);
    EXPECT_EQ(g_cpu.y, 0x2468);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- $9E36, $9E5A

// dp $39 = 0: $9727 leaves dp $77 as the division by 100 stored it.
TEST(Unit02_9800Formulas, TheProductDividedByOneHundred) {
  struct Case {
    uint8_t v, b;
    uint16_t w, value, low, high;
  } cases[] = {
      {0xC8, 0x10, 100, 0x003D, 0x17D4, 0x0000},     // s = $3D, not $3C
      {0x40, 0x10, 1000, 0x0460, 0xB580, 0x0001},    // 112,000
      {0xFF, 0xFF, 0xFFFF, 0x428E, 0xFF82, 0x007D},  // quotient $1428E
      {0x40, 0x10, 0, 0x0000, 0x0000, 0x0000},       {0x00, 0x00, 0x1234, 0x0000, 0x0000, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.v << " " << (int)c.b << " " << c.w);
    Scenario k = one("9E36", 0x029E36, kM1X0, 0x7E, [c] {
      fill_division_cells();
      formula_inputs(0x00, 0x00);
      g_ram[base_of(5) + 0x25] = c.v;
      g_ram[0x04DD] = c.b;
      set_word(base_of(1) + 0x16, c.w);
      set_regs(0x4444, 0x1357, 0x2468);
    });
    k.tier = -1;
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(dp_word(0x77), c.value);
    EXPECT_EQ(word(0x0098), c.low);
    EXPECT_EQ(word(0x009A), c.high);
    EXPECT_EQ(word(0x009C), 100);
    EXPECT_EQ(word(0x009E), c.value);
    EXPECT_EQ(word(0x00A4), 0);
    EXPECT_EQ(word(0x00A6), 0);
    EXPECT_EQ(g_cpu.d, 0x0400);
    EXPECT_EQ(g_cpu.y, 0x2468);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  }
  Scenario k = one("9E5A", 0x029E5A, kM1X0, 0x7E, [] {
    fill_division_cells();
    formula_inputs(0x00, 0x00);
    set_word(0x009E, 0x614E);  // 12,345,678
    set_word(0x00A0, 0x00BC);
  });
  k.tier = -1;
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(dp_word(0x77), 0xE240);
  EXPECT_EQ(word(0x0098), 0x614E);
  EXPECT_EQ(word(0x009A), 0x00BC);
  EXPECT_EQ(word(0x009C), 100);
  EXPECT_EQ(word(0x00A0), 0x0001);
  EXPECT_EQ(word(0x00A4), 0);
  EXPECT_EQ(word(0x00A6), 0);
}

// A yield after the multiplication resumes at the second entry.
TEST(Unit02_9800Formulas, AYieldAfterTheProductResumesAtTheSecondEntry) {
  Scenario k = one("9E36", 0x029E36, kM1X0, 0x7E, [] { formula_inputs(0x00, 0x00); });
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, 0x029E5A, &at), 0x029E5Au);
  EXPECT_EQ(dp_word(0x77), (uint16_t)(0x3D * 1000 / 100));
}

// ---------------------------------------------------------------- differential

// Where the native run hands over: the multiplier's first write, and $9727's
// divider store, while DB has the I/O area.
long tier_of(uint32_t e, uint8_t db) {
  if (db & 0x40) return -1;
  if (e == 0x029A69) return 0x029A6B;
  if (e == 0x029E36 || e == 0x029E5A) return 0x029729;
  return -1;
}

void entries(std::vector<Scenario>& t, size_t first, size_t last) {
  for (size_t i = first; i < last; i++) {
    const FormulaEntry& e = kFormulaEntries[i];
    for (uint8_t db : {0x02, 0x7E})
      for (uint8_t c3b : {0x43, 0x44})
        for (Entry how : {Entry::Jsr, Entry::Dispatch}) {
          Scenario k = one(hex(e.entry) + " " + hex(c3b) + (how == Entry::Dispatch ? " dispatched" : ""), e.entry,
                           (uint8_t)(e.p | (c3b & 1 ? 0xC1 : 0x00)), db, [c3b] { formula_inputs(c3b, 0x00); });
          k.call = how;
          k.tier = tier_of(e.entry, db);
          t.push_back(k);
        }
  }
}

// Ranges of kFormulaEntries small enough for one shard: the product runs
// the bank $00 multiply and divide loops, so each of its entries has its own.
struct Range {
  size_t first, last;
};
const Range kRanges[] = {{0, 3}, {3, 6}, {6, 9}, {9, 12}, {12, 13}, {13, 14}, {14, 15}};

class Unit02_9800FormulasAgree : public ::testing::TestWithParam<Range> {};

TEST_P(Unit02_9800FormulasAgree, AtEveryBoundary) {
  std::vector<Scenario> t;
  entries(t, GetParam().first, GetParam().last);
  check_all(GAME_LISTING_IMAGE, t, 20);
}

INSTANTIATE_TEST_SUITE_P(Unit02_9800Formulas, Unit02_9800FormulasAgree, ::testing::ValuesIn(kRanges));

// The multiplier on both sides of the I/O banks; $9727's divide path (mode
// $81).
TEST(Unit02_9800Formulas, TheRegisterGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x3F, 0x40}) {
    Scenario k = one("9A69 db", 0x029A69, kM1X0, db, [] { formula_inputs(0x44, 0x00); });
    k.tier = db == 0x3F ? 0x029A6B : -1;
    t.push_back(k);
  }
  for (uint32_t e : {0x029E36, 0x029E5A}) {
    Scenario k = one(hex(e) + " mode 81", e, kM1X0, 0x7E, [] { formula_inputs(0x44, 0x81); });
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 10);
}

// The 16-bit dp $77 at $FFFE/$FFFF; the record word at $1FFE-$2000.
TEST(Unit02_9800Formulas, TheDirectPageGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint16_t d : {0xFF87, 0xFF88}) {
    Scenario k = one("9A4A d " + hex(d), 0x029A4A, kM1X0, 0x7E, [] { formula_inputs(0x44, 0x00); });
    k.d = d;
    k.tier = d == 0xFF87 ? -1 : 0x029A57;
    t.push_back(k);
  }
  for (uint32_t e : {0x029AD2, 0x029AAE})
    for (uint16_t base : {0x1FE8, 0x1FE9, 0x1FEA}) {
      Scenario k = one(hex(e) + " base " + hex(base), e, e == 0x029AD2 ? kM0X0 : kM1X0, 0x7E, [base] {
        formula_inputs(0x44, 0x00);
        slot_base(5, base);
      });
      k.tier = base == 0x1FE8 ? -1 : 0x029AD6;
      t.push_back(k);
    }
  check_all(GAME_LISTING_IMAGE, t, 10);
}

// The entry S of every entry on both sides of $1FFB (the side of $6004 is
// the bridge machine's test).
class Unit02_9800FormulaStackGuards : public ::testing::TestWithParam<Range> {};

TEST_P(Unit02_9800FormulaStackGuards, AgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (size_t i = GetParam().first; i < GetParam().last; i++)
    for (uint16_t s : {0x1FFC, 0x1FFD}) t.push_back(formula_stack_case(kFormulaEntries[i], s));
  check_all(GAME_LISTING_IMAGE, t, 5);
}

INSTANTIATE_TEST_SUITE_P(Unit02_9800Formulas, Unit02_9800FormulaStackGuards, ::testing::ValuesIn(kRanges));

}  // namespace

// The unit $02:D800-$DFFF on the console core, entered from a JSR caller
// stub in bank $02: what the interpreted rests of the routines leave (the
// products of the real multiplier, the dispatched routine, the block moves)
// asserted on the machine the runs leave; and every scenario's native runs
// compared with interpreted ones at every boundary, with DB $02 and $7E (and
// $3F/$40, $00/$80 at the multiplier guards), D $0A00 and $0A01, the entry S
// on both sides of the stack guard and the guards particular to each
// routine on both sides.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/bank_02/unit_02_scenarios.h"

namespace {

using namespace unit02;

constexpr uint8_t kM0X0 = 0x00, kM1X1 = 0x30;

// The loops (the search, the bit count, the interpreted block moves) are cut
// at a few passes of each PC.
Scenario at_d(std::string_view name, uint32_t target, uint8_t p, uint8_t db, uint16_t d, std::function<void()> setup) {
  Scenario k = jsr_scenario(std::string(name) + " d " + hex(d), target, p, db, std::move(setup), d);
  k.cuts_per_pc = 4;
  return k;
}

// Element k of $D80A: DP $83 = k, its record number n and c, record n at
// $09:8460 + 5n (what the multiplier gives) and the word DB $7E finds at
// $7E:4216 (5n as well).
void element(uint16_t d, uint8_t k, uint8_t n, uint8_t c, std::initializer_list<uint8_t> record) {
  g_ram[(uint16_t)(d + 0x83)] = k;
  g_ram[(uint16_t)(d + 0x84)] = 0x5C;
  g_ram[(uint16_t)(d + 0x02 + k)] = n;
  g_ram[(uint16_t)(d + 0x07 + k)] = c;
  set_word(0x4216, (uint16_t)(5 * n));
  set_rom(0x098460 + 5 * n, record);
  fill(0x8000, 0x1000, 0x3B);  // the moves' source
}

// The range records of the listing: base, limit, start, factor word, byte.
struct Range {
  uint16_t base, limit, start, factor;
  uint8_t second;
};
const Range kRanges[4] = {{0x0000, 0x0010, 0x1000, 0x0003, 0x02},
                          {0x0010, 0x0040, 0x2000, 0x0105, 0x03},
                          {0x0040, 0x0080, 0x3000, 0x0207, 0x04},
                          {0x0080, 0x0100, 0x4000, 0x0309, 0x05}};

// v for $D910 through index 5 of the byte table.
void looked_up(uint16_t d, uint8_t v) {
  g_ram[(uint16_t)(d + 0x20)] = 0x05;
  set_rom(0x02D8BF + 5, {v});
}

// Mask plane A from index on (ROM up to $0A:FFFF, the low work-RAM mirror of
// bank $0B after it).
void plane(uint32_t index, uint32_t n, uint8_t byte) {
  for (uint32_t i = 0; i < n; i++) {
    const uint32_t a = 0x0A8000 + index + i;
    if ((a & 0xFFFF) >= 0x8000)
      set_rom(a, {byte});
    else if ((a & 0xFFFF) < 0x2000)
      g_ram[a & 0x1FFF] = byte;
  }
}

void slot(uint16_t d, uint8_t n, uint16_t step, uint16_t index) {
  g_ram[(uint16_t)(d + 0x83)] = n;
  set_word((uint16_t)(d + 0x69), 0x4567);
  set_word((uint16_t)(d + 0x6B), index);
  set_word((uint16_t)(d + 0x79), step);
}

unsigned bits(uint8_t b) {
  unsigned n = 0;
  for (; b; b >>= 1) n += b & 1;
  return n;
}

// ---------------------------------------------------------------- values

// The interpreted rest moves the 16 bytes of block b to the element's row
// and gives the caller's P, DB, X and S back.
TEST(Unit02_D800Console, TheRecordBytesEndInTheBlockMove) {
  for (uint8_t p : {kM1X0, kM1X1}) {
    Scenario k = at_d("D80A " + hex(p), 0x02D80A, p, 0x02, 0x0A00, [] {
      element(0x0A00, 2, 0x21, 0, {0x61, 0x62, 0x63, 0x04, 0x10});
      set_regs(0x1234, 0x0055, 0x0066);
    });
    run_called(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0A69, g_ram + 0x0A6C), (std::vector<uint8_t>{0x61, 0x62, 0x63}));
    EXPECT_EQ(g_ram[0x0A20], 0x21);
    for (int i = 0; i < 16; i++) EXPECT_EQ(g_ram[0xC040 + 128 + i], g_ram[0x8040 + i]) << i;
    EXPECT_EQ(g_cpu.p, p);
    EXPECT_EQ(g_cpu.db, 0x02);
    EXPECT_EQ(g_cpu.x, 0x0055);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// DP $6B = start + low byte of (offset x low byte of the factor word) x the
// second factor; $0A79 = the factor word.
TEST(Unit02_D800Console, TheRangeLookupComputesFromTheChosenRecord) {
  struct Case {
    uint8_t v;
    int j;
  } cases[] = {{0x00, 0}, {0x15, 1}, {0x40, 2}, {0xC3, 3}};
  for (const Case& c : cases) {
    Scenario k = at_d("D910 " + hex(c.v), 0x02D910, kM0X0, 0x7E, 0x0A00, [c] {
      looked_up(0x0A00, c.v);
      set_regs(0x1111, 0x2222, 0x3333);
    });
    run_called(GAME_LISTING_IMAGE, k);
    const Range& r = kRanges[c.j];
    const uint8_t first = (uint8_t)((c.v - r.base) * (r.factor & 0xFF));
    const uint16_t want = (uint16_t)(r.start + first * r.second);
    EXPECT_EQ(word(0x0A6B), want) << (int)c.v;
    EXPECT_EQ(word(0x0A79), r.factor);
    EXPECT_EQ(g_cpu.a, want);
    EXPECT_EQ(g_cpu.x, 10 * c.j);
    EXPECT_EQ(g_cpu.y, 0x0033);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// The source pointers of sub-pictures 1-3 lie 24 bytes further per set bit.
TEST(Unit02_D800Console, TheSubPictureTablesCountThePlaneBits) {
  Scenario k = at_d("D994", 0x02D994, kM0X0, 0x02, 0x0A00, [] {
    slot(0x0A00, 1, 3, 0x0100);
    for (uint32_t i = 0; i < 12; i++) set_rom(0x0A8100 + i, {(uint8_t)(0x11 * i)});
  });
  run_called(GAME_LISTING_IMAGE, k);
  uint16_t pointer = 0x4567;
  for (int sub = 0; sub < 4; sub++) {
    EXPECT_EQ(word(0x0A41 + 2 * sub), pointer) << sub;
    EXPECT_EQ(word(0x0A41 + 0x18 + 2 * sub), (uint16_t)(0x0100 + 3 * sub)) << sub;
    unsigned n = 0;
    for (int i = 0; i < 3; i++) n += bits((uint8_t)(0x11 * (3 * sub + i)));
    pointer = (uint16_t)(pointer + 24 * n);
  }
  EXPECT_EQ(g_cpu.db, 0x02);
  EXPECT_EQ(g_cpu.p, kM0X0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// The routine of the entry runs and returns behind the JSL: A as it leaves
// it, X, Y and P as at entry.
TEST(Unit02_D800Console, TheRoutineTableCallRunsTheChosenRoutine) {
  for (uint8_t i : {0, 2, 3}) {
    Scenario k = at_d("DF3E " + hex(i), 0x02DF3E, kM1X1, 0x02, 0x0A00, [i] { set_regs(i, 0x0011, 0x0022); });
    run_called(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[0x0AEE], i);
    EXPECT_EQ(g_cpu.a & 0xFF, 0xC0 + i);
    EXPECT_EQ(g_cpu.x, 0x0011);
    EXPECT_EQ(g_cpu.y, 0x0022);
    EXPECT_EQ(g_cpu.p, kM1X1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST(Unit02_D800Console, TheZeroFillClearsThirtyTwoBytes) {
  Scenario k = at_d("DFCD", 0x02DFCD, kM1X0, 0x7E, 0x0A00, [] { fill(0xC230, 0x40, 0x71); });
  run_called(GAME_LISTING_IMAGE, k);
  for (uint32_t i = 0xC240; i < 0xC260; i++) EXPECT_EQ(g_ram[i], 0) << std::hex << i;
  EXPECT_NE(g_ram[0xC260], 0);
  EXPECT_EQ(g_cpu.p, kM1X0);
  EXPECT_EQ(g_cpu.db, 0x7E);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

TEST(Unit02_D800Console, TheRecordUnpackUsesTheProductOfTheMultiplier) {
  for (uint8_t r : {0x00, 0xFF}) {
    Scenario k = at_d("DFE8 " + hex(r), 0x02DFE8, kM1X1, 0x02, 0x0A00, [r] {
      g_ram[0x0A9C] = r;
      set_rom(0x0CF715 + 3 * r, {0xFF, 0x42, 0x43});
    });
    run_called(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(word(0x0A9D), 0x0FF0);
    EXPECT_EQ(g_ram[0x0A9F], 0x42);
    EXPECT_EQ(g_ram[0x0AA0], 0x43);
    EXPECT_EQ(g_cpu.a, 0x0F43) << "byte 0 / 16 in B";
    EXPECT_EQ(g_cpu.x, (uint16_t)((3 * r) & 0xFF));
    EXPECT_EQ(g_cpu.p, kM1X1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// Deadlines inside the routines resume where the guest goes on.
TEST(Unit02_D800Console, TheDeadlinesResumeAtTheNextInstruction) {
  CpuState at{};
  Scenario lookup = at_d("D910 cut", 0x02D910, kM0X0, 0x7E, 0x0A00, [] { looked_up(0x0A00, 0x22); });
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, lookup, 0x02D919, &at), 0x02D919u);
  EXPECT_EQ(at.s, 0x01EE - 2) << "P and DB pushed, the JSR's return pulled";
  EXPECT_EQ(at.db, 0x02);
  for (uint32_t pc : {0x02D921u, 0x02D926u, 0x02D930u}) EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, lookup, pc, &at), pc);

  Scenario tables = at_d("D994 cut", 0x02D994, kM0X0, 0x7E, 0x0A00, [] {
    slot(0x0A00, 0, 2, 0x0100);
    plane(0x0100, 2, 0x81);
  });
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, tables, 0x02D9E1, &at), 0x02D9E1u);
  EXPECT_EQ(at.flag_c, 1) << "the ASL took bit 7";

  Scenario unpack = at_d("DFE8 cut", 0x02DFE8, kM1X1, 0x7E, 0x0A00, [] {
    g_ram[0x0A9C] = 7;
    set_word(0x4216, 21);
  });
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, unpack, 0x02DFF9, &at), 0x02DFF9u);
  EXPECT_EQ(at.pb, 0x02);
  EXPECT_EQ(g_ram[0x4203], 0x03);
}

// ---------------------------------------------------------------- differential

void records(std::vector<Scenario>& t, uint8_t p) {
  struct Case {
    uint8_t k, c, byte4;
  } cases[] = {{1, 0, 0x44}, {2, 2, 0xFF}, {3, 3, 0xFF}, {0xFE, 0, 0x10}, {0xFF, 1, 0xFF}};
  for (uint8_t db : {0x02, 0x3F, 0x40, 0x7E})
      for (uint16_t d : {0x0A00, 0x0A01})
        for (const Case& c : cases) {
          Scenario k = at_d("D80A " + hex(p) + " " + hex(c.k) + " " + hex(c.byte4), 0x02D80A, p, db, d, [c, d] {
            element(d, c.k, (uint8_t)(0x20 + c.k), c.c, {0x61, 0x62, 0x63, 0x07, c.byte4});
            set_regs(0x1234, 0x0055, 0x0066);
          });
          k.tier = (db & 0x40) ? (db == 0x40 ? -2 : 0x02D86E) : 0x02D819;
          t.push_back(k);
        }
  // The word at DP $83 wraps past $FFFF with D = $FF7C.
  for (uint16_t d : {0xFF7B, 0xFF7C}) {
    Scenario k = at_d("D80A dp wrap", 0x02D80A, p, 0x7E, d, [] {
      set_word(0x4216, 0x0010);
      set_rom(0x098470, {1, 2, 3, 4, 5});
      fill(0x8000, 0x1000, 0x3B);
    });
    k.tier = d == 0xFF7C ? 0x02D848 : 0x02D86E;
    t.push_back(k);
  }
}

void byte_lookups(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {0x0A00, 0x0A01})
      for (uint8_t index : {0x00, 0x40, 0x41, 0x50}) {
        Scenario k = at_d("D8AF " + hex(index), 0x02D8AF, kM0X0, db, d, [index, d] {
          g_ram[(uint16_t)(d + 0x20)] = index;
          fill(0xD8BF, 0x100, 0x5D);
          set_regs(0x1234, 0x5678, 0x9ABC);
        });
        k.tier = -1;
        t.push_back(k);
      }
}

void range_lookups(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {0x0A00, 0x0A01})
      for (uint8_t v : {0x00, 0x0F, 0x10, 0x3F, 0x40, 0x80, 0xFF}) {
        Scenario k = at_d("D910 " + hex(v), 0x02D910, kM0X0, db, d, [v, d] {
          looked_up(d, v);
          set_regs(0x1111, 0x2222, 0x3333);
        });
        k.tier = 0x02D938;
        t.push_back(k);
      }
  // The word at DP $78 wraps past $FFFF with D = $FF87.
  for (uint16_t d : {0xFF86, 0xFF87}) {
    Scenario k = at_d("D910 dp wrap", 0x02D910, kM0X0, 0x7E, d, [] {});
    k.tier = d == 0xFF87 ? 0x02D91C : 0x02D938;
    t.push_back(k);
  }
}

void sub_pictures(std::vector<Scenario>& t) {
  struct Case {
    uint8_t n;
    uint16_t step, index;
    long tier;
  } cases[] = {{0, 4, 0x0100, 0x02D9F0},  {2, 4, 0x0100, 0x02D9F0},  {32, 4, 0x0100, 0x02D9F0},
               {1, 0x0100, 0x0200, 0x02D9F0}, {0, 1, 0x9FFF, 0x02D9F0}, {0, 1, 0xA000, 0x02D9D8},
               {0, 4, 0x9FFE, 0x02D9D8}};
  for (auto [db, d] : {std::pair<uint8_t, uint16_t>{0x02, 0x0A00}, {0x7E, 0x0A01}})
      for (const Case& c : cases) {
        Scenario k = at_d("D994 " + hex(c.n) + " " + hex(c.step) + " " + hex(c.index), 0x02D994, kM0X0, db, d, [c, d] {
          slot(d, c.n, c.step, c.index);
          plane(c.index, 0x400, 0x35);
          set_regs(0x1111, 0x2222, 0x3333);
        });
        k.tier = c.tier;
        t.push_back(k);
      }
  // With the D flag the bit count is decimal.
  Scenario k = at_d("D994 decimal", 0x02D994, 0x08, 0x7E, 0x0A00, [] {
    slot(0x0A00, 0, 8, 0x0100);
    plane(0x0100, 0x40, 0xFF);
  });
  k.tier = 0x02D9F0;
  t.push_back(k);
}

void table_calls(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint8_t i : {0, 1, 3}) {
      Scenario k = at_d("DF3E " + hex(i), 0x02DF3E, kM1X1, db, 0x0A00, [i] {
        for (int j = 0; j < 4; j++) g_ram[0xDF5B + j] = (uint8_t)(3 - j);
        set_regs(i, 0x0011, 0x0022);
      });
      k.tier = 0x0097D9;
      t.push_back(k);
    }
  // Index $A4/$A5 through DB $7E: the page crossing at $DF42.
  for (uint8_t i : {0xA4, 0xA5}) {
    Scenario k = at_d("DF3E " + hex(i), 0x02DF3E, kM1X1, 0x7E, 0x0A00, [i] {
      g_ram[0xDF5B + i] = 0x02;
      set_regs(i, 0x0011, 0x0022);
    });
    k.tier = 0x0097D9;
    t.push_back(k);
  }
}

void zero_fills(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint8_t p : {kM1X0, (uint8_t)(kM1X0 | 0xC3)}) {
      Scenario k = at_d("DFCD " + hex(p), 0x02DFCD, p, db, 0x0A00, [] {
        fill(0xC230, 0x40, 0x71);
        set_regs(0xABCD, 0x1111, 0x2222);
      });
      k.tier = 0x02DFE2;
      t.push_back(k);
    }
}

void unpacks(std::vector<Scenario>& t) {
  struct Case {
    uint8_t db, r;
    uint16_t product;  // the word at DB:$4216 when DB is memory there
    long tier;
  } cases[] = {{0x00, 5, 0, 0x02DFF0},     {0x80, 5, 0, 0x02DFF0},      {0x3F, 0xFF, 0, 0x02DFF0},
               {0x40, 5, 0, -2},           {0x7E, 0, 0, -1},            {0x7E, 0xFF, 0x02FD, -1},
               {0x7E, 5, 0x08E9, -1},      {0x7E, 5, 0x08EA, 0x02DFFE}, {0x02, 0x21, 0, 0x02DFF0}};
  for (const Case& c : cases) {
    Scenario k = at_d("DFE8 " + hex(c.r) + " " + hex(c.product), 0x02DFE8, kM1X1, c.db, 0x0A00, [c] {
      g_ram[0x0A9C] = c.r;
      set_word(0x4216, c.product);
      set_rom(0x0CF715 + 3 * c.r, {0x9A, 0x42, 0x43});
      set_regs(0x1111, 0x0022, 0x0033);
    });
    k.tier = c.tier;
    t.push_back(k);
  }
}

// Entry S $1FFA/$1FFB for every function (the side at $6004/$6005 needs
// save RAM at $00:6000, which the harness maps only with the HiROM layout,
// where the listing's banks are not where its code runs; the fake machine's
// tests cover it).
void stack_guards(std::vector<Scenario>& t) {
  struct Fn {
    uint32_t entry;
    uint8_t p;
    long ends;  // with entry S $1FFA
  } fns[] = {{0x02D80A, kM1X0, 0x02D86E}, {0x02D80A, kM1X1, 0x02D86E}, {0x02D8AF, kM0X0, -1},
             {0x02D910, kM0X0, 0x02D938}, {0x02D994, kM0X0, 0x02D9F0}, {0x02DF3E, kM1X1, 0x0097D9},
             {0x02DFCD, kM1X0, 0x02DFE2}, {0x02DFE8, kM1X1, -1}};
  for (const Fn& f : fns)
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      Scenario k = at_d(hex(f.entry) + " " + hex(f.p) + " s " + hex(s), f.entry, f.p, 0x7E, 0x0A00, [] {
        element(0x0A00, 1, 0x20, 0, {1, 2, 3, 4, 5});
        g_ram[0x0A20] = 0x05;
        slot(0x0A00, 0, 2, 0x0100);
        g_ram[0xDF5C] = 0x01;
        g_ram[0x0A9C] = 0;
        set_regs(0x0001, 0x0000, 0x0000);
      });
      k.s = s;
      k.tier = s == 0x1FFD ? (long)f.entry : f.ends;
      t.push_back(k);
    }
}

TEST(Unit02_D800Console, TheRecordBytesWith16BitIndexAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  records(t, kM1X0);
  check_all(GAME_LISTING_IMAGE, t, 500);
}

TEST(Unit02_D800Console, TheRecordBytesWith8BitIndexAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  records(t, kM1X1);
  check_all(GAME_LISTING_IMAGE, t, 500);
}

TEST(Unit02_D800Console, TheByteLookupAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  byte_lookups(t);
  check_all(GAME_LISTING_IMAGE, t, 150);
}

TEST(Unit02_D800Console, TheRangeLookupAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  range_lookups(t);
  check_all(GAME_LISTING_IMAGE, t, 500);
}

TEST(Unit02_D800Console, TheSubPictureTablesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  sub_pictures(t);
  check_all(GAME_LISTING_IMAGE, t, 1000);
}

TEST(Unit02_D800Console, TheRoutineTableCallAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  table_calls(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit02_D800Console, TheZeroFillAndTheUnpackAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  zero_fills(t);
  unpacks(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit02_D800Console, TheStackGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

}  // namespace

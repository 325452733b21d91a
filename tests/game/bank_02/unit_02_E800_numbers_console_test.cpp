// The number sprites ($02:EE1F, $EDFC, $ED98) and the wait routine
// ($02:EE91) on the console core, entered from a JSR caller in bank $02:
// every scenario's native runs compared with interpreted ones at every
// boundary, with DB $02 and $7E, D with a zero and a non-zero low byte, the
// guards of each routine on both sides, and the wait ended by a write at a
// yield, as interrupt code would clear the byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/game/bank_02/unit_02_scenarios.h"

namespace {

using namespace unit02;

constexpr uint8_t kM0X1 = 0x10, kM1X1 = 0x30;

void digits(std::vector<uint8_t> d, uint8_t count, uint8_t x, uint8_t y, uint8_t palette, uint16_t dp = 0x0A00) {
  for (int i = 0; i < 5; i++) g_ram[0x0AD1 + i] = d[i];
  g_ram[0x0AD6] = 0xFF;
  set_word(0x0AD7, count);
  g_ram[(uint16_t)(dp + 0xDB)] = x;
  g_ram[(uint16_t)(dp + 0xDC)] = y;
  g_ram[0x0ADD] = palette;
}

// ---------------------------------------------------------------- values

// The wait byte cleared at the third yield: the routine goes on to its
// block move, which the interpreter runs with the pulls and the return.
TEST(Unit02_E800NumbersConsole, TheWaitEndsWhenOtherCodeClearsTheByte) {
  Scenario k = jsr_scenario(
      "EE91 cleared", 0x02EE91, (uint8_t)(kM0X1 | 0x01), 0x55, [] { set_regs(0xABCD, 0x0012, 0x0034); }, 0x0A00);
  k.yield_every = 600;
  k.yield_writes = {{3, 0x0AE6, 0x00}};
  k.direct = false;
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_ram[0x0AE6], 0x00);
  for (int i = 0; i < 16; i++) EXPECT_EQ(g_ram[0xC200 + i], 0xC0 + i) << i;
  EXPECT_EQ(g_cpu.a, 0xABCD);
  EXPECT_EQ(g_cpu.x, 0x0012);
  EXPECT_EQ(g_cpu.y, 0x0034);
  EXPECT_EQ(g_cpu.db, 0x55);
  EXPECT_EQ(g_cpu.p, kM0X1 | 0x01);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// ---------------------------------------------------------------- differential

void numbers(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t v : {0, 0x7FFF, 105, 40000, 42767, 42768, 0xFFFF, 9}) {
      // With DB $02 the decimal flag is set: the subtractions follow it.
      const uint8_t p = (uint8_t)(kM0X1 | (db == 0x02 ? 0x48 : 0x41));
      Scenario k = jsr_scenario("EE1F " + hex(v) + " p " + hex(p), 0x02EE1F, p, db, [v] {
        const uint16_t values[] = {10000, 1000, 100, 10, 1};
        for (int i = 0; i < 5; i++) set_word(0xEE87 + 2 * i, values[i]);
        fill(0x0AD1, 8, 0x71);
        set_regs(v, 0x0012, 0x00F4);
      });
      k.tier = -1;
      k.cuts_per_pc = 3;  // the subtraction loop's passes
      t.push_back(k);
    }
}

void positions(std::vector<Scenario>& t) {
  struct Case {
    uint8_t x, column, row, width, height;
    uint16_t d;
  } cases[] = {{4, 10, 5, 8, 6, 0x0A00}, {4, 10, 5, 9, 7, 0x0A01}, {0x80, 3, 1, 2, 2, 0x0000},
               {2, 40, 30, 255, 255, 0x1F24}, {2, 1, 1, 1, 1, 0x1F25}, {0xFF, 0, 0, 0, 0, 0x0A00}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = jsr_scenario(
          "EDFC " + hex(c.x) + " d " + hex(c.d), 0x02EDFC, (uint8_t)(kM1X1 | 0x09), db,
          [c] {
            const uint32_t at = 0x0A25 + (uint8_t)(2 * c.x);
            g_ram[at] = c.column;
            g_ram[at + 1] = c.row;
            g_ram[at + 2] = c.width;
            g_ram[at + 3] = c.height;
            set_regs(0x5600, c.x, 0x0080);
          },
          c.d);
      k.tier = c.d == 0x1F25 ? 0x02EE0E : c.d == 0x1F24 ? 0x02EE1B : -1;
      t.push_back(k);
    }
}

void sprites(std::vector<Scenario>& t) {
  struct Case {
    std::vector<uint8_t> d;
    uint8_t count, slot;
    uint16_t dp;
    long tier;
  } cases[] = {
      {{0, 0, 1, 0, 5}, 3, 10, 0x0A00, -1},       {{0, 0, 0, 0, 0}, 0, 0, 0x0A00, -1},
      {{0, 0, 0, 0, 0}, 1, 0x7F, 0x0A01, -1},     {{9, 8, 7, 6, 5}, 5, 4, 0x0A00, -1},
      {{0x0A, 0x0B, 0x0C, 0x0D, 0x0E}, 5, 0x80, 0x0A00, -1},
      {{0, 4, 0, 0, 0}, 4, 200, 0x0A00, -1},      {{0, 0, 0, 0, 1}, 1, 1, 0x1F24, 0x02EDE5},
      {{0, 0, 0, 0, 1}, 1, 1, 0x1F25, 0x02EDAC},
  };
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = jsr_scenario(
          "ED98 " + hex(c.slot) + " count " + hex(c.count) + " d " + hex(c.dp), 0x02ED98, (uint8_t)(kM1X1 | 0xC8), db,
          [c] {
            digits(c.d, c.count, 60, 100, 3, c.dp);
            fill(0x0C00, 0x400, 0x22);
            // What the loop reads below position 0: offset $0AD0 of the next
            // bank, a non-zero byte, then a zero.
            g_ram[0x10AD0] = 0x02;
            g_ram[0x10ACF] = 0x00;
            set_regs(c.slot, 0x0012, 0x0034);
          },
          c.dp);
      k.tier = c.tier;
      k.cuts_per_pc = 2;  // the digit loop's passes
      t.push_back(k);
    }
}

void waits(std::vector<Scenario>& t) {
  // The byte at $FF: the increment clears it, no wait.
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {(uint16_t)0x0A00, (uint16_t)0x0A01, (uint16_t)0x1F19}) {
      Scenario k = jsr_scenario(
          "EE91 ff d " + hex(d), 0x02EE91, (uint8_t)(kM0X1 | 0xC1), db,
          [d] {
            g_ram[(uint16_t)(d + 0xE6)] = 0xFF;
            set_regs(0x1357, 0x0024, 0x0068);
          },
          d);
      k.tier = 0x02EEAB;
      t.push_back(k);
    }
  // The byte at 0: the poll yields at every deadline until the write at the
  // k-th yield clears it.
  for (int clear_at : {1, 4}) {
    Scenario k = jsr_scenario(
        "EE91 wait " + hex(clear_at), 0x02EE91, kM0X1, 0x7E, [] { set_regs(0x0001, 0x0002, 0x0003); }, 0x0A00);
    k.yield_every = 600;
    k.yield_writes = {{clear_at, 0x0AE6, 0x00}};
    k.direct = false;
    k.cuts_per_pc = 3;
    t.push_back(k);
  }
  // D + $E6 at $2000: the increment is the interpreter's, and the byte, an
  // unmapped address, never reads zero: the run is cut after a while.
  Scenario io = jsr_scenario("EE91 d 1F1A", 0x02EE91, kM0X1, 0x7E, [] {}, 0x1F1A);
  io.tier = 0x02EE9A;
  io.end_after = 20000;
  io.direct = false;
  t.push_back(io);
}

// The entry S on both sides of the stack guard (entry S $1FFA and $1FFB).
void stack_guards(std::vector<Scenario>& t) {
  struct Fn {
    uint32_t entry;
    uint8_t p;
    long ends;
  } fns[] = {{0x02ED98, kM1X1, -1}, {0x02EDFC, kM1X1, -1}, {0x02EE1F, kM0X1, -1}, {0x02EE91, kM0X1, 0x02EEAB}};
  for (const Fn& f : fns)
    for (uint16_t entry_s : {(uint16_t)0x1FFA, (uint16_t)0x1FFB}) {
      Scenario k = jsr_scenario(
          hex(f.entry) + " s " + hex(entry_s), f.entry, f.p, 0x02,
          [] {
            digits({0, 0, 2, 0, 0}, 3, 10, 20, 1);
            g_ram[0x0AE6] = 0xFF;
          },
          0x0A00);
      k.s = (uint16_t)(entry_s + 2);
      k.tier = entry_s == 0x1FFB ? (long)f.entry : f.ends;
      t.push_back(k);
    }
}

TEST(Unit02_E800NumbersConsole, TheNumberConversionAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  numbers(t);
  check_all(GAME_LISTING_IMAGE, t, 1000);
}

TEST(Unit02_E800NumbersConsole, ThePositionAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  positions(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit02_E800NumbersConsole, TheDigitSpritesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  sprites(t);
  check_all(GAME_LISTING_IMAGE, t, 800);
}

TEST(Unit02_E800NumbersConsole, TheWaitAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  waits(t);
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

}  // namespace

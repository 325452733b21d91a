// Differential runs of the battle-support functions of $00:D000-$D7FF and
// the stock-table functions of $00:D800-$DFFF through the harness
// (tests/game/harness.h): interpreted only against native, under the bridge's
// bounce owner with a deadline at every native boundary, and called directly
// without an owner. The interpreted callees $00:9111 and $02:8AE0 are not
// rebuilt yet: each scenario writes a small stand-in of its own for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/harness.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20, kM1X1 = 0x30;

struct Table {
  std::vector<Scenario> s;
  std::deque<std::string> names;  // the scenarios keep pointers to these

  // The scenario stores a bare c_str() pointer, so the text must not move: a deque leaves its
  // elements in place on push_back, while a growing vector would move them. The returned reference
  // points into the vector s and is good only until the next add.
  Scenario& add(std::string name, uint32_t target, bool jsl, uint8_t p, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, jsl, p, std::move(setup)});
    return s.back();
  }
};

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}
void word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

// STAND-IN for $00:9111 (entered M1X1 by JSR): the code at DB:$043A + Y,
// then P and Y back and the data bank $00.
void stand_in_9111() {
  set_rom(0x009111, {0x08, 0x5A, 0x99, 0x3A, 0x04, 0xF4, 0x00, 0x00, 0xAB, 0xAB, 0x7A, 0x28, 0x60});
}
// STAND-IN for $02:8AE0 as its callers know it: P, DB and D saved, DB = $02,
// D = $0400, the ascending table at $02:8B06 scanned with the code at $043A,
// the byte at $02:8B0A + index to $0438, a call of $02:8B0F, then P, DB, D
// back with A and X changed.
void stand_in_8AE0() {
  set_rom(0x028AE0, {0x08, 0x8B, 0x0B, 0xF4, 0x00, 0x04, 0x2B, 0x4B, 0xAB, 0xE2, 0x20, 0xC2, 0x10,
                     0xA2, 0x00, 0x00, 0xA5, 0x3A, 0xDD, 0x06, 0x8B, 0x90, 0x03, 0xE8, 0x80, 0xF8,
                     0xBD, 0x0A, 0x8B, 0x85, 0x38, 0x20, 0x0F, 0x8B, 0x2B, 0xAB, 0x28, 0x6B,
                     0x20, 0x29, 0x2D, 0xFF, 0x11, 0x22, 0x33, 0x44, 0xEA,
                     0xA5, 0x38, 0x45, 0x3A, 0x85, 0x39, 0x60});
}
void stand_ins() {
  stand_in_9111();
  stand_in_8AE0();
}

// The stack on both sides of the window $1FFB-$6004 at every push, pull and
// call of a routine whose stack reaches `depth` bytes below the stub's S.
void stack_sweep(Table& t, const std::string& what, uint32_t target, bool jsl, uint8_t p,
                 std::function<void()> setup, uint16_t depth) {
  for (uint16_t s = 0x1FFC; s <= 0x1FFF; s++) t.add(what + " s " + hex(s), target, jsl, p, setup).s = s;
  // The end is inclusive: a depth of 3 gives S from $6006 to $6009, four scenarios on top of the
  // four below the window. They need the HiROM save RAM, where the stack then lies.
  for (uint16_t s = 0x6006; s <= 0x6006 + depth; s++) {
    Scenario& k = t.add(what + " s " + hex(s), target, jsl, p, setup);
    k.s = s;
    k.sram = Sram::HiRom;
  }
}

// Takes at most four pairs, since a fifth would land at $0EA6, past the table. k++ stands last in
// the comma expression so that code and count go to the same slot.
void stock(std::initializer_list<std::pair<uint8_t, uint8_t>> slots) {
  int k = 0;
  for (auto [code, count] : slots) g_ram[0x0E9E + 2 * k] = code, g_ram[0x0E9F + 2 * k] = count, k++;
}

// ---------------------------------------------------------------- $D000

void battle_support(Table& t) {
  // N at entry decides whether the byte is changed at all, so each value runs with N clear and
  // set. The $33 in A's high byte shows whether that half is kept.
  for (uint8_t a : {0x05, 0x01, 0x02, 0x80, 0x00})
    for (uint8_t n : {0x00, 0x80})
      t.add("reduce " + hex(a) + " n " + hex(n), 0x00D189, false, kM1X0 | n, [a] { set_regs(0x3300 | a, 1, 2); })
          .tier = -1;

  // s0 and p0 go to $1050 and $1052, s1 and p1 to the same places $80 further on. A state of $30
  // acquires its parameter: $10 and $11 are stock codes and stay native, while $26 and $2F reach
  // the interpreted $9111. The tier is the address where native code hands over, -1 for none.
  struct States {
    uint8_t s0, s1, p0, p1;
    long tier;
  } states[] = {{0x11, 0x01, 0, 0, -1},       {0x01, 0x11, 0, 0, -1},      {0x30, 0x30, 0x10, 0x11, -1},
                {0x30, 0x30, 0x26, 0xDD, 0x9111}, {0x00, 0x30, 0, 0x2F, 0x9111}};
  for (const States& c : states) {
    Scenario& k = t.add("status " + hex(c.s0) + " " + hex(c.s1) + " " + hex(c.p0) + " " + hex(c.p1), 0x00D397,
                        false, kM1X0, [c] {
                          stand_ins();
                          // $C5 has bits 4-5 clear and $3A has both set, so the states make the
                          // routine set these bits as well as clear them.
                          g_ram[0x1020] = 0xC5, g_ram[0x10A0] = 0x3A;
                          g_ram[0x1050] = c.s0, g_ram[0x10D0] = c.s1;
                          g_ram[0x1052] = c.p0, g_ram[0x10D2] = c.p1;
                          stock({{0xFF, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}});
                          set_regs(0x0055, 0x1234, 0x5678);
                        });
    k.tier = c.tier;
  }

  // The last two rows sit on the edge of low RAM. D = $1FEB puts the selector at $1FEB + $14 =
  // $1FFF, still readable natively, and the later store at D + $8E = $2079 hands over; D = $1FEC
  // already reads $2000 and hands over at the read.
  struct Mask {
    uint8_t dp14, state0;
    uint16_t flags, d;
    long tier;
  } masks[] = {{1, 2, 0, 0, -1},      {1, 0, 0, 0, -1},      {0, 0, 0x0040, 0, -1},
               {0, 0, 0, 0, -1},      {0, 0, 0, 0x1FEB, 0xD420}, {0, 0, 0, 0x1FEC, 0xD401}};
  for (const Mask& c : masks) {
    Scenario& k = t.add("mask " + hex(c.dp14) + " " + hex(c.state0) + " " + hex(c.flags) + " d " + hex(c.d),
                        0x00D3FC, false, kM1X0 | 0xC3, [c] {
                          g_ram[(uint16_t)(c.d + 0x14)] = c.dp14;
                          g_ram[0x1050] = c.state0;
                          word(0x00D9, c.flags);
                          set_regs(0x1111, 0x4321, 0x8765);
                        });
    k.d = c.d;
    k.tier = c.tier;
  }
  stack_sweep(t, "mask", 0x00D3FC, false, kM1X0, [] {}, 3);

  // With DB = $00, X = $0FCE reads the code at $1031 + $0FCE = $1FFF, the last byte of low RAM,
  // and the run gets as far as the interpreted callee. One more reaches $2000, so the routine
  // hands over at its own entry.
  struct Code {
    uint8_t code, counter, db;
    uint16_t x;
    long tier;
  } codes[] = {{0xFF, 5, 0x7E, 0x0080, -1},       {0x2C, 0, 0x7E, 0x0080, 0x028AE0}, {0x29, 0, 0x7E, 0x0080, 0x028AE0},
               {0x28, 0, 0x7E, 0x0000, 0x028AE0}, {0x40, 1, 0x7E, 0x0000, 0x028AE0}, {0x10, 0, 0x00, 0x0FCE, 0x028AE0},
               {0x10, 0, 0x00, 0x0FCF, 0x00D513}};
  for (const Code& c : codes) {
    Scenario& k = t.add("hand-off " + hex(c.code) + " x " + hex(c.x) + " db " + hex(c.db), 0x00D513, false, kM1X0,
                        [c] {
                          stand_ins();
                          g_ram[(uint16_t)(0x1031 + c.x)] = c.code;
                          g_ram[(uint16_t)(0x1030 + c.x)] = c.counter;
                          set_regs(0x0099, c.x, 0x0033);
                        });
    k.db = c.db;
    k.tier = c.tier;
  }
  stack_sweep(t, "hand-off", 0x00D513, false, kM1X0, [] {
    stand_ins();
    g_ram[0x1031] = 0x2D;
    set_regs(0, 0, 0);
  }, 14);

  for (uint32_t e : {0x00D538u, 0x00D54Du})
    for (uint8_t sel : {0, 1})
      for (uint16_t v : {0xBEEF, 0x1111}) {
        Scenario& k = t.add("value " + hex(e) + " " + hex(sel) + " " + hex(v), e, false, kM1X0, [sel, v] {
          // k.d below is $0300, which makes $0314 and $0301 the direct-page bytes $14 and $01.
          g_ram[0x0314] = sel;
          word(0x0301, v);
          // Fills both five-byte slots, at $365A and $365F. The value $1111 then equals the word
          // already there, which takes $D54D down its path without a store; $BEEF takes the
          // storing path.
          for (int i = 0; i < 10; i++) g_ram[0x365A + i] = 0x11;
        });
        k.d = 0x0300;
        k.tier = -1;
      }
}

// ---------------------------------------------------------------- $D800

void stock_routines(Table& t) {
  const std::vector<std::pair<uint8_t, std::vector<std::pair<uint8_t, uint8_t>>>> looks = {
      {0x12, {{0x10, 3}, {0x12, 7}, {0xFF, 0}, {0xFF, 0}}}, {0x13, {{0x10, 3}, {0x12, 7}, {0xFF, 0}, {0xFF, 0}}},
      {0x13, {{0x10, 3}, {0x12, 7}, {0x11, 1}, {0x14, 2}}}, {0xFF, {{0xFF, 3}, {0x12, 7}, {0xFF, 0}, {0xFF, 0}}},
      {0xDD, {{0xFF, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}}}, {0xE0, {{0xFF, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}}},
  };
  for (const auto& [code, slots] : looks)
    for (uint8_t p : {kM1X0, kM1X1}) {
      // Captured by copy because the setups run from check_all, after this function has returned
      // and its table of cases is gone.
      auto setup = [code, slots] {
        for (int i = 0; i < 4; i++) g_ram[0x0E9E + 2 * i] = slots[i].first, g_ram[0x0E9F + 2 * i] = slots[i].second;
        g_ram[0x1030] = 42, g_ram[0x10B0] = 5;
        set_regs(0x5500 | code, g_cpu.flag_x ? 0x66 : 0x1266, g_cpu.flag_x ? 0x34 : 0x1234);
      };
      t.add("look-up " + hex(code) + " p " + hex(p), 0x00DA65, true, p | 0x01, setup).tier = -1;
    }
  stack_sweep(t, "look-up", 0x00DA65, true, kM1X0, [] { set_regs(0x12, 0, 0); }, 5);
  t.add("release", 0x00DAA5, false, kM1X0 | 0x81, [] {
     stock({{0x10, 0}, {0x11, 2}, {0xFF, 0}, {0x13, 0}});
     set_regs(0, 0x1234, 0x5678);
   }).tier = -1;

  // The codes stand at both ends of each range that acquisition treats differently: up to $0F,
  // $10-$13, $14-$1F, $20-$2E, $2F-$DC, $DD, and $DE-$FF. $26 is added because it also changes
  // record 1, and $12 because its slot already exists with a count of 98.
  const uint8_t codes[] = {0x0F, 0x10, 0x13, 0x14, 0x1F, 0x20, 0x26, 0x2E, 0x2F, 0xDC, 0xDD, 0xDE, 0xFF, 0x12};
  for (uint8_t code : codes) {
    Scenario& k = t.add("acquire " + hex(code), 0x00DB3B, false, kM1X0 | 0x41, [code] {
      stand_ins();
      stock({{0xFF, 3}, {0x10, 5}, {0x12, 98}, {0xFF, 0}});
      g_ram[0x1030] = 98, g_ram[0x10B0] = 10;
      g_ram[0x10B2] = 0xFF, g_ram[0x10B3] = 0x11;
      set_regs(0x4400 | code, 0x1234, 0x5678);
    });
    k.d = 0x0300;
    k.tier = code >= 0x20 && code <= 0xDC ? 0x9111 : -1;
  }
  // Code $26 calls $9111 twice and so takes the longest way through the routine.
  stack_sweep(t, "acquire", 0x00DB3B, false, kM1X0, [] {
    stand_ins();
    set_regs(0x26, 0, 0);
  }, 18);

  struct Take {
    uint8_t code;
    bool jsl;
  } takes[] = {{0x12, false}, {0x10, false}, {0x11, false}, {0xFF, false}, {0xDD, false}, {0xE5, false}, {0x12, true}};
  for (const Take& c : takes) {
    Scenario& k = t.add("take " + hex(c.code) + (c.jsl ? " long" : ""), c.jsl ? 0x00DBF4 : 0x00DBF8, c.jsl,
                        kM1X0 | 0x02, [c] {
                          stock({{0x10, 1}, {0xFF, 0}, {0x12, 3}, {0xFF, 0}});
                          g_ram[0x1030] = 7, g_ram[0x10B0] = 9;
                          // The look-up's X is one byte. The counter $1030 lies $0192 past $0E9E,
                          // which leaves $92, and the count at $0E9F + $92 is $0F31; in the same
                          // way $10B0 leaves $12 and leads to $0EB1.
                          g_ram[0x0F31] = 0x50, g_ram[0x0EB1] = 0x50;
                          set_regs(0x6600 | c.code, 0x1234, 0x5678);
                        });
    k.tier = -1;
  }
  stack_sweep(t, "take", 0x00DBF4, true, kM1X0, [] { set_regs(0x12, 0, 0); }, 14);
}

// The table must live until check_all is done, since its scenarios point to names it owns.
void check(void (*group)(Table&), size_t min_native) {
  Table t;
  group(t);
  check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

TEST(BattleDifferential, BattleSupport) { check(battle_support, 900); }
TEST(BattleDifferential, StockRoutines) { check(stock_routines, 2000); }

}  // namespace

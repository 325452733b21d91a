// Differential runs of the battle-support functions of $00:D000-$D7FF and
// the stock-table and area functions of $00:D800-$DFFF through the harness
// (tests/game/harness.h): interpreted only against native, under the bridge's
// bounce owner with a deadline at every native boundary, and called directly
// without an owner. The row fill $00:9111 runs natively; each scenario writes
// the tables of its look-up $02:8AE0 (or, without that routine, a stand-in).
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

// STAND-IN for $02:8AE0 as its callers know it: P, DB and D saved, DB = $02,
// D = $0400, the ascending table at $02:8B06 scanned with the code at $043A,
// the byte at $02:8B0A + index to $0438, a call of $02:8B0F, then P, DB, D
// back with A and X changed. With the routine in the program only the tables
// are written and $8B0F's record copy from $8B63 on (the codes here are none
// of $30 and $40) ends as the stand-in's $8B0F does.
void stand_in_8AE0() {
  if (program_has(0x028AE0, 2)) {
    set_rom(0x028B06, {0x20, 0x29, 0x2D, 0xFF, 0x11, 0x22, 0x33, 0x44, 0xEA});
    set_rom(0x028B63, {0xE2, 0x20, 0xA5, 0x38, 0x45, 0x3A, 0x85, 0x39, 0xAB, 0x60});
    return;
  }
  set_rom(0x028AE0, {0x08, 0x8B, 0x0B, 0xF4, 0x00, 0x04, 0x2B, 0x4B, 0xAB, 0xE2, 0x20, 0xC2, 0x10,
                     0xA2, 0x00, 0x00, 0xA5, 0x3A, 0xDD, 0x06, 0x8B, 0x90, 0x03, 0xE8, 0x80, 0xF8,
                     0xBD, 0x0A, 0x8B, 0x85, 0x38, 0x20, 0x0F, 0x8B, 0x2B, 0xAB, 0x28, 0x6B,
                     0x20, 0x29, 0x2D, 0xFF, 0x11, 0x22, 0x33, 0x44, 0xEA,
                     0xA5, 0x38, 0x45, 0x3A, 0x85, 0x39, 0x60});
}
// Where a native caller's look-up goes to the interpreter.
long lookup_tier() { return program_has(0x028AE0, 2) ? 0x028B24 : 0x028AE0; }
void stand_ins() { stand_in_8AE0(); }

// The stack on both sides of the window $1FFB-$6004 at every push, pull and
// call of a routine whose stack reaches `depth` bytes below the stub's S.
void stack_sweep(Table& t, const std::string& what, uint32_t target, bool jsl, uint8_t p,
                 std::function<void()> setup, uint16_t depth) {
  for (uint16_t s = 0x1FFC; s <= 0x1FFF; s++) t.add(what + " s " + hex(s), target, jsl, p, setup).s = s;
  for (uint16_t s = 0x6006; s <= 0x6006 + depth; s++) {
    Scenario& k = t.add(what + " s " + hex(s), target, jsl, p, setup);
    k.s = s;
    k.sram = Sram::HiRom;
  }
}

void stock(std::initializer_list<std::pair<uint8_t, uint8_t>> slots) {
  int k = 0;
  for (auto [code, count] : slots) g_ram[0x0E9E + 2 * k] = code, g_ram[0x0E9F + 2 * k] = count, k++;
}

// ---------------------------------------------------------------- $D000

void battle_support(Table& t) {
  for (uint8_t a : {0x05, 0x01, 0x02, 0x80, 0x00})
    for (uint8_t n : {0x00, 0x80})
      t.add("reduce " + hex(a) + " n " + hex(n), 0x00D189, false, kM1X0 | n, [a] { set_regs(0x3300 | a, 1, 2); })
          .tier = -1;

  struct States {
    uint8_t s0, s1, p0, p1;
    long tier;
  } states[] = {{0x11, 0x01, 0, 0, -1},
                {0x01, 0x11, 0, 0, -1},
                {0x30, 0x30, 0x10, 0x11, -1},
                {0x30, 0x30, 0x26, 0xDD, lookup_tier()},
                {0x00, 0x30, 0, 0x2F, lookup_tier()}};
  for (const States& c : states) {
    Scenario& k = t.add("status " + hex(c.s0) + " " + hex(c.s1) + " " + hex(c.p0) + " " + hex(c.p1), 0x00D397,
                        false, kM1X0, [c] {
                          stand_ins();
                          g_ram[0x1020] = 0xC5, g_ram[0x10A0] = 0x3A;
                          g_ram[0x1050] = c.s0, g_ram[0x10D0] = c.s1;
                          g_ram[0x1052] = c.p0, g_ram[0x10D2] = c.p1;
                          stock({{0xFF, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}});
                          set_regs(0x0055, 0x1234, 0x5678);
                        });
    k.tier = c.tier;
  }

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

  struct Code {
    uint8_t code, counter, db;
    uint16_t x;
    long tier;
  } codes[] = {{0xFF, 5, 0x7E, 0x0080, -1},
               {0x2C, 0, 0x7E, 0x0080, lookup_tier()},
               {0x29, 0, 0x7E, 0x0080, lookup_tier()},
               {0x28, 0, 0x7E, 0x0000, lookup_tier()},
               {0x40, 1, 0x7E, 0x0000, lookup_tier()},
               {0x10, 0, 0x00, 0x0FCE, lookup_tier()},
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
          g_ram[0x0314] = sel;
          word(0x0301, v);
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
    // The native row fill hands its look-up to the interpreter.
    k.tier = code >= 0x20 && code <= 0xDC ? lookup_tier() : -1;
  }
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
                          g_ram[0x0F31] = 0x50, g_ram[0x0EB1] = 0x50;
                          set_regs(0x6600 | c.code, 0x1234, 0x5678);
                        });
    k.tier = -1;
  }
  stack_sweep(t, "take", 0x00DBF4, true, kM1X0, [] { set_regs(0x12, 0, 0); }, 14);
}

// ---------------------------------------------------------------- work-page areas

// Deadline cuts per PC in the area clears: the fills' store chains repeat
// for every 64 bytes (the hardware product the interpreted remainder reads
// is the machine's), each chain's PCs are cut in its first passes.
constexpr uint32_t kFillCuts = 3;

void page(uint8_t f3, uint8_t f4, uint16_t cursor, uint16_t start, uint16_t end, uint16_t c0) {
  g_ram[0xB3] = f3, g_ram[0xB4] = f4;
  word(0xB6, cursor), word(0xB8, 0x7777), word(0xBA, start), word(0xBC, end), word(0xBE, 0x4444), word(0xC0, c0);
}

void areas(Table& t) {
  // The new start at the mark (no clear), or a clear with the registers in
  // the data bank (the hand-over at $DF4D) or on plain memory (the first
  // fill's remainder at $99BA yields under the owner).
  struct Start {
    uint16_t end, c0;
    uint8_t db;
    long tier;
  } starts[] = {{0x00C0, 0x00C0, 0x7E, -1}, {0x1000, 0x00C0, 0x00, 0xDF4D}, {0x1000, 0x00C0, 0x7E, 0x99BA}};
  for (const Start& c : starts) {
    Scenario& k = t.add("area start " + hex(c.end) + " db " + hex(c.db), 0x00DDF5, false, 0x03, [c] {
      page(0x10, 0x05, 0x1111, 0x2222, c.end, c.c0);
      word(0x4216, 0x0050);
      fill(0x10F00, 0x400, 0x21);
      fill(0x12F00, 0x400, 0x43);
    });
    k.db = c.db;
    k.d = 0x0100;
    k.tier = c.tier;
  }
  struct Clear {
    uint16_t start, count;
    uint8_t db;
    long tier;
  } clears[] = {{0x1000, 0x0080, 0x7E, 0x99BA}, {0xE100, 0x0030, 0x7E, 0x99BA}, {0x1000, 0x0080, 0x40, 0x99BA},
                {0x1000, 0x0080, 0x00, 0xDF4D}, {0x1000, 0x0080, 0x80, 0xDF4D},  {0x1000, 0x0080, 0xC0, 0x99BA}};
  for (const Clear& c : clears) {
    Scenario& k = t.add("area clear " + hex(c.start) + " db " + hex(c.db), 0x00DF43, false, 0x00, [c] {
      page(0x10, 0x08, 0, c.start, 0, 0);
      word(0x4216, c.count);
      fill(0x10000 + c.start, 0x100, 0x5A);
      fill(0x10000 + (uint16_t)(c.start + 0x2000), 0x100, 0x6B);
      set_regs(0x1111, 0x2222, 0x3333);
    });
    k.db = c.db;
    k.tier = c.tier;
  }
  stack_sweep(t, "area clear", 0x00DF43, false, 0x00, [] { page(1, 1, 0, 0x1000, 0, 0); }, 12);

  struct Indexed {
    uint16_t cursor, start;
    uint8_t db;
  } indexed[] = {{0x0000, 0x0002, 0x7E}, {0x0010, 0x0004, 0x7E}, {0x0010, 0x0004, 0x00}};
  for (const Indexed& c : indexed) {
    Scenario& k = t.add("indexed " + hex(c.cursor) + " " + hex(c.start) + " db " + hex(c.db), 0x00DC5E, false, 0xC3,
                        [c] {
                          page(0x9A, 0x05, c.cursor, c.start, 0, 0);
                          fill(0xDD00, 0x100, 0x17);
                          fill(0x1DD00, 0x100, 0x29);
                        });
    k.db = c.db;
    k.d = 0x0300;
    k.tier = 0xDC7E;
  }
  stack_sweep(t, "indexed", 0x00DC5E, false, 0x00, [] { page(1, 1, 4, 2, 0, 0); }, 5);
  for (Scenario& k : t.s) k.cuts_per_pc = kFillCuts;
}

void table_words(Table& t) {
  struct Case {
    uint32_t target;
    uint16_t d, x;
    long tier;
  } cases[] = {
      {0x00DEB7, 0x0400, 0x0010, 0xDEC4}, {0x00DEB7, 0x0400, 0x8000, 0xDEC4}, {0x00DEB7, 0x0400, 0x7FCE, 0xDEC4},
      {0x00DEB7, 0x0400, 0x7FCF, 0xDEBB}, {0x00DEB7, 0x0400, 0x9FCF, 0xDEBB}, {0x00DEB7, 0x0400, 0xDFD0, 0xDEC4},
      {0x00DEB7, 0x1FF5, 0x0000, 0xDEB7}, {0x00DFFA, 0x0400, 0x7000, 0xE011}, {0x00DFFA, 0x0400, 0x66AC, 0xE011},
      {0x00DFFA, 0x0400, 0x66AD, 0xDFFC}, {0x00DFFA, 0x0400, 0xC6AD, 0xDFFC}, {0x00DFFA, 0x0400, 0xC6AE, 0xE011},
      {0x00DFFA, 0x1FF5, 0x0000, 0xE011}, {0x00DFFA, 0x1FF9, 0x0000, 0xDFFA},
  };
  for (const Case& c : cases) {
    Scenario& k = t.add("table word " + hex(c.target) + " d " + hex(c.d) + " x " + hex(c.x), c.target, false, 0x01,
                        [c] {
                          fill(c.d, 0x10, 0x3C);
                          word((uint16_t)(c.d + 0x0D), c.x);
                          word((uint16_t)(c.d + 0x07), c.x);
                          set_rom(0x078040, {0xF0, 0x12});
                          fill(0x0000, 0x100, 0x51);
                          fill(0x0900, 0x100, 0x62);
                          set_regs(0x1111, 0x2222, 0x3333);
                        });
    k.d = c.d;
    k.tier = c.tier;
  }
}

void check(void (*group)(Table&), size_t min_native) {
  Table t;
  group(t);
  check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

TEST(BattleDifferential, BattleSupport) { check(battle_support, 900); }
TEST(BattleDifferential, StockRoutines) { check(stock_routines, 2000); }
TEST(BattleDifferential, WorkPageAreas) { check(areas, 300); }
TEST(BattleDifferential, TableWordSetUps) { check(table_words, 50); }

}  // namespace

// The table conversions ($02:A18E, $A1A4), the largest-word test ($02:A3E4),
// the packed flag words ($02:A40C with $A46B) and the store at $10D1
// ($02:A77E) on the console core, entered from a JSR caller in bank $02:
// values asserted on the machine the runs leave, and every scenario's native
// runs compared with interpreted ones at every boundary, with DB $02 and $7E,
// with the entry S on both sides of the stack guard and the direct page and
// the word stores at DB:X on both sides of the I/O window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"

namespace {

using namespace harness;

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x02F000;  // a JSR caller outside the listings

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

void set_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
uint16_t word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }

// The record of index k at $1000 + $40 k: the selector's table in ROM (the
// table runs on into the $02:9000 window) and in the work RAM that DB $7E
// reads.
uint16_t base_of(uint32_t k) { return (uint16_t)(0x1000 + 0x40 * k); }
void record_table() {
  for (uint32_t k = 0; k < 0x80; k++) {
    const uint32_t at = 0x8F4A + 2 * k;
    set_rom(0x020000 | at, {(uint8_t)base_of(k), (uint8_t)(base_of(k) >> 8)});
    set_word(at, base_of(k));
  }
}

struct Rec {
  uint8_t b10, b21, b2e, b2f;
};
void records(uint8_t first, const std::vector<Rec>& recs) {
  for (size_t i = 0; i < recs.size(); i++) {
    const uint16_t r = base_of(first + (uint32_t)i);
    g_ram[r + 0x10] = recs[i].b10;
    g_ram[r + 0x21] = recs[i].b21;
    g_ram[r + 0x2E] = recs[i].b2e;
    g_ram[r + 0x2F] = recs[i].b2f;
  }
}

std::deque<std::string> g_names;  // scenario names outlive the tables
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  g_names.emplace_back(std::string(name) + " db " + hex(db));
  Scenario k{g_names.back().c_str(), target, false, p, [setup] {
               record_table();
               if (setup) setup();
             }};
  k.stub = kStub;
  k.db = db;
  k.d = 0x0400;
  return k;
}

// ---------------------------------------------------------------- values

TEST(Unit02_A000Console, TheConversionsReadWhatTheImageHolds) {
  struct Case {
    uint32_t entry;
    uint8_t index, code;
    uint32_t read;
  } cases[] = {{0x02A18E, 1, 0x22, 0x02A1CC}, {0x02A18E, 0, 0x21, 0x02A2CB}, {0x02A1A4, 2, 0x10, 0x02A1BA},
               {0x02A1A4, 0x80, 0x22, 0x02A1CC}};
  for (const Case& c : cases) {
    Scenario k = one(hex(c.entry) + " " + hex(c.code), c.entry, kM1X0, 0x02, [c] {
      g_ram[0x048B] = c.index;
      g_ram[c.entry == 0x02A18E ? 0x04E2 : 0x04E3] = c.code;
    });
    run_called(GAME_LISTING_IMAGE, k);
    ASSERT_NE(machine_rom(c.read), nullptr);
    EXPECT_EQ(g_ram[c.entry == 0x02A18E ? 0x04E3 : 0x04E2], *machine_rom(c.read)) << std::hex << c.read;
    EXPECT_EQ(g_cpu.x, c.read - (c.entry == 0x02A18E ? 0x02A1CC : 0x02A1BA));
  }
}

TEST(Unit02_A000Console, ThePackedWordsOfTwoRecordsAndTheLargestOfThree) {
  Scenario k = one("A40C 0-1", 0x02A40C, kM1X0, 0x02, [] {
    records(0, {{0, 0xFF, 0, 0x02}, {0, 0x0F, 0, 0x02}});
    g_ram[0x048B] = 0;
    g_ram[0x048C] = 1;
    set_word(0x0492, 0x04C4);
  });
  for (int owner = 0; owner < 2; owner++) {
    if (owner)
      run_native(GAME_LISTING_IMAGE, k);
    else
      run_called(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(word(0x04C4), 0x01EF);
    EXPECT_EQ(word(0x04C6), 0x001F);
    EXPECT_EQ(g_ram[0x048B], 2);
    EXPECT_EQ(g_cpu.x, 0x04C8);
    EXPECT_EQ(g_cpu.d, 0x0400);
  }
  Scenario w = one("A3E4 5 5 6", 0x02A3E4, kM0X0, 0x7E, [] {
    set_word(0x04C8, 5);
    set_word(0x04CA, 5);
    set_word(0x04CC, 6);
  });
  run_called(GAME_LISTING_IMAGE, w);
  EXPECT_EQ(word(0x04CE), 4);
  EXPECT_EQ(word(0x04A0), 4);
  EXPECT_EQ(g_cpu.a, 4);
  EXPECT_EQ(g_cpu.p & 0x01, 0);
}

// ---------------------------------------------------------------- differential

void largest(std::vector<Scenario>& t) {
  struct Case {
    uint16_t c8, ca, cc;
  } cases[] = {{5, 5, 5}, {1, 7, 7}, {5, 5, 6}, {9, 1, 8}, {2, 3, 1}, {0x7FFF, 0x7FFF, 0x8000}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Case& c : cases) {
      Scenario k = one("A3E4 " + hex(c.c8) + " " + hex(c.ca) + " " + hex(c.cc), 0x02A3E4, kM0X0 | 0x80, db, [c] {
        set_word(0x04C8, c.c8);
        set_word(0x04CA, c.ca);
        set_word(0x04CC, c.cc);
        set_regs(0x1111, 0x2222, 0x3333);
      });
      k.tier = -1;
      t.push_back(k);
    }
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t v : {0xFFFF, 0x000A, 0x0F00, 0x2008}) {
      Scenario k = one("A46B " + hex(v), 0x02A46B, kM0X0, db, [v] { set_regs(v, 0x4444, 0x5555); });
      k.tier = -1;
      t.push_back(k);
    }
}

void packed_words(std::vector<Scenario>& t, uint8_t db) {
  struct Case {
    uint8_t first, last;
    uint16_t array;
    std::vector<Rec> recs;
  } cases[] = {
      {0, 1, 0x04C4, {{0, 0xFF, 0, 0x02}, {0, 0x0F, 0, 0x02}}},
      {2, 4, 0x04C8, {{0, 0xFF, 0, 0x02}, {0, 0x80, 0, 0}, {0, 0x8F, 0, 0xFF}}},
      {0, 0, 0x04C4, {{0xFF, 0xFF, 0, 0x02}}},
      {0, 0, 0x04C4, {{0, 0x80, 0x02, 0}}},
      {0, 0, 0x04C4, {{0, 0x80, 0, 0}}},
      {2, 2, 0x04C8, {{0, 0x80, 0, 0}}},
      {3, 1, 0x04CA, {{0, 0x21, 0, 0}}},
  };
  for (const Case& c : cases) {
    Scenario k = one("A40C " + hex(c.first) + "-" + hex(c.last) + " " + hex(c.recs[0].b10) + hex(c.recs[0].b21) +
                         hex(c.recs[0].b2e),
                     0x02A40C, kM1X0 | 0x01, db, [c] {
                       records(c.first, c.recs);
                       fill(0x04C4, 0x0C, 0x37);
                       g_ram[0x048B] = c.first;
                       g_ram[0x048C] = c.last;
                       set_word(0x0492, c.array);
                       set_regs(0x6600, 0x1357, 0x2468);
                     });
    k.tier = -1;
    t.push_back(k);
  }
}

void word_guards(std::vector<Scenario>& t) {
  // The word stores at DB:X: with DB $02 the I/O window and in every bank
  // the bank's end hand over.
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t x : {0x1FFE, 0x1FFF, 0xFFFF}) {
      Scenario k = one("A40C x " + hex(x), 0x02A40C, kM1X0, db, [x] {
        records(0, {{0, 0xFF, 0, 0x02}});
        g_ram[0x048B] = 0;
        g_ram[0x048C] = 0;
        set_word(0x0492, x);
      });
      k.tier = x == 0xFFFF || (db == 0x02 && x == 0x1FFF) ? 0x02A413 : -1;
      t.push_back(k);
    }
  // The array pointer read at D + $92 = $1FFE and across into $2000.
  for (uint16_t d : {0x1F6C, 0x1F6D}) {
    Scenario k = one("A40C d " + hex(d), 0x02A40C, kM1X0, 0x7E, [d] {
      records(1, {{0, 0x0F, 0, 0x02}});
      g_ram[0x048B] = 1;
      g_ram[(uint16_t)(d + 0x8B)] = 1;
      g_ram[(uint16_t)(d + 0x8C)] = 1;
      set_word(0x1FFE, 0x0600);
    });
    k.d = d;
    k.tier = d == 0x1F6D ? 0x02A40C : -1;
    t.push_back(k);
  }
}

void conversions(std::vector<Scenario>& t) {
  struct Case {
    uint8_t index, code, decimal;
  } cases[] = {{0, 0x22, 0}, {1, 0x21, 0}, {2, 0x22, 0}, {0x80, 0x10, 0}, {1, 0x30, 1}, {2, 0x30, 1}, {0xFF, 0x0F, 0}};
  for (uint8_t db : {0x02, 0x7E})
    for (uint32_t entry : {0x02A18Eu, 0x02A1A4u})
      for (const Case& c : cases) {
        Scenario k = one(hex(entry) + " " + hex(c.index) + " " + hex(c.code) + " " + hex(c.decimal), entry,
                         (uint8_t)(kM1X0 | (c.decimal ? 0x08 : 0)), db, [c] {
                           g_ram[0x048B] = c.index;
                           g_ram[0x04E2] = c.code;
                           g_ram[0x04E3] = c.code;
                           fill(0xA1BA, 0x120, 0x5D);  // what DB $7E reads
                           set_regs(0xFF00, 0x7777, 0x8888);
                         });
        k.tier = -1;
        t.push_back(k);
      }
  // The direct page: the index at D + $8B = $1FFF, the code behind it in
  // the I/O window; the index at $2000.
  for (uint32_t entry : {0x02A18Eu, 0x02A1A4u})
    for (uint16_t d : {0x1F74, 0x1F75}) {
      Scenario k = one(hex(entry) + " d " + hex(d), entry, kM1X0, 0x7E, [entry] {
        g_ram[0x1FFF] = entry == 0x02A18E ? 0 : 2;
      });
      k.d = d;
      k.tier = d == 0x1F75 ? (long)entry : entry == 0x02A18E ? 0x02A198 : 0x02A1AE;
      t.push_back(k);
    }
  for (uint8_t db : {0x02, 0x7E}) {
    Scenario k = one("A77E", 0x02A77E, kM1X0 | 0x02, db, [] { set_regs(0x1200, 0, 0); });
    k.tier = -1;
    t.push_back(k);
  }
}

// The entry S on both sides of $1FFB (the side of $6004 is the fake
// machine's: the console's battery-RAM window at $00:6000 comes with the
// HiROM map, which this LoROM image does not use).
void stack_guards(std::vector<Scenario>& t) {
  struct Fn {
    uint32_t entry;
    uint8_t p;
  } fns[] = {{0x02A18E, kM1X0}, {0x02A1A4, kM1X0}, {0x02A3E4, kM0X0},
             {0x02A40C, kM1X0}, {0x02A46B, kM0X0}, {0x02A77E, kM1X0}};
  for (const Fn& f : fns)
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      Scenario k = one(hex(f.entry) + " s " + hex(s), f.entry, f.p, 0x7E, [] {
        records(0, {{0, 0xFF, 0, 0x02}});
        g_ram[0x048B] = 2;
        g_ram[0x048C] = 2;
        set_word(0x0492, 0x04C8);
      });
      k.s = s;
      k.tier = s == 0x1FFD ? (long)f.entry : -1;
      t.push_back(k);
    }
}

TEST(Unit02_A000Console, TheLargestWordAndTheBitStepAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  largest(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit02_A000Console, ThePackedWordsAgreeAtEveryBoundaryWithDb02) {
  std::vector<Scenario> t;
  packed_words(t, 0x02);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit02_A000Console, ThePackedWordsAgreeAtEveryBoundaryWithDb7E) {
  std::vector<Scenario> t;
  packed_words(t, 0x7E);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit02_A000Console, TheWordStoresAndThePointerReadAgreeOnBothSidesOfTheWindow) {
  std::vector<Scenario> t;
  word_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit02_A000Console, TheConversionsAndTheStoreAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  conversions(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit02_A000Console, TheStackGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 40);
}

}  // namespace

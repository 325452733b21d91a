// The movement body and its five entries on the console core. DB $7E runs
// every body natively (the look-ups' multiplier registers are plain work RAM
// there, and each object search pass reads record 0); DB $01 is the field
// code's, where the look-up hands over at its multiplier and the rest runs
// in the interpreter.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/exec/contract/bus.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_E800_cases.h"

namespace {

using namespace harness;
using namespace e800;

// The walker at (4, 3) of a 20 x 16 field; every direction steps one column
// on, so the cell ahead is (5, 3) and the one after it (6, 3).
constexpr uint16_t kWalker = 0x0304, kAhead = 0x0305, kAhead2 = 0x0306;
constexpr uint32_t kCell = 0x18000 + 3 * 20 + 5, kCell2 = kCell + 1, kUnder = 0x18000 + 3 * 20 + 4;

// The cell byte `b` at map offset `at`, with attribute word `attr` for it.
void cell(uint32_t at, uint8_t b, uint16_t attr) {
  g_ram[at] = b;
  set_word(0x1D174 + 2 * (b & 0x7F), attr);
}

// The tables of the data bank: direction [$F42D + X] = X low byte AND 7,
// forced direction [$F400 + i] = $10 + i (i < 7), forced speed [$F407 + i] =
// $20 + i.
void tables(uint8_t db) {
  for (int i = 0; i < 0x2D; i++) put(db, (uint16_t)(0xF400 + i), {(uint8_t)(i < 7 ? 0x10 + i : 0x20 + i - 7)});
  for (int i = 0; i < 0x40; i++) put(db, (uint16_t)(0xF42D + i), {(uint8_t)(i & 7)});
  for (int d = 0; d < 0x40; d++) put(db, (uint16_t)(0x90D5 + 2 * d), {0x01, 0x00});
}

void world(uint8_t db) {
  g_ram[0x1924] = 20;
  g_ram[0x1925] = 16;
  tables(db);
  set_word(0x0E89, kWalker);
  cell(kCell, 0x11, 0x8000);
  cell(kCell2, 0x12, 0x8000);
  cell(kUnder, 0x10, 0x0000);
  g_ram[0x19D3] = 0x10;
  if (db == 0x7E) {
    set_word(0x4216, 3 * 20);  // the row's offset as the multiplier gives it
    set_word(0x2134, 0);       // every search pass reads record 0
  }
  for (uint32_t i = 0; i < 22; i++) {
    const uint32_t r = 0x1A72 + 26 * i;
    g_ram[r] = 0x80;
    set_word(r + 0x0B, kAhead);
  }
  g_ram[0x19B4] = 0x40;
  g_ram[0x1994] = 0xEE;
}
// Record i (0 with DB $7E, where the search reads no other) on `pos`.
void object(uint8_t db, uint32_t i, uint16_t pos, uint8_t flags, uint8_t level) {
  const uint32_t r = 0x1A72 + 26 * (db == 0x7E ? 0 : i);
  g_ram[r] = 0x00;
  set_word(r + 0x0B, pos);
  g_ram[r + 0x0D] = flags;
  g_ram[r + 0x0E] = level;
}

// The tier of a body run: DB $01 hands over in the look-up.
long body_tier(uint8_t db) { return db == 0x01 ? 0x01F26D : -1; }

// ---------------------------------------------------------------- directions

struct Direction {
  const char* name;
  uint8_t code, count, f9;  // $194B, $194C, $19F9 at entry
  uint16_t x;               // the caller's index
  uint8_t dir, speed, flags, f9_after, count_after;
};

// Direction [$F42D + X] is X AND 7; [$F403] = $13, [$F40A] = $23, ...
const Direction kDirections[] = {
    {"no code", 0x00, 0, 0, 0x0002, 0x02, 0x01, 0x00, 1, 0},
    {"one-shot", 0x0B, 0, 1, 0x0002, 0x16, 0x26, 0x83, 0, 1},
    {"one-shot spent", 0x0B, 2, 0, 0x0002, 0x02, 0x01, 0x00, 1, 2},
    {"bit 3 alone", 0x08, 0, 0, 0x0003, 0x03, 0x01, 0x00, 1, 0},
    {"forced, caller's differs, 19F9 0", 0x03, 0, 0, 0x0005, 0x05, 0x01, 0x00, 1, 0},
    {"forced, caller's differs, 19F9 1", 0x03, 0, 1, 0x0005, 0x13, 0x23, 0x80, 0, 0},
    {"forced 13", 0x13, 0, 1, 0x0005, 0x2C, 0x33, 0x80, 0, 0},
};

void direction_cases(std::vector<Case>& cases, uint32_t target, uint8_t db, size_t from = 0, size_t to = 99) {
  for (size_t i = from; i < std::size(kDirections) && i < to; i++) {
    const Direction& d = kDirections[i];
    Case c = make(std::string(target == 0x01EA62 ? "EA62 " : "EA65 ") + d.name, target, db, [d, db] {
      world(db);
      g_ram[0x194B] = d.code;
      g_ram[0x194C] = d.count;
      g_ram[0x19F9] = d.f9;
      g_ram[0x1929] = 0x55;
      g_ram[0x1993] = 0x55;
      g_ram[0x19AF] = 0x55;
      g_cpu.x = d.x;
      g_cpu.a = 0x7700;  // A's high byte never reaches X
    }, [d, target] {
      EXPECT_EQ(g_ram[0x19D7], d.dir);
      EXPECT_EQ(g_ram[0x1928], d.speed);
      EXPECT_EQ(g_ram[0x1929], d.flags);
      EXPECT_EQ(g_ram[0x19F9], d.f9_after);
      EXPECT_EQ(g_ram[0x194C], d.count_after);
      EXPECT_EQ(g_ram[0x1993], 0x10);
      EXPECT_EQ(g_ram[0x0E8B], d.x & 7);
      EXPECT_EQ(g_ram[0x19AF], target == 0x01EA62 ? 0x00 : 0x55);
      EXPECT_EQ(g_cpu.a & 0xFF, 0x02) << "the step is taken";
    });
    c.k.tier = body_tier(db);
    c.k.cuts_per_pc = 1;
    cases.push_back(c);
  }
}

TEST(Unit01_E800Body, TheFirstDirectionsOfEA65Db7E) {
  std::vector<Case> cases;
  direction_cases(cases, 0x01EA65, 0x7E, 0, 4);
  run_group(cases, 500);
}

TEST(Unit01_E800Body, TheOtherDirectionsOfEA65Db7E) {
  std::vector<Case> cases;
  direction_cases(cases, 0x01EA65, 0x7E, 4);
  // X + $F42D past $FFFF reads bank $7F.
  Case c = make("EA65 direction from the next bank", 0x01EA65, 0x7E, [] {
    world(0x7E);
    g_ram[0x10000 + 0x042D] = 0x06;
    g_cpu.x = 0x1000;
  }, [] { EXPECT_EQ(g_ram[0x19D7], 0x06); });
  cases.push_back(c);
  run_group(cases, 1000);
}

TEST(Unit01_E800Body, TheFirstDirectionsOfEA62Db7E) {
  std::vector<Case> cases;
  direction_cases(cases, 0x01EA62, 0x7E, 0, 4);
  run_group(cases, 500);
}

TEST(Unit01_E800Body, TheOtherDirectionsOfEA62Db7E) {
  std::vector<Case> cases;
  direction_cases(cases, 0x01EA62, 0x7E, 4);
  // [$F403] equal to the caller's direction: twice [$F40A] (8 bits).
  Case c = make("EA62 forced equal", 0x01EA62, 0x7E, [] {
    world(0x7E);
    g_ram[0xF403] = 0x05;
    g_ram[0xF40A] = 0x81;
    g_ram[0x194B] = 0x03;
    g_cpu.x = 0x0005;
  }, [] {
    EXPECT_EQ(g_ram[0x19D7], 0x05);
    EXPECT_EQ(g_ram[0x1928], 0x02);
    EXPECT_EQ(g_ram[0x19F9], 1);
    EXPECT_EQ(g_ram[0x1929], 0);
  });
  cases.push_back(c);
  run_group(cases, 1000);
}

TEST(Unit01_E800Body, TheFirstDirectionsDb01) {
  std::vector<Case> cases;
  direction_cases(cases, 0x01EA62, 0x01, 0, 4);
  run_group(cases, 50);
}

TEST(Unit01_E800Body, TheOtherDirectionsDb01) {
  std::vector<Case> cases;
  direction_cases(cases, 0x01EA62, 0x01, 4);
  run_group(cases, 50);
}

// At $EA94 X is $194B with a zero high byte and Y's high byte is clear.
TEST(Unit01_E800Body, TheIndexHighBytesAreClearedBeforeTheForcedTables) {
  Case c = make("EA65 cut at EA94", 0x01EA65, 0x7E, [] {
    world(0x7E);
    g_ram[0x194B] = 0x03;
    g_cpu.a = 0x7700;
    g_cpu.x = 0x0005;
    g_cpu.y = 0xABCD;
  }, nullptr);
  CpuState at{};
  EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, c.k, 0x01EA94, &at), 0x01EA94u);
  EXPECT_EQ(at.x, 0x0003);
  EXPECT_EQ(at.y, 0x00CD);
  EXPECT_EQ(at.a, 0x7703);
}

// ---------------------------------------------------------------- levels

struct Level {
  const char* name;
  uint8_t walker, code, d0, count;
  uint8_t attr_lo;  // the cell's level and bit 3
  uint8_t a;        // the result
  int level;        // the walker's level after (-1: as before)
  uint8_t e8d;
};

const Level kLevels[] = {
    {"cell 7", 2, 0x00, 0x80, 0, 0x07, 4, -1, 0x33},
    {"cell 7, code bit 3", 2, 0x08, 0x80, 0, 0x07, 0, -1, 0x33},
    {"cell 0", 3, 0x00, 0x80, 0, 0x00, 2, 0, 0x00},
    {"walker 0, cell 5", 0, 0x00, 0x80, 0, 0x05, 2, 5, 0x00},
    {"walker 2, cell 3", 2, 0x00, 0x80, 0, 0x03, 4, -1, 0x33},
    {"walker 1, cell 3, bit 3", 1, 0x00, 0x80, 0, 0x0B, 2, -1, 0xFF},
    {"walker 1, cell 3", 1, 0x00, 0x80, 0, 0x03, 4, -1, 0x33},
    {"walker 4, cell 4", 4, 0x00, 0x80, 0, 0x04, 2, 4, 0x00},
    {"bit 2 without a count", 0, 0x00, 0x05, 0, 0x00, 4, -1, 0x33},
    {"bit 2 with a count", 0, 0x00, 0x05, 1, 0x00, 2, 0, 0x00},
};

void level_cases(std::vector<Case>& cases, uint8_t db, size_t from = 0, size_t to = 99) {
  for (size_t i = from; i < std::size(kLevels) && i < to; i++) {
    const Level& l = kLevels[i];
    Case c = make(std::string("EA65 ") + l.name, 0x01EA65, db, [l, db] {
      world(db);
      g_ram[0x19B4] = (uint8_t)(0x40 | l.walker);
      g_ram[0x194B] = l.code;
      g_ram[0x194C] = l.count;
      g_ram[0x0E8D] = 0x33;
      cell(kCell, 0x11, (uint16_t)(l.d0 << 8 | l.attr_lo));
    }, [l] {
      EXPECT_EQ(g_cpu.a & 0xFF, l.a);
      EXPECT_EQ(g_ram[0x19B4] & 7, l.level < 0 ? l.walker : l.level);
      EXPECT_EQ(g_ram[0x0E8D], l.e8d);
      const bool taken = l.a == 2;
      EXPECT_EQ(g_ram[0x19D3], taken ? 0x11 : 0x10);
      EXPECT_EQ(word(0x19CB), taken ? (uint16_t)(l.d0 << 8 | l.attr_lo) : 0);
      // $8860 wrote the slot layout for a new level of 1-7 only.
      EXPECT_EQ(g_ram[0x1994], taken && l.level > 0 ? (l.level == 1 ? 0x40 : 0xC0) : 0xEE);
      if (l.d0 == 0x05 && l.count) {
        EXPECT_EQ(g_ram[0x1929] & 3, 3);
      }
    });
    c.k.tier = body_tier(db);
    c.k.cuts_per_pc = 1;
    cases.push_back(c);
  }
}

TEST(Unit01_E800Body, TheFirstLevelCasesDb7E) {
  std::vector<Case> cases;
  level_cases(cases, 0x7E, 0, 5);
  run_group(cases, 500);
}

TEST(Unit01_E800Body, TheOtherLevelCasesDb7E) {
  std::vector<Case> cases;
  level_cases(cases, 0x7E, 5);
  // Bit 7 of the old and the new cell byte differ: A = 3, bit 3 of $19B4
  // toggled.
  Case c = make("EA65 bit 7 differs", 0x01EA65, 0x7E, [] {
    world(0x7E);
    cell(kCell, 0x91, 0x8000);
  }, [] {
    EXPECT_EQ(g_cpu.a & 0xFF, 3);
    EXPECT_EQ(g_ram[0x19B4], 0x48);
    EXPECT_EQ(g_ram[0x193B], 0x10);
    EXPECT_EQ(g_ram[0x19D3], 0x91);
  });
  cases.push_back(c);
  run_group(cases, 2000);
}

TEST(Unit01_E800Body, TheFirstLevelCasesDb01) {
  std::vector<Case> cases;
  level_cases(cases, 0x01, 0, 5);
  run_group(cases, 50);
}

TEST(Unit01_E800Body, TheOtherLevelCasesDb01) {
  std::vector<Case> cases;
  level_cases(cases, 0x01, 5);
  run_group(cases, 50);
}

// ---------------------------------------------------------------- objects

struct Obj {
  const char* name;
  uint8_t db, walker, flags, level;
  uint16_t attr2;  // the second cell's attribute
  int second;      // a record on the second cell (-1: none)
  int third;       // a flagged record two cells on (-1: none)
  uint8_t a;
};
const Obj kObjects[] = {
    {"flags 01", 0x7E, 0, 0x01, 0, 0x8000, -1, -1, 7},
    {"flags 02", 0x7E, 0, 0x02, 0, 0x8000, -1, -1, 4},
    {"flags 00", 0x7E, 0, 0x00, 0, 0x8000, -1, -1, 4},
    {"flags 18, level 5", 0x7E, 0, 0x18, 0x05, 0x8000, -1, -1, 2},
    {"two cells", 0x7E, 2, 0x08, 0, 0x8002, -1, -1, 0x0C},
    {"two cells, walker 0", 0x7E, 0, 0x08, 0, 0x8000, -1, -1, 4},
    {"two cells, other level", 0x7E, 2, 0x08, 0, 0x8003, -1, -1, 4},
    {"two cells db 01", 0x01, 2, 0x08, 0, 0x8002, -1, -1, 0x0C},
    {"two cells, object on the second", 0x01, 2, 0x08, 0, 0x8002, 3, -1, 4},
    {"two cells, flagged object beyond", 0x01, 2, 0x08, 0, 0x8002, -1, 4, 0x0C},
};

void object_cases(uint8_t db) {
  std::vector<Case> cases;
  for (const Obj& o : kObjects) {
    if (o.db != db) continue;
    Case c = make(std::string("EA65 ") + o.name, 0x01EA65, o.db, [o] {
      world(o.db);
      g_ram[0x19B4] = (uint8_t)(0x40 | o.walker);
      object(o.db, 2, kAhead, o.flags, o.level);
      g_ram[0x1A72 + 26 * (o.db == 0x7E ? 0 : 2) + 0x0F] = 0x99;
      cell(kCell2, 0x12, o.attr2);
      if (o.second >= 0) object(o.db, (uint32_t)o.second, kAhead2, 0x00, 0);
      // Bit 2 keeps the level search off it; the flag search finds it.
      if (o.third >= 0) object(o.db, (uint32_t)o.third, kAhead2, 0x1C, 0);
    }, [o] {
      EXPECT_EQ(g_cpu.a & 0xFF, o.a);
      if (o.flags == 0x18) {
        EXPECT_EQ(g_ram[0x19CF] & 7, 5);
      }
      if (o.a == 0x0C) {
        EXPECT_EQ(g_ram[0x1993], 0x20);
        EXPECT_EQ(g_ram[0x1926], o.third >= 0 ? 2 : 1);
        EXPECT_EQ(g_ram[0x19D3], 0x11);
        EXPECT_EQ(word(0x19CB), word(0x19CF));
        EXPECT_EQ(g_ram[0x19E7], 0x99);
        EXPECT_EQ(g_ram[0x193B], 0x00) << "the two-cell step leaves it";
      }
    });
    c.k.tier = body_tier(o.db);
    c.k.cuts_per_pc = 1;
    cases.push_back(c);
  }
  run_group(cases, db == 0x7E ? 1000 : 50);
}

TEST(Unit01_E800Body, TheObjectCasesAndTheTwoCellStepDb7E) { object_cases(0x7E); }
TEST(Unit01_E800Body, TheTwoCellStepDb01) { object_cases(0x01); }

// ---------------------------------------------------------------- dash

struct Store {
  uint8_t value, a;
  std::string func;
};
std::vector<Store> g_stores;
uint8_t dash(uint32_t, uint8_t v) {
  g_stores.push_back({v, (uint8_t)g_cpu.a, recomp_current_func ? recomp_current_func : ""});
  return v == 1 ? 2 : v;
}

// With a filter on $1928 answering 2 for 1, the store at $EA67 leaves 2
// while A holds 1, under the name of the entry's function; the doubled
// forced speed is even; EA05's table store carries EA05's name.
TEST(Unit01_E800Body, TheDashFilterSeesTheSpeedStores) {
  struct Dash {
    uint32_t target;
    uint8_t code;
    const char* func;
    uint8_t first, landed;
  } const runs[] = {
      {0x01EA62, 0x00, "bank_01_EA62_M1X0", 1, 2},
      {0x01EA65, 0x00, "bank_01_EA65_M1X0", 1, 2},
      {0x01EA05, 0x03, "bank_01_EA05_M1X0", 0x23, 0x23},
  };
  for (const Dash& d : runs) {
    SCOPED_TRACE(d.func);
    Case c = make("dash", d.target, 0x7E, [d] {
      world(0x7E);
      g_ram[0x194B] = d.code;
      g_cpu.x = 0x0002;
    }, nullptr);
    g_stores.clear();
    wram_write_filter_set(0x1928, dash);
    run_called(GAME_LISTING_IMAGE, c.k);
    wram_write_filter_set(0x1928, nullptr);
    ASSERT_EQ(g_stores.size(), 1u);
    EXPECT_EQ(g_stores[0].value, d.first);
    EXPECT_EQ(g_stores[0].a, d.first);
    EXPECT_EQ(g_stores[0].func, d.func);
    EXPECT_EQ(g_ram[0x1928], d.landed);
  }
  // The equal forced direction doubles the speed: always even.
  Case c = make("dash doubled", 0x01EA65, 0x7E, [] {
    world(0x7E);
    g_ram[0xF403] = 0x05;
    g_ram[0xF40A] = 0x80;
    g_ram[0x194B] = 0x03;
    g_cpu.x = 0x0005;
  }, nullptr);
  g_stores.clear();
  wram_write_filter_set(0x1928, dash);
  run_called(GAME_LISTING_IMAGE, c.k);
  wram_write_filter_set(0x1928, nullptr);
  ASSERT_EQ(g_stores.size(), 2u);
  EXPECT_EQ(g_stores[1].value, 0x00);
  EXPECT_EQ(g_stores[1].value % 2, 0);
}

// ---------------------------------------------------------------- EA05

TEST(Unit01_E800Body, TheCellsMovementCodeStartsTheStep) {
  struct Lead {
    const char* name;
    uint8_t code, flags, length, count;
    uint8_t a;  // 0xFF: the body's (a taken step, 2)
    uint8_t flags_after, length_after, count_after;
  } const leads[] = {
      {"nothing to do", 0x00, 0x00, 0x10, 7, 0, 0x00, 0x10, 7},
      {"flags reset", 0x00, 0x81, 0x20, 7, 4, 0x00, 0x10, 7},
      {"length reset", 0x00, 0x00, 0x00, 7, 4, 0x00, 0x10, 7},
      {"code 08", 0x08, 0x81, 0x20, 7, 0, 0x81, 0x20, 7},
      {"code 18", 0x18, 0x81, 0x20, 7, 0, 0x81, 0x20, 7},
      {"code 0B", 0x0B, 0x00, 0x00, 0xFF, 2, 0x83, 0x10, 0x00},
      {"code 03", 0x03, 0x00, 0x00, 7, 2, 0x80, 0x10, 7},
      {"code 07", 0x07, 0x00, 0x00, 7, 2, 0x80, 0x10, 7},
      {"code 13", 0x13, 0x00, 0x00, 7, 2, 0x80, 0x10, 7},
  };
  std::vector<Case> cases;
  for (const Lead& l : leads) {
    Case c = make(std::string("EA05 ") + l.name, 0x01EA05, 0x7E, [l] {
      world(0x7E);
      g_ram[0x194B] = l.code;
      g_ram[0x1929] = l.flags;
      g_ram[0x1993] = l.length;
      g_ram[0x194C] = l.count;
      g_ram[0x19AF] = 0x55;
      g_ram[0x1928] = 0x66;
      g_cpu.a = 0x1234;
      g_cpu.x = 0x5678;
      g_cpu.y = 0x9ABC;
    }, [l] {
      EXPECT_EQ(g_cpu.a & 0xFF, l.a);
      EXPECT_EQ(g_ram[0x19AF], 0x00);
      EXPECT_EQ(g_ram[0x1929], l.flags_after);
      EXPECT_EQ(g_ram[0x1993], l.length_after);
      EXPECT_EQ(g_ram[0x194C], l.count_after);
      const bool body = (l.code & 0x08) == 0 ? l.code != 0 : (l.code & 7) != 0;
      if (!body) {
        EXPECT_EQ(g_cpu.a >> 8, 0x12);
        EXPECT_EQ(g_cpu.x, 0x5678);
        EXPECT_EQ(g_cpu.y, 0x9ABC);
        EXPECT_EQ(g_ram[0x1928], 0x66);
        return;
      }
      const int i = l.code == 0x0B ? 6 : l.code;
      EXPECT_EQ(g_ram[0x19D7], i < 7 ? 0x10 + i : 0x20 + i - 7);
      EXPECT_EQ(g_ram[0x1928], 0x20 + i);
      EXPECT_EQ(g_ram[0x19F9], 0);
    });
    c.k.cuts_per_pc = 1;
    cases.push_back(c);
  }
  run_group(cases, 1000);
}

// ---------------------------------------------------------------- ECA6, ECB5

TEST(Unit01_E800Body, TheLastTwoEntries) {
  std::vector<Case> cases;
  for (uint8_t code : {0x00, 0x08, 0x0F, 0xFF, 0x05}) {
    Case c = make("ECA6 " + std::to_string(code), 0x01ECA6, 0x7E, [code] {
      world(0x7E);
      g_ram[0x194B] = code;
      g_cpu.a = 0x12FF;
      g_cpu.x = 0x5678;
      g_cpu.y = 0x9ABC;
    }, [code] {
      if (code != 0x05) {
        EXPECT_EQ(g_cpu.a, 0x1200);
        EXPECT_EQ(g_cpu.flag_z, 1);
        EXPECT_EQ(g_cpu.flag_n, 0);
        EXPECT_EQ(g_cpu.x, 0x5678);
        EXPECT_EQ(g_ram[0x1929], 0x00);
        return;
      }
      EXPECT_EQ(g_ram[0x19D7], 0x15);
      EXPECT_EQ(g_ram[0x1928], 0x25);
      EXPECT_EQ(g_ram[0x1929], 0x80);
      EXPECT_EQ(g_cpu.a & 0xFF, 2);
    });
    c.k.cuts_per_pc = 1;
    cases.push_back(c);
  }
  // ECB5: the one-shot step for $0B, else the rank of $1A61's low bits.
  Case c = make("ECB5 0B", 0x01ECB5, 0x7E, [] {
    world(0x7E);
    g_ram[0x194B] = 0x0B;
    g_ram[0x19AF] = 0xFF;
    g_ram[0x1A60] = 0xC0;
    g_ram[0x1A61] = 0xFF;
  }, [] {
    EXPECT_EQ(g_ram[0x19AF], 0x00);
    EXPECT_EQ(g_ram[0x1929], 0x83);
    EXPECT_EQ(g_ram[0x194C], 1);
    EXPECT_EQ(g_ram[0x1A60], 0xC0);
    EXPECT_EQ(g_ram[0x1A61], 0xFF);
    EXPECT_EQ(g_cpu.a & 0xFF, 2);
  });
  c.k.cuts_per_pc = 1;
  cases.push_back(c);
  struct Rank {
    uint8_t a60, a61, left;
    uint16_t x;
  } const ranks[] = {{0xC0, 0xFF, 0x0F, 8}, {0x00, 0xF0, 0x00, 0}, {0x00, 0x05, 0x05, 6}};
  for (const Rank& r : ranks) {
    c = make("ECB5 rank " + std::to_string(r.a61), 0x01ECB5, 0x7E, [r] {
      handlers();
      g_ram[0x194B] = 0x03;
      g_ram[0x194C] = 0x41;
      g_ram[0x1A60] = r.a60;
      g_ram[0x1A61] = r.a61;
    }, [r] {
      EXPECT_EQ(g_ram[0x19AF], 0x01);
      EXPECT_EQ(g_ram[0x1A60], 0x00);
      EXPECT_EQ(g_ram[0x1A61], r.left);
      EXPECT_EQ(g_ram[0x194C], 0x42);
      expect_handler(r.x);
    });
    c.k.tier = 0x01ECD2;
    cases.push_back(c);
  }
  run_group(cases, 800);
}

// S = $1FFB at the entries hands the whole routine over; $1FFA runs the
// entries, their calls and returns natively.
TEST(Unit01_E800Body, TheStackGuardsStandAtTheWindowsEdge) {
  std::vector<Case> cases;
  const auto setup = [] {
    handlers();
    world(0x01);
    g_ram[0x194B] = 0x03;
  };
  for (uint32_t e : {0x01EA05, 0x01EA62, 0x01EA65, 0x01ECA6})
    entry_stacks(cases, e, setup, 0x01F26D);
  entry_stacks(cases, 0x01ECB5, setup, 0x01ECD2);
  run_group(cases, 100);
}

}  // namespace

// The routines of $01:C589-$C839 on the console core (tests/game/harness.h
// over SnesInit), entered from a JSR caller in bank $01 with their callees:
// the map block stamp with DB $01 (handed over at its multiplier store,
// finished by the interpreter on the real multiplier) and DB $7E (memory,
// native), the spot lookups and flags, the list stamp and the re-stamp walk,
// and the stepped update whose request waits end through writes at yields.
// Values are asserted on the machine the runs leave; every scenario's native
// runs are compared with interpreted ones at every boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"
#include "tests/game/bank_01/unit_01_C000_world.h"

namespace {

using namespace unit01;
using namespace c000;

Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  return scenario(std::string(name) + " db " + hex(db), target, false, p, db, stand_ins, std::move(setup));
}

bool io_bank(uint8_t db) { return !(db & 0x40); }

// ---------------------------------------------------------------- the map block stamp

// Block 3 of the listing: column 3, row 2, size $21, cells $33 and $34.
void block3(uint8_t width) {
  g_ram[0x1924] = width;
  set_word(0x4216, (uint16_t)(2 * width));  // the product where $4216 is memory
  g_cpu.a = 0x7703;
}

TEST(Unit01_C000Console, TheStampGivesTheSameCellsThroughTheMultiplierAndInMemory) {
  for (uint8_t db : {0x01, 0x7E})
    for (uint8_t p : {kM0X0, kM1X0}) {
      Scenario k = one("C589 " + hex(p), 0x01C589, (uint8_t)(p | 0xC3), db, [] { block3(64); });
      k.tier = io_bank(db) ? 0x01C5A6 : -1;
      both(k, [p, db] {
        EXPECT_EQ(g_ram[field(0x83)], 0x33);
        EXPECT_EQ(g_ram[field(0x84)], 0x34);
        EXPECT_EQ(g_ram[field(0x85)], 0x00);
        EXPECT_EQ(g_ram[0x1935], 3);
        EXPECT_EQ(g_ram[0x1936], 2);
        EXPECT_EQ(g_ram[0x192B], 2);
        EXPECT_EQ(g_ram[0x192C], 0);
        EXPECT_EQ(g_ram[0x192D], 0);
        EXPECT_EQ(g_ram[0x192F], 64);
        EXPECT_EQ(g_ram[0x1930], 0);
        EXPECT_EQ(g_cpu.y, 0x00C3);
        EXPECT_EQ(g_cpu.x, 0x0004);
        EXPECT_EQ(g_cpu.p, p | 0xC3);
        EXPECT_EQ(g_cpu.db, db);
        EXPECT_EQ(g_cpu.s, 0x01F0);
      });
    }
}

void stamps(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E})
    for (uint8_t p : {kM0X0, kM1X0}) {
      Scenario k = one("C589 block 3 " + hex(p), 0x01C589, (uint8_t)(p | 0x09), db, [] { block3(40); });
      k.tier = io_bank(db) ? 0x01C5A6 : -1;
      t.push_back(k);
      k = one("C589 block FF " + hex(p), 0x01C589, p, db, [] {
        g_ram[0x1924] = 0x20;
        set_word(0x4216, 0x0020);
        g_cpu.a = 0x12FF;
      });
      k.tier = io_bank(db) ? 0x01C5A6 : -1;
      t.push_back(k);
    }
}

void stamp_edges(std::vector<Scenario>& t) {
  // A record across $06:FFFF: its second cell is read at $07:0000.
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = one("C589 across the bank", 0x01C589, kM1X0, db, [] {
      block(0x09, 0xFFFC - 0xBA0E, 0x10, 0x01, 0x22, {0x5A});
      g_ram[0x0000] = 0xA5;
      g_ram[0x0001] = 0xA6;
      g_ram[0x0002] = 0xA7;
      g_ram[0x1924] = 0x30;
      set_word(0x4216, 0x0030);
      g_cpu.a = 0x09;
    });
    k.tier = io_bank(db) ? 0x01C5A6 : -1;
    t.push_back(k);
  }
  // Zero nibbles: 256 columns of one row, 256 rows of one column.
  for (uint8_t size : {0x01, 0x10}) {
    Scenario k = one("C589 size " + hex(size), 0x01C589, kM1X0, 0x7E, [size] {
      block(0x04, 0x0200, 0x00, 0x00, size, {});
      g_ram[0x1924] = 0x03;
      set_word(0x4216, 0);
      g_cpu.a = 0x04;
    });
    k.tier = -1;
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
  // The guard's banks on both sides of the I/O window.
  for (uint8_t db : {0x3F, 0x40, 0xBF, 0xC0}) {
    Scenario k = one("C589 guard", 0x01C589, kM0X0, db, [] { block3(16); });
    k.tier = io_bank(db) ? 0x01C5A6 : -1;
    t.push_back(k);
  }
}

TEST(Unit01_C000Console, TheStampsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  stamps(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit01_C000Console, TheStampsEdgeCasesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  stamp_edges(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

// ---------------------------------------------------------------- spot lookups and flags

void at_spot(uint8_t map, uint16_t pos, uint8_t kind) {
  g_ram[0x0E91] = map;
  set_word(0x19F1, pos);
  g_ram[0x19EE] = 0x5A;
  g_ram[0x19EF] = kind;
}

TEST(Unit01_C000Console, TheLookupMarksTheFlagTheKindSelects) {
  // Table a's record 1 (map $21 at $0605, result $F1) with kind $0F.
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = one("C619 kind F", 0x01C619, kM1X0 | 0x01, db, [] { at_spot(0x21, 0x0605, 0x0F); });
    both(k, [db] {
      EXPECT_EQ(g_cpu.flag_c, 0);
      EXPECT_EQ(g_ram[0x19EE], 0xF1);
      EXPECT_EQ(g_ram[0x19EF], 0x22);
      EXPECT_EQ(g_ram[kFlagsB], 0x02) << "flag 1 of spot_flags_b";
      EXPECT_EQ(g_ram[kFlagsA], 0x00);
      EXPECT_EQ(g_cpu.y, 4);
      EXPECT_EQ(g_cpu.p, kM1X0);
      EXPECT_EQ(g_cpu.db, db);
    });
  }
}

void lookups(std::vector<Scenario>& t, uint32_t entry) {
  struct Case {
    uint8_t map;
    uint16_t pos;
    uint8_t kind;
  } cases[] = {{0x21, 0x0403, 0x0D}, {0x21, 0x0605, 0x0F}, {0x21, 0x0403, 0x22}, {0x22, 0x0403, 0x0D},
               {0x21, 0x0908, 0x0D}, {0x30, 0x0403, 0x0D}};
  for (uint8_t db : {0x01, 0x7E})
    for (const Case& c : cases) {
      Scenario k = one(hex(entry) + " " + hex(c.map) + " " + hex(c.pos) + " " + hex(c.kind), entry, kM1X0 | 0x80, db,
                       [c] { at_spot(c.map, c.pos, c.kind); });
      k.tier = -1;
      k.cuts_per_pc = 2;  // the record loop's first passes
      t.push_back(k);
    }
}

void past_the_bank_and_flags(std::vector<Scenario>& t) {
  // A table without its end that runs on past $06:FFFF hands over at the key
  // read of $07:2000.
  Scenario k = one("C619 past the bank", 0x01C619, kM1X0, 0x7E, [] {
    for (uint32_t a = kTableA; a <= 0x06FFFF; a++) *machine_rom(a) = 0x11;
    for (uint32_t a = 0x0200; a < 0x2000; a++) g_ram[a] = 0x11;
    at_spot(0x21, 0x0403, 0x0D);
  });
  k.tier = 0x01C627;
  k.cuts_per_pc = 1;
  t.push_back(k);
  for (uint8_t db : {0x01, 0x7E})
    for (uint8_t kind : {0x0D, 0x0F, 0x10}) {
      Scenario f = one("C71F " + hex(kind), 0x01C71F, kM1X0 | 0x42, db, [kind] {
        g_ram[0x19EE] = 0x2E;
        g_ram[0x19EF] = kind;
        g_ram[kFlagsA + 5] = 0x01;
      });
      f.d = 0x0123;
      f.tier = -1;
      t.push_back(f);
    }
}

TEST(Unit01_C000Console, TheLookupInTableAAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  lookups(t, 0x01C619);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit01_C000Console, TheLookupInTableBAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  lookups(t, 0x01C65D);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit01_C000Console, TheLookupPastBankSixAndTheFlagAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  past_the_bank_and_flags(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

// ---------------------------------------------------------------- block lists and the re-stamp walk

void flagged_spots() {
  g_ram[0x0E91] = 0x21;
  g_ram[0x1924] = 0x20;
  set_word(0x4216, 5 * 0x20);  // block 7's row product where $4216 is memory
  spot(kTableA, 9, 0x21, 0, 0x07);   // block 7
  spot(kTableA, 4, 0x22, 0, 0x03);   // another map
  spot(kTableA, 2, 0x21, 0, 0xF1);   // the list 3, 7
  spot(kTableB, 6, 0x21, 0, 0xF0);   // handed to $B24C unchanged
  spot(kTableB, 0, 0x21, 0, 0x31);
  for (int n : {9, 4, 2}) set_flag(kFlagsA, n);
  for (int n : {6, 0, 200}) set_flag(kFlagsB, n);
}

TEST(Unit01_C000Console, TheWalkStampsTableAAndHandsTableBToB24C) {
  Scenario k = one("C751", 0x01C751, kM1X0 | 0x03, 0x7E, flagged_spots);
  both(k, [] {
    // Block 7 (column 1, row 5, cells $70 $71 in one column) and block 3.
    EXPECT_EQ(g_ram[field(0x43)], 0x33) << "the product from the multiplier: DB $01 on the list road";
    EXPECT_EQ(g_ram[field(0x44)], 0x34);
    EXPECT_EQ(g_ram[field(5 * 0x20 + 1)], 0x70);
    EXPECT_EQ(g_ram[field(6 * 0x20 + 1)], 0x71);
    EXPECT_EQ(word(kLog), 2) << "two records of table b";
    EXPECT_EQ(g_ram[kLog + 2], 0xF0) << "flag 6 first";
    EXPECT_EQ(g_ram[kLog + 3], 0x31);
    EXPECT_EQ(g_ram[0x192B], 0xFF);
    EXPECT_EQ(g_cpu.y, 0);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x03);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
}

void walks(std::vector<Scenario>& t, uint8_t db) {
  {
    Scenario k = one("C751 flagged", 0x01C751, kM1X0, db, flagged_spots);
    k.tier = -2;
    k.cuts_per_pc = 2;
    t.push_back(k);
    k = one("C751 none", 0x01C751, kM1X0 | 0xC0, db, nullptr);
    k.tier = -1;
    k.cuts_per_pc = 1;
    t.push_back(k);
  }
}

void list_stamps(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E}) {
    for (uint8_t n : {0x03, 0xF0, 0xF1}) {
      Scenario k = one("C7ED " + hex(n), 0x01C7ED, kM1X0 | 0x01, db, [n] {
        g_ram[0x19EE] = n;
        g_ram[0x19EF] = 0x0D;
        set_word(0x192B, 0x4321);
        g_ram[0x1924] = 0x20;
        set_word(0x4216, 0x0040);
        set_regs(0x1234, 0x5678, 0x9ABC);
      });
      k.tier = -2;
      k.cuts_per_pc = 2;  // the stamp's copy loops
      t.push_back(k);
    }
  }
}

TEST(Unit01_C000Console, TheWalkAgreesAtEveryBoundaryWithDb01) {
  std::vector<Scenario> t;
  walks(t, 0x01);
  check_all(GAME_LISTING_IMAGE, t, 500);
}

TEST(Unit01_C000Console, TheWalkAgreesAtEveryBoundaryWithDb7E) {
  std::vector<Scenario> t;
  walks(t, 0x7E);
  check_all(GAME_LISTING_IMAGE, t, 500);
}

TEST(Unit01_C000Console, TheListStampAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  list_stamps(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

// ---------------------------------------------------------------- the stepped update

// The scroll words give bg_col 5 and bg_row 14; the wait of every step ends
// at the next yield after its post.
Scenario steps(uint8_t p, uint8_t db) {
  Scenario k = one("C6A1 " + hex(p), 0x01C6A1, p, db, [] {
    set_word(0x0E89, 0x1203);
    set_word(0x1900, 0x0050);
    set_word(0x1902, 0x00D0);
    g_ram[0x1924] = 0x40;
    g_ram[0x1925] = 0x20;
    g_ram[0x1A46] = 3;
    set_regs(0x1111, 0x2222, 0x3333);
  });
  k.tier = -2;
  k.direct = false;
  // Each window outlasts a step's interpreted stand-ins, so that the wait at
  // $8DF3 spins natively until the request is served.
  k.yield_every = 4000;
  for (int i = 1; i <= 400; i++) k.yield_writes.push_back({i, 0x1A46, 0});
  return k;
}

TEST(Unit01_C000Console, TheStepsPutTheFieldPositionBack) {
  for (uint8_t p : {kM0X0, kM1X0}) {
    Scenario k = steps((uint8_t)(p | 0x41), 0x7E);
    run_native(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(word(0x0E89), 0x1203);
    EXPECT_EQ(word(0x19F1), 0x1203);
    EXPECT_EQ(word(0x19C1), 5);
    EXPECT_EQ(word(0x19C3), 14);
    // The last step (T = $00 at $C714): pair ($FB, $12) wrapped to the map.
    EXPECT_EQ(g_ram[0x19BF], 3);
    EXPECT_EQ(word(0x1A2D), 0x123B) << "column $FB + $40";
    EXPECT_EQ(g_ram[0x1A46], 0);
    EXPECT_EQ(g_cpu.x, 0x2222);
    EXPECT_EQ(g_cpu.y, 0xFFFF);
    EXPECT_EQ(g_cpu.p, p | 0x41);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST(Unit01_C000Console, TheStepsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E})
    for (uint8_t p : {kM0X0, kM1X0}) {
      Scenario k = steps(p, db);
      k.cuts_per_pc = 1;
      t.push_back(k);
    }
  check_all(GAME_LISTING_IMAGE, t, 1000);
}

}  // namespace

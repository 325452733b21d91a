// The routines of $01:B000-$BFFF on the console core (tests/game/harness.h
// over SnesInit) with their callees: values asserted on the machine the
// runs leave, and every scenario's native runs compared with interpreted
// ones at every boundary, with DB $01 and $7E (and the system bank $00 for
// the allocation, which hands over at its multiplier access).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_B000_world.h"

namespace {

using namespace harness;
using namespace b000;

constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x01EF00;  // a JSR caller outside the listings
// A caller whose return address has the low byte $80: an unbalanced return
// that pulls P and $80 lands in ROM at $01:80xx.
constexpr uint32_t kHighStub = 0x01EF7E;

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

std::deque<std::string> g_names;  // scenario names outlive the tables
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  g_names.emplace_back(std::string(name) + " db " + hex(db));
  Scenario k{g_names.back().c_str(), target, false, p, [setup] {
               stand_ins();
               sprite_table();
               full_table();
               if (setup) setup();
             }};
  k.stub = kStub;
  k.db = db;
  return k;
}

template <typename F>
void both(const Scenario& k, F check) {
  {
    SCOPED_TRACE("called");
    run_called(GAME_LISTING_IMAGE, k);
    check();
  }
  {
    SCOPED_TRACE("owner");
    run_native(GAME_LISTING_IMAGE, k);
    check();
  }
}

// ----------------------------------------------------------------

TEST(Unit01_B000Console, ThePoseCommandSetsPose3EOnTheFoundSlot) {
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = one("BEEC found", 0x01BEEC, 0xC3, db, [] {
      g_ram[0x19EE] = 0x25;  // owner id 5
      g_ram[slot(3) + 25] = 0x05;
      g_ram[0x19E8] = 0xAB;
    });
    both(k, [] {
      EXPECT_EQ(g_ram[0x19E7], 3);
      EXPECT_EQ(g_ram[0x19E8], 0xAB) << "the high byte is not written";
      // The native sprite frame rebuilds the words from kind $3E's first frame
      // (the test image's frame offset there is $5A3C: its picture read hands
      // over to the interpreter).
      // The first word the test image's frame data gives there.
      EXPECT_EQ(word(slot(3) + 1), 0xF733) << "pose $3E's words";
      // $B119 copied the new words to slot 3's entries.
      for (uint32_t e = 0; e < 4; e++) EXPECT_EQ(word(0x0C00 + 48 + 4 * e + 2), word(slot(3) + 1 + 2 * e));
      // After the pull of P the load of $003E clears N and Z; V and C are
      // the caller's.
      EXPECT_EQ(g_cpu.flag_n, 0);
      EXPECT_EQ(g_cpu.flag_z, 0);
      EXPECT_EQ(g_cpu.flag_v, 1);
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

Scenario pose_missing(uint8_t p, uint8_t db) {
  Scenario k = one("BEEC missing " + hex(p), 0x01BEEC, p, db, [] {
    g_ram[0x19EE] = 0x0C;  // no slot has owner id 12
  });
  k.stub = kHighStub;
  // The RTS pulls P and $80: $01:80PP + 1, one byte left on the stack.
  k.end_pc = 0x018000u + p + 1;
  k.end_s = 0x01EF;
  k.direct = false;
  return k;
}

TEST(Unit01_B000Console, ThePoseCommandWithoutASlotWritesOnlyTheStackAndTheSearchBytes) {
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = pose_missing(0x00, db);
    machine_reset(GAME_LISTING_IMAGE);
    k.setup();
    std::vector<uint8_t> before(g_ram, g_ram + 0x20000);
    run_native(GAME_LISTING_IMAGE, k);
    for (uint32_t a = 0; a < 0x20000; a++) {
      if ((a >= 0x01E0 && a <= 0x01F0) || a == 0x1A62 || a == 0x1A63) continue;
      ASSERT_EQ(g_ram[a], before[a]) << std::hex << a;
    }
    EXPECT_EQ(g_ram[0x1A62], 0);
    EXPECT_EQ(g_ram[0x1A63], 28);
    EXPECT_EQ(g_cpu.s, 0x01EF);
  }
}

// ----------------------------------------------------------------

TEST(Unit01_B000Console, AllocationByOwnerIdBuildsTheFirstFreeSlot) {
  for (uint8_t db : {0x01, 0x7E})
    for (uint8_t p : {kM0X0, kM1X0}) {
      Scenario k = one("BEB2 " + hex(p), 0x01BEB2, p, db, [] {
        g_ram[0x19EE] = 0x3F;  // owner id $0F
        release(6);
        release(9);
        set_word(0x19B5, 0x0000);
      });
      k.d = 0x0345;
      both(k, [] {
        EXPECT_EQ(g_ram[slot(6)], 0x02) << "in use";
        EXPECT_EQ(g_ram[slot(6) + 25], 0x0F);
        EXPECT_EQ(g_ram[slot(6) + 9], 0x71) << "$1935 seen by the builder";
        EXPECT_EQ(g_ram[slot(9)], 0xFF) << "the next free slot stays free";
        EXPECT_EQ(g_ram[0x1935], 0x71);
        EXPECT_EQ(word(0x1939), kSlot * 6);
        EXPECT_EQ(word(0x193B), 4 * 6);
        EXPECT_EQ(g_cpu.d, 0x1A72);
        EXPECT_EQ(g_cpu.x, kSlot * 6);
        EXPECT_EQ(g_cpu.a & 0xFF, 0x02);
        EXPECT_EQ(g_cpu.flag_m, 1);
        EXPECT_EQ(g_cpu.flag_x, 0);
      });
    }
}

// The multiplier really multiplies when the interpreter runs it (DB $00);
// its word keeps its high byte when the low byte is replaced.
TEST(Unit01_B000Console, TheAllocationWordUsesTheProductInSystemBanks) {
  for (uint8_t db : {0x00, 0x01}) {
    Scenario k = one("B172 id 36", 0x01B172, kM1X0, db, [] {
      set_word(0x19B5, 0x0100);
      release(2);
      g_cpu.a = 36;
    });
    both(k, [] {
      EXPECT_EQ(word(0x1935), 0x0204) << "8 + $100 + 252, low byte 7 x 36 + 8 mod 256";
      EXPECT_EQ(g_ram[slot(2) + 25], 36);
      EXPECT_EQ(g_cpu.d, 0x1A72);
    });
  }
}

TEST(Unit01_B000Console, WithoutAFreeSlotTheLastSlotIsTaken) {
  Scenario k = one("B169 none free", 0x01B169, kM1X0, 0x7E, [] { g_ram[0x19EE] = 0x04; });
  both(k, [] {
    EXPECT_EQ(word(0x1939), 0x02D8);
    EXPECT_EQ(word(0x193B), 4 * 29) << "Y = 29 reached the builder";
    EXPECT_EQ(g_ram[slot(28)], 0x02);
    EXPECT_EQ(g_ram[slot(28) + 25], 0x04);
    EXPECT_EQ(g_cpu.x, 0x02D8);
  });
}

TEST(Unit01_B000Console, ReleaseByOwnerIdFreesTheSlotAndMovesItsSpritesOff) {
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = one("BEBA", 0x01BEBA, kM0X0, db, [] {
      g_ram[0x19EE] = 0x93;  // owner id 3
      g_ram[slot(11) + 25] = 0x03;
    });
    k.d = 0x0345;
    both(k, [] {
      EXPECT_EQ(g_ram[slot(11)], 0xFF);
      for (uint32_t i = 1; i < kSlot; i++) ASSERT_EQ(g_ram[slot(11) + i], 0) << i;
      for (uint32_t e = 0; e < 4; e++) EXPECT_EQ(word(0x0C00 + 16 * 11 + 4 * e), 0xE080);
      EXPECT_EQ(g_ram[0x0E00 + 11], 0x55);
      EXPECT_EQ(g_cpu.a, 0xE055);
      EXPECT_EQ(g_cpu.x, 4 * 11);
      EXPECT_EQ(g_cpu.y, 0x0200 + 11);
      EXPECT_EQ(g_cpu.d, 0x0345);
    });
  }
}

// No slot has the id: slot 28 is freed and the sprites of row number id
// (not of slot 28) go off screen.
TEST(Unit01_B000Console, ReleaseWithoutASlotFreesSlot28AndTheRowOfTheId) {
  Scenario k = one("B1AE missing", 0x01B1AE, kM1X0, 0x7E, [] { g_ram[0x19EE] = 0x05; });
  both(k, [] {
    EXPECT_EQ(g_ram[slot(28)], 0xFF);
    EXPECT_EQ(g_ram[slot(28) + 25], 0x00);
    for (uint32_t e = 0; e < 4; e++) {
      EXPECT_EQ(word(0x0C00 + 16 * 5 + 4 * e), 0xE080);
      EXPECT_NE(word(0x0C00 + 16 * 28 + 4 * e), 0xE080);
    }
    EXPECT_EQ(g_ram[0x0E00 + 5], 0x55);
  });
}

// ----------------------------------------------------------------

struct Walk {
  const char* what;
  std::vector<MapEntry> list;
  std::function<void()> flags;
  std::function<void()> check;
};

std::vector<Walk> walks() {
  std::vector<Walk> w;
  w.push_back({"empty list", {}, [] {},
               [] {
                 EXPECT_EQ(g_ram[0x193B], 0);
                 EXPECT_EQ(g_ram[0x1935], 8);
                 EXPECT_EQ(g_ram[0x19E6], 0xEE) << "no decision was asked for";
                 EXPECT_EQ(g_ram[0x1948], 0xEE);
               }});
  // Entry 0 present with its slot (owner 0 at slot 4), entry 1 absent
  // without one: nothing changes in the table.
  w.push_back({"present with a slot, absent without",
               {{0x08}, {0x10}},
               [] {
                 g_ram[slot(4) + 25] = 0x00;
                 flag(kGameFlags, 0x08, true);
                 flag(kGameFlags, 0x10, false);
               },
               [] {
                 EXPECT_EQ(g_ram[0x193B], 2);
                 EXPECT_EQ(g_ram[0x1935], 8 + 14);
                 for (int k = 0; k < 29; k++) EXPECT_EQ(g_ram[slot(k)], 0x02) << k;
               }});
  // Entry 0 of kind $18 absent by its game flag releases its slot; entry 1
  // of kind $00 with its flag set gets slot 7, the first free one.
  w.push_back({"kind $18 like $00",
               {{0x08, 0, 0x18}, {0x10, 0, 0x00}},
               [] {
                 g_ram[slot(4) + 25] = 0x00;
                 free_slot(7);
                 flag(kGameFlags, 0x08, false);
                 flag(kGameFlags, 0x10, true);
               },
               [] {
                 // Released first, slot 4 is the first free one again.
                 EXPECT_EQ(g_ram[slot(4)], 0x02);
                 EXPECT_EQ(g_ram[slot(4) + 25], 0x01);
                 EXPECT_EQ(g_ram[slot(4) + 9], 8 + 7) << "entry 1's offset";
                 EXPECT_EQ(g_ram[slot(7)], 0xFF);
                 for (uint32_t e = 0; e < 4; e++) EXPECT_EQ(word(0x0C00 + 16 * 4 + 4 * e), 0xE080);
               }});
  // Kind $08: a set per-map flag makes it absent whatever its game flag; a
  // clear one or no row for the map leaves it to the game flag.
  for (int mode = 0; mode < 3; mode++)
    w.push_back({mode == 0 ? "kind $08 per-map flag set" : mode == 1 ? "kind $08 per-map flag clear" : "kind $08 no row",
                 {{0x08, 0, 0x08}},
                 [mode] {
                   free_slot(3);
                   flag(kGameFlags, 0x08, true);
                   per_map(0, mode == 0, mode != 2);
                 },
                 [mode] {
                   EXPECT_EQ(g_ram[0x19E6], 0x00) << "the entry number";
                   EXPECT_EQ(g_ram[slot(3)], mode == 0 ? 0xFF : 0x02);
                 }});
  // Kind $10: byte 1 = $1C falls back to the game flag (clear: absent) and
  // leaves $1948; $1D with its bit set at $0EC8 is present and marks $1948.
  for (uint8_t second : {0x1C, 0x1D})
    w.push_back({second == 0x1C ? "kind $10 byte 1 $1C" : "kind $10 byte 1 $1D",
                 {{0x08, second, 0x10}},
                 [] {
                   free_slot(3);
                   flag(kGameFlags, 0x08, false);
                   flag(kSecondFlags, 0x1C, true);
                 },
                 [second] {
                   if (second == 0x1C) {
                     EXPECT_EQ(g_ram[0x1948], 0xEE);
                     EXPECT_EQ(g_ram[slot(3)], 0xFF);
                   } else {
                     EXPECT_EQ(g_ram[0x1948], 0x00) << "1, then cleared by the builder";
                     EXPECT_EQ(g_ram[slot(3)], 0x02);
                     EXPECT_EQ(g_ram[slot(3) + 25], 0x00);
                   }
                 }});
  // Two allocations in a row: the walk goes on with its own offsets, the
  // high bytes $1936 and $193C included.
  w.push_back({"allocations keep the walk's words",
               {{0x08}, {0x10}, {0x18}},
               [] {
                 free_slot(0);
                 free_slot(1);
                 for (uint8_t f : {0x08, 0x10, 0x18}) flag(kGameFlags, f, true);
                 g_ram[slot(5) + 25] = 0x02;  // entry 2 has its slot
               },
               [] {
                 EXPECT_EQ(g_ram[slot(0) + 25], 0x00);
                 EXPECT_EQ(g_ram[slot(0) + 9], 8);
                 EXPECT_EQ(g_ram[slot(1) + 25], 0x01);
                 EXPECT_EQ(g_ram[slot(1) + 9], 15);
                 EXPECT_EQ(g_ram[0x193B], 3);
                 EXPECT_EQ(g_ram[0x1935], 8 + 21);
                 EXPECT_EQ(g_ram[0x1936], 0x5A);
                 EXPECT_EQ(g_ram[0x193C], 0xA5);
               }});
  // 36 entries: after offset 253 the next is 253 + 7 = 4, in the header,
  // where $FF ends the walk.
  std::vector<MapEntry> many(36, MapEntry{0x80});
  w.push_back({"36 entries", many, [] {},
               [] {
                 EXPECT_EQ(g_ram[0x193B], 36);
                 EXPECT_EQ(g_ram[0x1935], 4);
               }});
  return w;
}

Scenario walk_scenario(const Walk& w, uint32_t target, uint8_t p, uint8_t db) {
  auto list = w.list;
  const bool wraps = list.size() == 36;
  auto flags = w.flags;
  Scenario k = one(std::string(target == 0x01B60A ? "B60A " : "B0C8 ") + w.what, target, p, db, [list, flags, wraps] {
    map_list(list);
    if (wraps) set_rom(0x07B013 + kMapBase + 4, {0xFF});
    g_ram[0x19E6] = 0xEE;
    g_ram[0x1948] = 0xEE;
    g_ram[0x1936] = 0x5A;
    g_ram[0x193C] = 0xA5;
    flags();
  });
  k.cuts_per_pc = wraps ? 1 : 2;
  return k;
}

TEST(Unit01_B000Console, TheWalkBringsTheSlotTableInLine) {
  for (const Walk& w : walks())
    for (uint8_t db : {0x01, 0x7E}) {
      SCOPED_TRACE(w.what);
      both(walk_scenario(w, 0x01B0C8, kM1X0, db), w.check);
    }
}

TEST(Unit01_B000Console, TheEightBitWalkReturnsWithM1X0) {
  const Walk w = walks()[2];
  both(walk_scenario(w, 0x01B60A, kM0X0, 0x7E), [&w] {
    w.check();
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  });
}

// ---------------------------------------------------------------- tables

void searches(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = one("B1EB slot 0", 0x01B1EB, kM1X0, db, [] {
      g_ram[slot(0) + 25] = 0x00;
      g_cpu.a = 0;
    });
    k.tier = -1;
    t.push_back(k);
    k = one("B1EB none", 0x01B1EB, kM1X0, db, [] { g_cpu.a = 0x05; });
    k.tier = -1;
    k.cuts_per_pc = 2;
    t.push_back(k);
    k = one("B21B slot 9", 0x01B21B, kM1X0, db, [] { g_ram[slot(9)] = 0x90; });
    k.tier = -1;
    t.push_back(k);
    k = one("B21B none", 0x01B21B, kM1X0, db, nullptr);
    k.tier = -1;
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
}

void sprites(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = one("B1B6 slot 0", 0x01B1B6, kM1X0, db, [] { g_cpu.a = 0; g_cpu.x = 0; });
    k.tier = -1;
    k.cuts_per_pc = 2;
    t.push_back(k);
    k = one("B119 slot 5", 0x01B119, (uint8_t)(kM0X0 | 0xC3), db, [] { g_cpu.a = 0x0105; });
    k.d = 0x0123;
    k.tier = -1;
    t.push_back(k);
    k = one("BEEC found", 0x01BEEC, 0xC3, db, [] {
      g_ram[0x19EE] = 0x25;
      g_ram[slot(3) + 25] = 0x05;
    });
    k.tier = 0x01AEB2;  // the lookup and the sprite frame run natively up to $AE8A's frame read
    k.cuts_per_pc = 2;
    t.push_back(k);
    k = pose_missing(0x00, db);
    t.push_back(k);
    k = pose_missing(0x03, db);
    t.push_back(k);
  }
}

void allocations(std::vector<Scenario>& t) {
  for (uint8_t db : {0x00, 0x01, 0x7E}) {
    Scenario k = one("B172 id 9", 0x01B172, kM1X0, db, [] {
      set_word(0x19B5, 0x0040);
      release(4);
      g_cpu.a = 9;
    });
    k.tier = db == 0x7E ? 0x01A808 : 0x01B175;
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
  for (uint8_t db : {0x01, 0x7E}) {
    for (uint8_t p : {kM0X0, kM1X0}) {
      Scenario k = one("BEB2 " + hex(p), 0x01BEB2, p, db, [] {
        g_ram[0x19EE] = 0x3F;
        release(6);
      });
      k.tier = db == 0x7E ? 0x01A808 : 0x01B175;
      k.cuts_per_pc = 2;
      t.push_back(k);
    }
    Scenario k = one("B169 none free", 0x01B169, kM1X0, db, [] { g_ram[0x19EE] = 0x04; });
    k.cuts_per_pc = 2;
    t.push_back(k);
    k = one("BEBA", 0x01BEBA, kM0X0, db, [] {
      g_ram[0x19EE] = 0x93;
      g_ram[slot(11) + 25] = 0x03;
    });
    k.tier = -1;
    k.cuts_per_pc = 2;
    t.push_back(k);
    // With M = 1 the interpreter runs $BEBA and reaches $B1AE's native
    // function through the dispatch table.
    k = one("BEBA M1", 0x01BEBA, kM1X0, db, [] {
      g_ram[0x19EE] = 0x93;
      g_ram[slot(11) + 25] = 0x03;
    });
    k.tier = 0x01BEBA;
    k.cuts_per_pc = 2;
    t.push_back(k);
    k = one("B1AE missing", 0x01B1AE, kM1X0, db, [] { g_ram[0x19EE] = 0x05; });
    k.tier = -1;
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
}

TEST(Unit01_B000Console, TheSearchesAndSpriteEntriesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  searches(t);
  sprites(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit01_B000Console, TheAllocationsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  allocations(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

// $BEBA with M = 1: interpreted, yet $B1AE runs natively.
TEST(Unit01_B000Console, TheReleaseEntryWithM1ReachesTheNativeRelease) {
  std::vector<Scenario> t;
  Scenario k = one("BEBA M1", 0x01BEBA, kM1X0, 0x7E, [] {
    g_ram[0x19EE] = 0x93;
    g_ram[slot(11) + 25] = 0x03;
  });
  k.tier = 0x01BEBA;
  t.push_back(k);
  check_all(GAME_LISTING_IMAGE, t, 40);
}

std::vector<Scenario> walk_table(uint8_t db, bool long_list) {
  std::vector<Scenario> t;
  for (const Walk& w : walks()) {
    if ((w.list.size() > 30) != long_list) continue;
    Scenario k = walk_scenario(w, 0x01B0C8, kM1X0, db);
    k.tier = -2;  // $90DD runs natively: the first hand-over is the first stand-in the walk reaches
    t.push_back(k);
  }
  return t;
}

TEST(Unit01_B000Console, TheWalksAgreeAtEveryBoundaryWithDb01) {
  check_all(GAME_LISTING_IMAGE, walk_table(0x01, false), 400);
}

TEST(Unit01_B000Console, TheWalksAgreeAtEveryBoundaryWithDb7E) {
  check_all(GAME_LISTING_IMAGE, walk_table(0x7E, false), 400);
}

TEST(Unit01_B000Console, TheLongWalkAndTheEightBitWalkAgreeAtEveryBoundary) {
  std::vector<Scenario> t = walk_table(0x7E, true);
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = walk_scenario(walks()[2], 0x01B60A, kM0X0, db);
    k.tier = -2;  // $90DD runs natively: the first hand-over is the first stand-in the walk reaches
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 400);
}

// The decision alone, as `bank_01_A6F2_M1X0` asks for it: the carry says
// absent, and only the second flag's path marks $1948.
TEST(Unit01_B000Console, TheDecisionReadsTheKindAndItsFlags) {
  struct Case {
    const char* what;
    MapEntry e;
    bool game, second, map_flag;
    bool absent;
    uint8_t mark;  // $1948 afterwards
  } cases[] = {
      {"kind $00, game flag set", {0x08, 0, 0x00}, true, false, false, false, 0xEE},
      {"kind $00, game flag clear", {0x08, 0, 0x00}, false, false, false, true, 0xEE},
      {"kind $08, per-map flag set", {0x08, 0, 0x08}, true, false, true, true, 0xEE},
      {"kind $10, second flag $1D set", {0x08, 0x1D, 0x10}, false, true, false, false, 0x01},
      {"kind $10, second flag $1D clear", {0x08, 0x1D, 0x10}, true, false, false, false, 0xEE},
  };
  for (const Case& c : cases)
    for (uint8_t db : {0x01, 0x7E}) {
      SCOPED_TRACE(c.what);
      Scenario k = one(std::string("B078 ") + c.what, 0x01B078, kM1X0, db, [c] {
        map_list({c.e});
        g_ram[0x1935] = 8;
        g_ram[0x193B] = 0;
        g_ram[0x1948] = 0xEE;
        flag(kGameFlags, 0x08, c.game);
        flag(kSecondFlags, 0x1D, c.second);
        per_map(0, c.map_flag);
      });
      k.d = 0x0345;
      both(k, [&c] {
        EXPECT_EQ(g_cpu.flag_c, c.absent);
        EXPECT_EQ(g_ram[0x1948], c.mark);
        EXPECT_EQ(g_ram[0x1935], 8);
        EXPECT_EQ(g_cpu.d, 0x0345);
      });
    }
}

// The decision alone, entered by JSR as `bank_01_A6F2_M1X0` calls it.
TEST(Unit01_B000Console, TheDecisionAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  for (const Walk& w : walks()) {
    if (w.list.empty() || w.list.size() > 3) continue;
    for (uint8_t db : {0x01, 0x7E}) {
      auto list = w.list;
      auto flags = w.flags;
      Scenario k = one(std::string("B078 ") + w.what, 0x01B078, kM1X0, db, [list, flags] {
        map_list(list);
        g_ram[0x1935] = 8;
        g_ram[0x193B] = 0;
        flags();
      });
      k.tier = -2;  // $90DD runs natively: the first hand-over is the first stand-in the walk reaches
      t.push_back(k);
    }
  }
  check_all(GAME_LISTING_IMAGE, t, 100);
}

}  // namespace

// The movement services of $01:F101-$F3CA on the console core
// (tests/game/harness.h over SnesInit), where the CPU's and the PPU's
// multipliers are real. Each case is run as a native caller calls it and
// under the bounce owner, its values asserted on the machine the run
// leaves; then every case of a group is compared with interpreted runs,
// with a deadline at every native boundary. DB $01 is the field code's
// (the multiplications hand over to the interpreter); DB $7E runs the
// whole bodies natively, the multiplier registers being plain work RAM.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_F000_world.h"

namespace {

using namespace harness;
using namespace f000;

// ---------------------------------------------------------------- the field

// Map bytes at $7F:8000, property words at $7F:D174 (high byte = the low
// seven bits of the map byte, low byte distinct), W and H.
void field(uint8_t w, uint8_t h) {
  g_ram[0x1924] = w;
  g_ram[0x1925] = h;
  for (uint32_t i = 0; i < 0x2000; i++) g_ram[0x18000 + i] = (uint8_t)(i * 7 + i / 64);
  for (uint32_t k = 0; k < 128; k++) set_word(0x1D174 + 2 * k, (uint16_t)(k << 8 | (k ^ 0x5A)));
}

// With DB $7E the "product" is what work RAM holds at $4216: the row's
// offset, as the multiplier would give it.
void product(uint8_t db, uint16_t row_offset) {
  if (db == 0x7E) set_word(0x4216, row_offset);
}

struct Lookup {
  const char* name;
  uint8_t w, h;
  uint16_t pos;
  uint8_t dir;          // $19D7
  uint8_t dcol, drow;   // the step pair at 2 x dir (mod 256)
  uint16_t want;        // the new position
  int16_t byte = -1;    // the map byte put at the new tile (-1: the field's own)
};

const Lookup kLookups[] = {
    {"column 0 back", 20, 16, 0x0500, 1, 0xFF, 0x00, 0x0513},
    {"column W-1 on", 20, 16, 0x0513, 1, 0x01, 0x00, 0x0500},
    {"row 0 back", 20, 16, 0x0007, 2, 0x00, 0xFF, 0x0F07},
    {"row H-1 on", 20, 16, 0x0F07, 2, 0x00, 0x01, 0x0007, 0xFF},
    {"direction 83 is 3", 20, 16, 0x0304, 0x83, 0x01, 0x01, 0x0405, 0x80},
    {"sum 80 is below zero", 0xA0, 16, 0x027F, 0, 0x01, 0x00, 0x0220, 0x7F},
    {"column past W loses one W", 20, 16, 0x012D, 0, 0x00, 0x00, 0x0119, 0x00},
    {"column 64+c reads column c", 80, 16, 0x0346, 3, 0x00, 0x00, 0x0346},
};

void lookup_world(const Lookup& l, uint8_t db) {
  field(l.w, l.h);
  g_ram[0x19D7] = l.dir;
  put(db, (uint16_t)(0x90D5 + (uint8_t)(2 * l.dir)), {l.dcol, l.drow});
  const uint16_t row_offset = (uint16_t)((l.want >> 8) * l.w);
  product(db, row_offset);
  if (l.byte >= 0) g_ram[0x18000 + (l.want & 0x3F) + row_offset] = (uint8_t)l.byte;
}

// What every look-up leaves: the map byte in A with N and Z, its property
// word in X and A's high byte, C = 0.
void expect_tile(const Lookup& l) {
  const uint8_t b = g_ram[0x18000 + (l.want & 0x3F) + (l.want >> 8) * l.w];
  const uint16_t prop = word(0x1D174 + 2 * (b & 0x7F));
  EXPECT_EQ(g_cpu.y, l.want);
  EXPECT_EQ(g_cpu.a, (uint16_t)((prop & 0xFF00) | b));
  EXPECT_EQ(g_cpu.x, prop);
  EXPECT_EQ(g_cpu.flag_c, 0);
  EXPECT_EQ(g_cpu.flag_n, b >> 7);
  EXPECT_EQ(g_cpu.flag_z, b == 0);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  if (l.byte == 0xFF || l.byte == 0x7F) {
    EXPECT_EQ(prop, 0x7F25) << "$FF and $7F share $7F:D272";
  }
  if (l.byte == 0x80 || l.byte == 0x00) {
    EXPECT_EQ(prop, 0x005A) << "$80 and $00 share $7F:D174";
  }
}

TEST(Unit01_F000Console, TheLookUpsWrapAndReadTheTile) {
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Lookup& l : kLookups) {
      Case c = make(std::string("F232 ") + l.name, 0x01F232, db, [l, db] {
        lookup_world(l, db);
        g_cpu.y = l.pos;
        g_cpu.a = 0x1234;
      }, [l] { expect_tile(l); });
      c.k.tier = db == 0x01 ? 0x01F26D : -1;
      cases.push_back(c);
    }
  run_group(cases, 200);
}

TEST(Unit01_F000Console, TheRecordsKeepTheirTiles) {
  std::vector<Case> cases;
  const Lookup& one = kLookups[0];
  const Lookup two = {"two ahead", 20, 16, 0x0513, 1, 0xFF, 0x00, 0x0512};
  for (uint8_t db : {0x01, 0x7E}) {
    Case c = make("F22F", 0x01F22F, db, [one, db] {
      lookup_world(one, db);
      set_word(0x0E89, one.pos);
    }, [one] { expect_tile(one); });
    c.k.tier = db == 0x01 ? 0x01F26D : -1;
    cases.push_back(c);
    c = make("F212", 0x01F212, db, [one, db] {
      lookup_world(one, db);
      set_word(0x0E89, one.pos);
    }, [one] {
      expect_tile(one);
      EXPECT_EQ(word(0x19F1), one.want);
      EXPECT_EQ(g_ram[0x19D5], (uint8_t)g_cpu.a);
      EXPECT_EQ(word(0x19CF), g_cpu.x);
    });
    c.k.tier = db == 0x01 ? 0x01F26D : -1;
    cases.push_back(c);
    // $F21F starts from whatever $19F1 holds, not from the player.
    c = make("F21F", 0x01F21F, db, [two, db] {
      lookup_world(two, db);
      set_word(0x0E89, 0x0101);
      set_word(0x19F1, two.pos);
    }, [two] {
      expect_tile(two);
      EXPECT_EQ(word(0x19F3), two.want);
      EXPECT_EQ(g_ram[0x19D6], (uint8_t)g_cpu.a);
      EXPECT_EQ(word(0x19D1), g_cpu.x);
      EXPECT_EQ(word(0x19F1), two.pos);
    });
    c.k.tier = db == 0x01 ? 0x01F26D : -1;
    cases.push_back(c);
  }
  // The multiplier's store is guarded by the bank: $3F is I/O, $40 memory.
  for (uint8_t db : {0x3F, 0x40}) {
    Case c = make("F232 bank", 0x01F232, db, [one] {
      field(one.w, one.h);
      g_ram[0x19D7] = one.dir;
      g_cpu.y = one.pos;
    }, nullptr);
    c.k.tier = db == 0x3F ? 0x01F26D : -1;
    cases.push_back(c);
  }
  run_group(cases, 100);
}

// ---------------------------------------------------------------- step and line

TEST(Unit01_F000Console, TheStepWrapsAndTheLineTestLooksAtColumnFirst) {
  struct Step {
    const char* name;
    uint8_t w, h;
    uint16_t pos, x;
    uint8_t dcol, drow;
    uint16_t want;
  } steps[] = {
      {"column 0 back", 20, 16, 0x0500, 0, 0xFF, 0x00, 0x0513},
      {"column W-1 on", 20, 16, 0x0513, 0, 0x01, 0x00, 0x0500},
      {"row 0 back odd offset", 20, 16, 0x0007, 3, 0x00, 0xFF, 0x0F07},
      {"row H-1 on", 20, 16, 0x0F07, 6, 0x00, 0x01, 0x0007},
      {"still pair wraps once", 20, 16, 0x1216, 8, 0x00, 0x00, 0x0202},
      {"far outside loses one size", 20, 16, 0x2D2D, 8, 0x00, 0x00, 0x1D19},
  };
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Step& s : steps) {
      Case c = make(std::string("F298 ") + s.name, 0x01F298, db, [s, db] {
        field(s.w, s.h);
        put(db, (uint16_t)(0x90D5 + s.x), {s.dcol, s.drow});
        set_regs(0x5555, s.x, s.pos);
      }, [s] {
        EXPECT_EQ(g_cpu.y, s.want);
        EXPECT_EQ(g_cpu.a, s.want);
        EXPECT_EQ(g_cpu.x, s.x);
      });
      c.k.tier = -1;
      cases.push_back(c);
    }
  // The step table's reads are guarded where DB:$90D5 + X reaches $02:2000.
  for (auto [x, tier] : {std::pair<uint16_t, long>{0x8F29, -1}, {0x8F2A, 0x01F2A3}, {0x8F2B, 0x01F29E}}) {
    Case c = make("F298 guard " + std::to_string(x), 0x01F298, 0x01, [x] {
      field(20, 16);
      g_ram[0x1FFE] = 0x01;
      g_ram[0x1FFF] = 0x01;
      set_regs(0, x, 0x0203);
    }, nullptr);
    c.k.tier = tier;
    cases.push_back(c);
  }

  struct Line {
    const char* name;
    uint16_t pos;
    uint8_t col, row;
    bool hit;
    uint8_t a;
  } lines[] = {
      {"column", 0x0905, 0x05, 0x01, true, 0x05},
      {"column without the row", 0x0905, 0x05, 0x07, true, 0x05},
      {"row", 0x0905, 0x06, 0x09, true, 0x09},
      {"neither", 0x0905, 0x06, 0x0A, false, 0x09},
  };
  for (uint8_t db : {0x01, 0x7E})
    for (const Line& l : lines) {
      Case c = make(std::string("F3B7 ") + l.name, 0x01F3B7, db, [l, db] {
        set_word(0x0E89, l.pos);
        put(db, 0xF449 + 4, {l.col, l.row});
        set_regs(0, 4, 0x7777);
      }, [l] {
        EXPECT_EQ(g_cpu.flag_c, l.hit);
        EXPECT_EQ(g_cpu.flag_z, l.hit);
        EXPECT_EQ(g_cpu.a & 0xFF, l.a);
        EXPECT_EQ(g_cpu.x, 4);
        EXPECT_EQ(g_cpu.y, 0x7777);
      });
      c.k.tier = -1;
      cases.push_back(c);
    }
  // The line table's reads: $2BB6 reaches $02:2000 only at the row.
  for (auto [x, tier] : {std::pair<uint16_t, long>{0x2BB5, -1}, {0x2BB6, 0x01F3C2}, {0x2BB7, 0x01F3BA}}) {
    Case c = make("F3B7 guard " + std::to_string(x), 0x01F3B7, 0x01, [x] {
      set_word(0x0E89, 0x0905);
      g_ram[0x1FFE] = 0x04;
      g_ram[0x1FFF] = 0x04;
      set_regs(0, x, 0);
    }, nullptr);
    c.k.tier = tier;
    cases.push_back(c);
  }
  run_group(cases, 100);
}

// ---------------------------------------------------------------- object searches

// -1: nothing found.
void expect_found(int i) {
  EXPECT_EQ(word(0x1A62), kKey);
  if (i < 0) {
    EXPECT_EQ(g_cpu.flag_c, 0);
    EXPECT_EQ(g_cpu.x, 0x023C);
    EXPECT_EQ(g_cpu.a, 0x1A16);
    EXPECT_EQ(g_ram[0x19E6], 0xAA);
    EXPECT_EQ(word(0x19E8), 0xBBBB);
    EXPECT_EQ(g_ram[0x19EC], 0xCC);
  } else {
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.x, 26 * i);
    EXPECT_EQ(word(0x19E8), 26 * i);
    EXPECT_EQ(g_ram[0x19EC], i);
    EXPECT_EQ(g_ram[0x19E6], 0xC0 + i);
    EXPECT_EQ(g_cpu.a, (uint16_t)((0xC0 + i) << 8 | i));
    EXPECT_EQ(g_cpu.y, kKey);
  }
  EXPECT_EQ(g_cpu.d, 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

struct Search {
  const char* name;
  std::function<void()> setup;
  int want;
};

void searches(std::vector<Case>& cases, uint32_t target, const std::vector<Search>& table, long tier01) {
  for (uint8_t db : {0x01, 0x7E})
    for (const Search& s : table) {
      // With DB $7E every pass reads the same record (see below): two
      // cases show the whole body running natively.
      if (db == 0x7E && &s - table.data() >= 2) break;
      const bool past_first = s.want != 0;
      // With DB $7E the "product" at $7E:2134 is a fixed offset: only the
      // interpreter comparison runs there.
      Case c = make(std::string(target == 0x01F2CB ? "F2CB " : "F326 ") + s.name, target, db, [s] {
        objects();
        set_word(0x2134, 26);
        s.setup();
        g_cpu.y = kKey;
      }, db == 0x01 ? std::function<void()>([s] { expect_found(s.want); }) : nullptr);
      c.k.tier = db == 0x7E ? -1 : past_first ? tier01 : -1;
      c.k.cuts_per_pc = 2;
      cases.push_back(c);
    }
}

TEST(Unit01_F000Console, TheLevelSearchFindsTheFirstObjectOnTheKey) {
  std::vector<Search> table = {
      {"record 0", [] { object(0, 0x00, kKey, 0x00, 0); }, 0},
      {"record 3", [] { object(3, 0x01, kKey, 0x00, 0); }, 3},
      {"lower of two", [] { object(5, 0x00, kKey, 0, 0); object(4, 0x00, kKey, 0, 0); }, 4},
      {"free passed over", [] { object(1, 0xFF, kKey, 0, 0); object(6, 0x00, kKey, 0, 0); }, 6},
      {"other position", [] { object(1, 0x00, 0x0B0A, 0, 0); }, -1},
      {"22 never", [] {}, -1},
  };
  std::vector<Case> cases;
  searches(cases, 0x01F2CB, table, 0x01F302);
  run_group(cases, 150);
}

TEST(Unit01_F000Console, TheLevelSearchWantsAFittingLevel) {
  auto level = [](uint8_t player, uint8_t obj) {
    return [player, obj] {
      g_ram[0x19B4] = (uint8_t)(0x48 | player);
      object(2, 0x00, kKey, 0x00, (uint8_t)(0xF8 | obj));
    };
  };
  std::vector<Search> table = {
      {"flag 2 first", [] { g_ram[0x19B4] = 0; object(2, 0x00, kKey, 0x04, 0); }, -1},
      {"player 0 any", level(0, 5), 2},
      {"object 0", level(4, 0), 2},
      {"object 7", level(4, 7), 2},
      {"3 for 3", level(3, 3), 2},
      {"3 not for 4", level(4, 3), -1},
  };
  std::vector<Case> cases;
  searches(cases, 0x01F2CB, table, 0x01F302);
  // $1A64 keeps the player's level.
  Case c = make("F2CB level kept", 0x01F2CB, 0x01, [] {
    objects();
    g_ram[0x19B4] = 0xFB;
    g_cpu.y = kKey;
  }, [] { EXPECT_EQ(g_ram[0x1A64], 3); });
  c.k.cuts_per_pc = 1;
  cases.push_back(c);
  run_group(cases, 150);
}

TEST(Unit01_F000Console, TheFlagSearchWantsBitsThreeAndFour) {
  std::vector<Search> table = {
      {"both", [] { object(0, 0x00, kKey, 0x18, 7); }, 0},
      {"both and more", [] { object(2, 0x00, kKey, 0xFC, 0); }, 2},
      {"bit 3 only", [] { object(1, 0x00, kKey, 0x08, 0); }, -1},
      {"bit 4 only", [] { object(1, 0x00, kKey, 0x10, 0); object(9, 0x00, kKey, 0x18, 0); }, 9},
  };
  std::vector<Case> cases;
  searches(cases, 0x01F326, table, 0x01F346);
  run_group(cases, 100);
}

// ---------------------------------------------------------------- request posting

// Map 2's list at $05:F9F8 + $0030: two entries on one position, another,
// and the closing entry (column bit 7 set).
void request_lists() {
  set_rom(0x05F920 + 4, {0x30, 0x00});
  set_rom(0x05F9F8 + 0x30, {0x03, 0x04, 0x11, 0x06, 0x05, 0x22, 0x03, 0x04, 0x33, 0x81, 0x07, 0x44});
  g_ram[0x19B0] = 0x41;
  g_ram[0x19EE] = 0x99;
  g_ram[0x19EF] = 0x99;
  set_word(0x192B, 0xEEEE);
}

TEST(Unit01_F000Console, RequestTilesPostTheirKindAndParameter) {
  struct Post {
    const char* name;
    uint8_t a, map;
    uint16_t y;
    int kind;  // -1: nothing posted
    uint8_t param;
    bool looked_up;
  } posts[] = {
      {"80 listed", 0x80, 2, 0x0403, 0, 0x11, true},
      {"8A second entry", 0x8A, 2, 0x0506, 10, 0x22, true},
      {"map 82 is map 2", 0x95, 0x82, 0x0506, 21, 0x22, true},
      {"closing entry", 0x81, 2, 0x0781, 1, 0x44, true},
      {"not listed", 0x84, 2, 0x0999, 4, 0x00, true},
      {"83 no look-up", 0x83, 2, 0x0403, 3, 0x00, false},
      {"96 no look-up", 0x96, 2, 0x0403, 22, 0x00, false},
      {"9F no look-up", 0x9F, 2, 0x0403, 31, 0x00, false},
      {"A5 nothing", 0xA5, 2, 0x0403, -1, 0x99, false},
      {"C5 nothing", 0xC5, 2, 0x0403, -1, 0x99, false},
      {"05 nothing", 0x05, 2, 0x0403, -1, 0x99, false},
  };
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Post& p : posts) {
      Case c = make(std::string("F36A ") + p.name, 0x01F36A, db, [p] {
        request_lists();
        g_ram[0x0E91] = p.map;
        set_regs((uint16_t)(0x6600 | p.a), 0x1111, p.y);
      }, [p, db] {
        EXPECT_EQ(g_ram[0x19B0], p.kind < 0 ? 0x41 : 0x42);
        EXPECT_EQ(g_ram[0x19EF], p.kind < 0 ? 0x99 : p.kind);
        EXPECT_EQ(g_ram[0x19EE], p.param);
        EXPECT_EQ(word(0x192B), p.looked_up ? p.y : 0xEEEE);
        EXPECT_EQ(g_cpu.db, db);
        EXPECT_EQ(g_cpu.s, 0x01F0);
        EXPECT_EQ(g_cpu.flag_m, 1);
        EXPECT_EQ(g_cpu.flag_x, 0);
      });
      c.k.tier = -1;
      cases.push_back(c);
    }
  // The counter wraps.
  Case c = make("F36A counter FF", 0x01F36A, 0x01, [] {
    request_lists();
    g_ram[0x19B0] = 0xFF;
    set_regs(0x0083, 0, 0);
  }, [] { EXPECT_EQ(g_ram[0x19B0], 0x00); });
  cases.push_back(c);
  // A list that runs past $05:FFFF into bank $06: a position read that ends
  // at $06:1FFF (low work RAM) runs, one that touches $06:2000 hands over.
  for (auto [offset, tier] : {std::pair<uint16_t, long>{0x2606, -1}, {0x2607, 0x01F39E}}) {
    c = make("F36A list past the bank " + std::to_string(offset), 0x01F36A, 0x01, [offset] {
      request_lists();
      set_rom(0x05F920 + 2, {(uint8_t)(offset - 3), (uint8_t)((offset - 3) >> 8)});
      // $06:1FFB (or $06:1FFC): an entry that does not match; then the
      // closing entry at $06:1FFE, or the read of $06:1FFF-$2000.
      g_ram[0x1FFB] = 0x01;
      g_ram[0x1FFC] = 0x01;
      g_ram[0x1FFD] = 0x05;
      g_ram[0x1FFE] = 0x80;
      g_ram[0x1FFF] = 0x01;
      g_ram[0x0E91] = 1;
      set_regs(0x0080, 0, 0x0303);
    }, nullptr);
    c.k.tier = tier;
    cases.push_back(c);
  }
  run_group(cases, 300);
}

// ---------------------------------------------------------------- priority and re-selection

TEST(Unit01_F000Console, ThePriorityCodeRanksTheRequestBits) {
  struct Rank {
    uint8_t lo, hi;
    uint8_t code;
  } ranks[] = {{0x40, 0x00, 9}, {0x40, 0xFF, 9}, {0xC0, 0x00, 10}, {0x80, 0x01, 10}, {0x3F, 0x40, 0},
               {0x00, 0xFF, 8}, {0x00, 0x01, 1}, {0x00, 0x21, 6}, {0x00, 0x7F, 6}, {0x00, 0x10, 5},
               {0x00, 0x08, 4}, {0x00, 0x04, 3}, {0x00, 0x02, 2}, {0x00, 0x00, 0}};
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Rank& r : ranks) {
      Case c = make("F1F3 " + std::to_string(r.lo) + "/" + std::to_string(r.hi), 0x01F1F3, db, [r] {
        g_ram[0x1A60] = r.lo;
        g_ram[0x1A61] = r.hi;
        set_regs(0x12FF, 0x4321, 0x5678);
      }, [r] {
        EXPECT_EQ(g_cpu.a, r.code);
        EXPECT_EQ(g_cpu.x, r.code);
        EXPECT_EQ(g_cpu.y, 0x5678);
        EXPECT_EQ(g_cpu.flag_c, r.code != 0);
        EXPECT_EQ(g_cpu.flag_z, r.code == 0);
        EXPECT_EQ(g_cpu.flag_n, 0);
        EXPECT_EQ(g_ram[0x1A60], r.lo);
        EXPECT_EQ(g_ram[0x1A61], r.hi);
      });
      c.k.tier = -1;
      c.k.cuts_per_pc = 2;
      cases.push_back(c);
    }
  run_group(cases, 200);
}

// $F101's copy of the selection tail hands over at the table jump $E9EF
// (its table stands at $01:E800 in the listing); the handler it picks here
// notes A and X at $0100 and returns to the stub.
void handlers() {
  for (int i = 0; i < 11; i++) set_rom(0x01E800 + 2 * i, {0x10, 0x80});
  set_rom(0x018010, {0x8D, 0x00, 0x01, 0x8E, 0x02, 0x01, 0x60});  // STA $0100, STX $0102, RTS
  g_ram[0x0100] = 0xEE;
  set_word(0x0102, 0xEEEE);
}

TEST(Unit01_F000Console, ReSelectionDropsRequestsSixAndFive) {
  struct Sel {
    uint8_t lo, hi, left, a;
  } sels[] = {{0x00, 0x60, 0x00, 0}, {0x00, 0x61, 0x01, 2}, {0x40, 0x7F, 0x1F, 18}, {0x00, 0x20, 0x00, 0}};
  std::vector<Case> cases;
  for (const Sel& s : sels) {
    Case c = make("F101 " + std::to_string(s.hi), 0x01F101, 0x01, [s] {
      handlers();
      g_ram[0x1A60] = s.lo;
      g_ram[0x1A61] = s.hi;
      set_regs(0x3456, 0x7777, 0x8888);
    }, [s] {
      EXPECT_EQ(g_ram[0x1A61], s.left);
      EXPECT_EQ(g_ram[0x0100], s.a);
      EXPECT_EQ(word(0x0102), s.a);
      EXPECT_EQ(g_cpu.y, 0x8888);
    });
    c.k.tier = 0x01E9EF;
    cases.push_back(c);
  }
  // As the dispatch table enters it, from a table jump of the field code.
  Case c = make("F101 dispatched", 0x01F101, 0x01, [] {
    handlers();
    g_ram[0x1A61] = 0x64;
  }, [] {
    EXPECT_EQ(g_ram[0x1A61], 0x04);
    EXPECT_EQ(g_ram[0x0100], 6);
  });
  c.k.call = Entry::Dispatch;
  cases.push_back(c);
  run_group(cases, 30);
}

// ---------------------------------------------------------------- stack guards

// S = $1FFB at the entry hands the whole routine over; $1FFA runs it, its
// calls, pushes, pulls and returns natively.
TEST(Unit01_F000Console, TheStackGuardsStandAtTheWindowsEdge) {
  const uint32_t entries[] = {0x01F101, 0x01F1F3, 0x01F212, 0x01F21F, 0x01F22F, 0x01F232,
                              0x01F298, 0x01F2CB, 0x01F326, 0x01F36A, 0x01F3B7};
  std::vector<Case> cases;
  for (uint32_t e : entries)
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      Case c = make("stack " + std::to_string(s), e, 0x7E, [] {
        handlers();
        field(20, 16);
        objects();
        request_lists();
        g_ram[0x0E91] = 2;
        g_ram[0x1A61] = 0x01;
        set_regs(0x0080, 0, 0x0403);
      }, nullptr);
      c.k.s = s;
      c.k.tier = s == 0x1FFD ? (long)e : e == 0x01F101 ? 0x01E9EF : -1;
      c.k.cuts_per_pc = 1;
      cases.push_back(c);
    }
  run_group(cases, 100);
}

}  // namespace

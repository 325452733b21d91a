// The slot object routines, the object sprite creation and OAM slot
// allocation, the slot search and the entry reset ($02:E8CD-$EB2B) on the
// console core, entered from a JSR caller in bank $02 ($EB00 from a caller
// that pushed A, X, Y and P and jumps to it): every scenario's native runs
// compared with interpreted ones at every boundary, with DB $02 and $7E, D
// with a zero and a non-zero low byte, the entry S on both sides of the stack
// guard and the guards particular to these routines on both sides.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/game/bank_02/unit_02_E800_scenarios.h"

namespace {

using namespace unit02_E800;

// The object set-up table entry a at $06:FBC1 + 4a.
void setup_entry(uint8_t a, uint16_t offset, uint16_t word) {
  const uint32_t at = 0x06FBC1 + 4u * a;
  set_rom(at, {(uint8_t)offset, (uint8_t)(offset >> 8), (uint8_t)word, (uint8_t)(word >> 8)});
}

// Slots 0-4: keys at D + $B2, objects 10-14 at D + $C1; the objects' fields.
void slots(uint16_t d) {
  const uint8_t keys[5] = {0x07, 0xFF, 0x07, 0x03, 0x07};
  for (int i = 0; i < 5; i++) {
    g_ram[(uint16_t)(d + 0xB2 + i)] = keys[i];
    g_ram[(uint16_t)(d + 0xC1 + i)] = (uint8_t)(10 + i);
  }
  fill(0xC2C0, 0x80, 0x31);
}

void slot_objects(std::vector<Scenario>& t) {
  struct Set {
    uint8_t a, x, y;
  } sets[] = {{0x21, 5, 3}, {0x00, 0x1F, 0xFF}, {0xFF, 0, 0}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Set& s : sets) {
      Scenario k = jsr_scenario("E8CD " + hex(s.a) + " " + hex(s.x), 0x02E8CD, kM1X1 | 0x41, db, [s] {
        setup_entry(s.a, 0x1234, 0xBEEF);
        fill(0xC3C0, 0x80, 0x12);
        set_regs((uint16_t)(0x9900 | s.a), s.x, s.y);
      });
      k.tier = -1;
      t.push_back(k);
    }
  struct Search {
    uint8_t key, y;
    uint16_t d;
    long tier;
  } searches[] = {
      {0x07, 0, 0x0000, -1}, {0x07, 4, 0x0000, -1}, {0xFF, 0, 0x0000, -1}, {0x03, 0, 0x0101, -1},
      {0x05, 0, 0x0101, -1}, {0x07, 0xFE, 0x0000, -1},
      // D + $B2 + 4 = $2000: the first key read hands over; $1FFF: the copy
      // it calls hands its slot object read over, the search goes on.
      {0x07, 0, 0x1F4A, 0x02E918}, {0x07, 0, 0x1F49, -2},
  };
  for (const Search& s : searches) {
    Scenario k = jsr_scenario("E905 " + hex(s.key) + " " + hex(s.y) + " " + hex(s.d), 0x02E905, kM1X1, 0x7E, [s] {
      slots(s.d);
      set_regs((uint16_t)(0x6600 | s.key), 0x33, s.y);
    }, s.d);
    k.tier = s.tier;
    t.push_back(k);
  }
  for (uint8_t x : {0, 2}) {
    Scenario k = jsr_scenario("E930 " + hex(x), 0x02E930, kM1X1, 0x7E, [x] {
      slots(0x0300);
      set_regs(0x1234, x, 2);
    }, 0x0300);
    k.tier = -1;
    t.push_back(k);
  }
  struct Claim {
    uint8_t mask;
    uint16_t d;
    long tier;
  } claims[] = {{0x00, 0x0000, -1}, {0x7F, 0x0000, -1}, {0xFF, 0x0101, -1}, {0xF5, 0x0101, -1},
                {0x3F, 0x1F36, -1},  {0x3F, 0x1F37, 0x02E976}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Claim& c : claims) {
      Scenario k = jsr_scenario("E969 " + hex(c.mask) + " " + hex(c.d), 0x02E969, kM1X1 | 0x41, db, [c] {
        masks();
        g_ram[(uint16_t)(c.d + 0xC9)] = c.mask;
        set_regs(0x5500, 0x12, 0x34);
      }, c.d);
      k.tier = c.tier;
      t.push_back(k);
    }
  for (uint8_t db : {0x02, 0x7E})
    for (uint8_t a : {3, 0xFF}) {
      Scenario k = jsr_scenario("E992 " + hex(a), 0x02E992, kM1X1, db, [a] {
        set_word(0x0AB7 + 10, a == 3 ? 0x9902 : 0x00FF);
        set_regs((uint16_t)(0x4400 | a), 0x21, 5);
      });
      k.tier = 0x02E9C9;
      t.push_back(k);
    }
}

void creations(std::vector<Scenario>& t, uint8_t db) {
  struct Case {
    const char* what;
    uint8_t y, p;
    int in_use;  // objects 0 to in_use - 1 in use
    int set_below;
  } cases[] = {
      {"record 2", 2, kM1X1, 3, 5},     {"record 0", 0, kM1X1, 3, 5},      {"record 1", 1, kM1X1 | 0x01, 0, 0},
      {"record 82", 0x82, kM1X1, 3, 9}, {"decimal", 7, kM1X1 | 0x08, 3, 5}, {"no slot", 7, kM1X1, 1, 0x80},
      {"no object", 7, kM1X1, 32, 5},
  };
  for (const Case& c : cases) {
      Scenario k = jsr_scenario(std::string("E9F7 ") + c.what, 0x02E9F7, c.p, db, [c] {
        masks();
        bitmap(c.set_below);
        for (int n = 0; n < 32; n++) g_ram[0xC240 + n] = n < c.in_use ? 0x80 : 0x00;
        fill(0x0A25, 0x40, 0x03);
        const uint16_t r = (uint16_t)(0x0A25 + (uint8_t)(4 * c.y));
        g_ram[r] = 5;
        g_ram[r + 1] = 3;
        g_ram[r + 2] = 0x12;
        g_ram[r + 3] = 10;
        fill(0x0C00, 0x220, 0x44);
        set_regs(0x5566, 0x12, c.y);
      }, 0x0300);
      k.tier = -1;
      k.cuts_per_pc = 1;
      t.push_back(k);
    }
  if (db != 0x7E) return;
  for (int in_use : {9, 32}) {
    Scenario k = jsr_scenario("EA60 " + hex(in_use), 0x02EA60, kM1X1, 0x7E, [in_use] {
      for (int n = 0; n < 32; n++) g_ram[0xC240 + n] = n < in_use ? 0xC0 : 0x40;
      fill(0xC2E0, 0x200, 0x55);
      set_regs(0x1280, 0x77, 0x34);
    });
    k.tier = -1;
    t.push_back(k);
  }
}

void allocations(std::vector<Scenario>& t) {
  struct Alloc {
    uint8_t count;
    int set_below;
  } allocs[] = {{1, 5}, {2, 5}, {3, 0x7C}, {1, 0x80}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Alloc& a : allocs) {
      Scenario k = jsr_scenario("EA7F " + hex(a.count) + " " + hex(a.set_below), 0x02EA7F, kM1X1, db, [a] {
        masks();
        bitmap(a.set_below);
        fill(0x0C00, 0x220, 0x11);
        set_regs(0x2200, 0x66, a.count);
      }, 0x0A00);
      k.tier = -1;
      k.cuts_per_pc = 2;
      t.push_back(k);
    }
}

void searches(std::vector<Scenario>& t) {
  struct Search {
    int set_below;
    uint8_t y;
  } searches[] = {{0, 3}, {5, 2}, {0x7D, 3}, {0x7F, 1}, {0, 0}, {0x85, 1}, {0x7E, 1}};
  for (const Search& s : searches) {
    Scenario k = jsr_scenario("EA9F " + hex(s.set_below) + " " + hex(s.y), 0x02EA9F, kM1X1, 0x7E, [s] {
      bitmap(s.set_below);
      set_regs(0x7788, 0x56, s.y);
    }, 0x1234);
    k.tier = -1;
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
}

void resets(std::vector<Scenario>& t) {
  for (uint8_t p : {kM1X1, kM1X0})
    for (uint8_t db : {0x02, 0x7E})
      for (uint8_t n : {5, 0x7F, 0x80}) {
        Scenario k = jsr_scenario("EACA " + hex(p) + " " + hex(n), 0x02EACA, p | 0x01, db, [n, p] {
          masks();
          fill(0x0C00, 0x240, 0x5A);
          const bool wide = p == kM1X0;
          set_regs((uint16_t)(0x7700 | n), wide ? 0x1234 : 0x12, wide ? 0x5678 : 0x34);
        });
        k.tier = -1;
        t.push_back(k);
      }
  // $EB00 after a caller's pushes of A, X, Y and P; X and Y on both sides
  // of the I/O window with DB $02.
  struct Close {
    uint16_t x, y;
    uint8_t db;
    long tier;
  } closes[] = {{0x0005, 0x0002, 0x7E, -1},     {0x0005, 0x0002, 0x02, -1},     {0x11FF, 0x0001, 0x02, -1},
                {0x1200, 0x0001, 0x02, 0x02EB05}, {0x0003, 0x34EF, 0x02, -1},     {0x0003, 0x34F0, 0x02, 0x02EB02}};
  for (const Close& c : closes) {
    Scenario k = jsr_scenario("EB00 " + hex(c.x) + " " + hex(c.y), 0x02EB00, kM1X0, c.db, [c] {
      masks();
      fill(0x0E00, 0x40, 0x21);
      set_regs(0x3344, c.x, c.y);
    });
    k.call = Entry::Dispatch;
    k.caller_pushes = {0x48, 0xDA, 0x5A, 0x08};  // PHA, PHX, PHY, PHP
    k.tier = c.tier;
    // Called without an owner, the return past the caller's bytes takes the
    // dispatch road to a target without a row, which leaves S as a balanced
    // return would: only the owner's runs are compared.
    k.direct = false;
    t.push_back(k);
  }
  for (uint8_t db : {0x02, 0x7E})
    for (uint8_t n : {0, 5, 0x7F, 0xFF}) {
      Scenario k = jsr_scenario("EB14 " + hex(n), 0x02EB14, kM1X1 | 0xC1, db, [n] {
        masks();
        fill(0x0E00, 0x40, 0x66);
        set_regs((uint16_t)(0x3300 | n), 0x21, 0x43);
      });
      k.tier = -1;
      t.push_back(k);
    }
}

// The entry S on both sides of the stack window's low end ($6004 and $6005
// are the bridge machine's, whose save RAM backs $00:6000).
void stack_guards(std::vector<Scenario>& t) {
  for (const Function& f : kFunctions)
    for (uint16_t entry_s : {0x1FFA, 0x1FFB}) t.push_back(stack_case(f, entry_s));
}

TEST(Unit02_E800Console, TheSlotObjectRoutinesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  slot_objects(t);
  check_all(GAME_LISTING_IMAGE, t, 600);
}

TEST(Unit02_E800Console, TheObjectCreationAgreesAtEveryBoundaryThroughDb02) {
  std::vector<Scenario> t;
  creations(t, 0x02);
  check_all(GAME_LISTING_IMAGE, t, 600);
}

TEST(Unit02_E800Console, TheObjectCreationAgreesAtEveryBoundaryThroughDb7E) {
  std::vector<Scenario> t;
  creations(t, 0x7E);
  check_all(GAME_LISTING_IMAGE, t, 600);
}

TEST(Unit02_E800Console, TheSlotAllocationAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  allocations(t);
  check_all(GAME_LISTING_IMAGE, t, 600);
}

TEST(Unit02_E800Console, TheSlotSearchAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  searches(t);
  check_all(GAME_LISTING_IMAGE, t, 600);
}

TEST(Unit02_E800Console, TheEntryResetAndTogglesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  resets(t);
  check_all(GAME_LISTING_IMAGE, t, 400);
}

TEST(Unit02_E800Console, TheStackGuardAgreesOnBothSides) {
  std::vector<Scenario> t;
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

}  // namespace

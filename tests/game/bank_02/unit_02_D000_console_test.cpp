// The per-cell routines of the cell picture builder (the mask byte fetch
// $02:D597, the tilemap attribute update $02:D62D, the tile clear $02:D6B3)
// on the console core, entered from a JSR caller in bank $02: values
// asserted on the machine the runs leave, and every scenario's native runs
// compared with interpreted ones at every boundary, with DB $02 and $7E, D
// $0A00 and $0A01, and the entry S on both sides of the stack guard.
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

// Status register values by register width: bit $20 (M) makes A 8 bits wide and bit $10 (X) the
// index registers, so the plain 0x30 in the tables below means both are 8-bit.
constexpr uint8_t kM1X0 = 0x20, kM0X0 = 0x00;
constexpr uint32_t kStub = 0x02F000;  // a JSR caller outside the listings

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// Low byte first, as the CPU reads a 16-bit pointer or index from memory.
void set_word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}

// A deque keeps its elements in place when it grows at the end, so the c_str() pointers held by
// earlier scenarios stay valid; a vector would move its strings on reallocation.
std::deque<std::string> g_names;  // scenario names outlive the tables
// DB and D are appended to the name here, so callers add only what else varies. The hand-over
// address, tier, is left to the tables that need it.
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, uint16_t d, std::function<void()> setup) {
  g_names.emplace_back(std::string(name) + " db " + hex(db) + " d " + hex(d));
  Scenario k{g_names.back().c_str(), target, false, p, setup};
  k.stub = kStub;
  k.db = db;
  k.d = d;
  return k;
}

// The mask bytes of one index in both planes.
void planes(uint16_t index, uint8_t a, uint8_t b) {
  // The second plane lies $30C bytes after the first, so one index selects a byte in each.
  set_rom(0x0A8000 + index, {a});
  set_rom(0x0A830C + index, {b});
}

// ---------------------------------------------------------------- values

TEST(Unit02_D000Console, TheMaskFetchLeavesTheThreeCellBytes) {
  for (uint8_t p : {kM0X0, kM1X0}) {
    Scenario k = one("D597 " + hex(p), 0x02D597, p, 0x02, 0x0A00, [] {
      planes(0x0040, 0xF0, 0x3C);
      set_word(0x0A6B, 0x0040);
      set_regs(0xBE00, 0x1111, 0x2222);
    });
    run_called(GAME_LISTING_IMAGE, k);
    EXPECT_EQ(g_ram[0x0A6D], 0xF0);
    // $30 is what the two planes share ($F0 & $3C) and $0C is what only the second has ($3C &
    // ~$F0). A comes back with the shared byte low and its old high byte $BE kept, in both widths
    // of A.
    EXPECT_EQ(g_ram[0x0A6E], 0x30);
    EXPECT_EQ(g_ram[0x0A6F], 0x0C);
    EXPECT_EQ(g_cpu.a, 0xBE30);
    EXPECT_EQ(g_cpu.x, 0x0040);
    EXPECT_EQ(g_cpu.p, p);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// With DB $02 the interpreter finishes both routines through the WRAM port.
TEST(Unit02_D000Console, ThePortRoutinesWriteTheirCellThroughTheInterpreter) {
  Scenario clear = one("D6B3", 0x02D6B3, kM1X0, 0x02, 0x0A00, [] {
    set_word(0x0A70, 0x4000);
    // Twice the size of a tile, so that a clear running past its 32 bytes would show at $4020.
    fill(0x4000, 0x40, 0x33);
  });
  run_called(GAME_LISTING_IMAGE, clear);
  for (uint32_t i = 0; i < 0x20; i++) EXPECT_EQ(g_ram[0x4000 + i], 0) << i;
  EXPECT_NE(g_ram[0x4020], 0) << "only 32 bytes";
  EXPECT_EQ(g_cpu.d, 0x0A00);
  EXPECT_EQ(g_cpu.s, 0x01F0);

  Scenario attr = one("D62D", 0x02D62D, kM0X0, 0x02, 0x0A00, [] {
    set_word(0x0A72, 0x5400);
    g_ram[0x0A80] = 1;
    g_ram[0x0A18] = 5;
    g_ram[0x0A83] = 1;
    g_ram[0x0A6E] = 0x80;
    g_ram[0x5401] = 0x01;
  });
  run_called(GAME_LISTING_IMAGE, attr);
  // The old high byte $01 gains $2C: the priority bit $20 and palette 3 in bits 2 to 4 of the
  // tilemap entry. The low tile number bit it held stays.
  EXPECT_EQ(g_ram[0x5401], 0x2D);
  // With one cell left in the row the pointer goes to the start of the next row: 64 bytes for a
  // row of 32 entries, less the 2 * (5 - 1) bytes already advanced, is 56.
  EXPECT_EQ(g_ram[0x0A72] | g_ram[0x0A73] << 8, 0x5400 + 56);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// The interpreted rest of the lookup moves the record's data bytes (the
// listing's stand-in records) and gives A, X and P back.
TEST(Unit02_D000Console, TheLookupLeavesTheRecordsDataBytes) {
  for (uint8_t p : {(uint8_t)0x20, (uint8_t)0x30}) {
    Scenario k = one("D784 " + hex(p), 0x02D784, p, 0x7E, 0x0A00, [] {
      g_ram[0x0A20] = 0x04;
      set_regs(0x1155, 0x0066, 0x2222);
    });
    run_called(GAME_LISTING_IMAGE, k);
    // The bytes land from $0A15 on: source bank $0B first, then at $0A18 width 3, height 3, the
    // cell count 9 as a word, and the last sub-picture 2.
    const std::vector<uint8_t> want = {0x0B, 0x00, 0x00, 0x03, 0x03, 0x09, 0x00, 0x02};
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0A15, g_ram + 0x0A1D), want);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x55);
    EXPECT_EQ(g_cpu.x, 0x0066);
    EXPECT_EQ(g_cpu.p, p);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
  Scenario copy = one("D734", 0x02D734, 0x30, 0x02, 0x0A00, [] {
    g_ram[0x0A83] = 2;
    for (uint8_t i = 0; i < 4; i++) g_ram[0x0A16 + i] = (uint8_t)(0xA1 + i);
    set_regs(0x0000, 0x0002, 0x0000);
  });
  run_called(GAME_LISTING_IMAGE, copy);
  // Placement records are four bytes each from $0A2D, so slot 2 has its own at $0A2D + 8 = $0A35.
  EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x0A35, g_ram + 0x0A39), (std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xA4}));
  EXPECT_EQ(g_cpu.x, 0x0002);
  EXPECT_EQ(g_cpu.p, 0x30);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}


// ---------------------------------------------------------------- differential

void mask_fetches(std::vector<Scenario>& t) {
  // tier is the address where the native run is expected to hand over to the interpreter, -1 if it
  // never does. The indexes probe the end of the work RAM mirror in bank $0B: $0A:8000 + $9FFF is
  // $0B:1FFF, still RAM, while $A000 reaches $0B:2000 and stops the first read. For the second
  // plane $9CF4 is the first index to reach $0B:2000, so it stops the second read.
  struct Case {
    uint16_t index;
    long tier;
  } cases[] = {{0x0000, -1}, {0x0305, -1}, {0x9FFF, 0x02D5A4}, {0xA000, 0x02D59E}, {0x9CF4, 0x02D5A4}};
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {0x0A00, 0x0A01})
      for (uint8_t p : {kM0X0, kM1X0})
        for (const Case& c : cases) {
          Scenario k = one("D597 " + hex(p) + " " + hex(c.index), 0x02D597, (uint8_t)(p | 0x01), db, d, [c, d] {
            // The larger indexes carry both addresses out of bank $0A's ROM into the low half of
            // bank $0B, where there are no mask bytes to place.
            if (c.index < 0x7000) planes(c.index, 0xA5, 0x3C);
            set_word((uint16_t)(d + 0x6B), c.index);
            set_regs(0x8000, 0x00FF, 0xFF00);
          });
          k.tier = c.tier;
          t.push_back(k);
        }
}

void attributes(std::vector<Scenario>& t) {
  struct Case {
    // With one cell left, widths 32, 33 and 34 make the row step 64 - 2 * (width - 1) equal to 2,
    // 0 and -2, on both sides of zero. The case with five cells left stays inside its row.
    uint8_t left, width, slot, bits;
  } cases[] = {{1, 1, 0, 0x80}, {1, 32, 3, 0x00}, {1, 33, 4, 0xFF}, {1, 34, 7, 0x40}, {1, 0, 1, 0x80}, {5, 5, 2, 0x01}};
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {0x0A00, 0x0A01})
      for (const Case& c : cases) {
        Scenario k = one("D62D " + hex(c.width) + " " + hex(c.slot), 0x02D62D, kM0X0, db, d, [c, d] {
          set_word((uint16_t)(d + 0x72), 0x5400);
          g_ram[(uint16_t)(d + 0x80)] = c.left;
          g_ram[(uint16_t)(d + 0x18)] = c.width;
          g_ram[(uint16_t)(d + 0x83)] = c.slot;
          g_ram[(uint16_t)(d + 0x6E)] = c.bits;
          g_ram[0x5401] = 0x41;
          g_ram[0x2180] = 0x12;
          set_regs(0x1234, 0x5678, 0x9ABC);
        });
        // $2180 is the WRAM data port when DB is $02, which the interpreter has to serve; with DB
        // $7E the same address is an ordinary RAM byte and the run stays native.
        k.tier = db == 0x02 ? 0x02D637 : -1;
        t.push_back(k);
      }
}

void clears(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {0x0A00, 0x0A01})
      for (uint16_t tile : {0x4000, 0x7FF0}) {
        Scenario k = one("D6B3 " + hex(tile), 0x02D6B3, kM1X0, db, d, [tile] {
          set_word(0x0A70, tile);
          fill(tile, 0x40, 0x5C);
          set_regs(0x7777, 0x1111, 0x2222);
        });
        // Expected for both data banks, unlike the attribute step, whose hand-over depends on DB.
        k.tier = 0x02D6BF;
        t.push_back(k);
      }
}

void lookups(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {0x0A00, 0x0A01})
      for (uint8_t p : {(uint8_t)0x20, (uint8_t)0x30})
        for (uint8_t kind : {0x01, 0x04, 0x7F}) {
          Scenario k = one("D784 " + hex(p) + " " + hex(kind), 0x02D784, p, db, d, [kind, d] {
            g_ram[(uint16_t)(d + 0x20)] = kind;
            set_regs(0x4321, 0x0055, 0x6666);
          });
          k.tier = 0x02D7B4;
          t.push_back(k);
        }
}

void copies(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {0x0A00, 0x0A01})
      for (uint16_t slot : {0x0000, 0x0002, 0x0140}) {
        Scenario k = one("D734 " + hex(slot), 0x02D734, 0x30, db, d, [slot, d] {
          set_word((uint16_t)(d + 0x83), slot);
          fill(0x0A16, 4, 0x71);
          set_regs(0x0000, 0x0007, 0x0000);
        });
        k.tier = 0x02D749;
        t.push_back(k);
      }
}


void placements(std::vector<Scenario>& t) {
  struct Case {
    uint8_t slot, group, width, height, a, b;
  } cases[] = {{1, 1, 5, 3, 1, 1}, {0, 1, 4, 2, 0, 1}, {2, 3, 1, 0x10, 1, 0}, {1, 0, 6, 3, 0, 0}, {0xF6, 1, 2, 2, 1, 1}};
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {0x0A00, 0x0A01})
      for (const Case& c : cases) {
        Scenario k = one("D6D0 " + hex(c.slot) + " " + hex(c.group), 0x02D6D0, kM0X0, db, d, [c, d] {
          g_ram[(uint16_t)(d + 0x83)] = c.slot;
          g_ram[(uint16_t)(d + 0x00)] = c.group;
          g_ram[(uint16_t)(d + 0x18)] = c.width;
          g_ram[(uint16_t)(d + 0x19)] = c.height;
          // These two per-slot arrays stay at fixed addresses while the other inputs move with D.
          // Slot $F6 puts the first one's byte at $0B00, in the next page, and the second one's at
          // $0AFD.
          g_ram[(uint16_t)(0x0A0A + c.slot)] = c.a;
          g_ram[(uint16_t)(0x0A07 + c.slot)] = c.b;
          fill(0xD72B, 0x200, 0x21);
          set_regs(0x1234, 0x0003, 0x0004);
        });
        // The same address as in copies: the placement goes on into the record copy and hands over
        // there.
        k.tier = 0x02D749;
        t.push_back(k);
      }
}


void stack_guards(std::vector<Scenario>& t) {
  struct Fn {
    uint32_t entry;
    uint8_t p;
  } fns[] = {{0x02D597, kM0X0}, {0x02D597, kM1X0}, {0x02D62D, kM0X0}, {0x02D6B3, kM1X0},
             {0x02D6D0, kM0X0}, {0x02D734, 0x30},  {0x02D784, 0x20},  {0x02D784, 0x30}};
  for (const Fn& f : fns)
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      // One setup serves all the entries, giving the mask index, tilemap pointer, cells left, tile
      // address and kind that the different routines read.
      Scenario k = one(hex(f.entry) + " " + hex(f.p) + " s " + hex(s), f.entry, f.p, 0x7E, 0x0A00, [] {
        set_word(0x0A6B, 0x0010);
        set_word(0x0A72, 0x5400);
        g_ram[0x0A80] = 2;
        set_word(0x0A70, 0x4000);
        g_ram[0x0A20] = 0x03;
      });
      k.s = s;
      // The usual hand-over of each routine under DB $7E; the mask fetch and the attribute step
      // have none. It applies at S $1FFC, whereas at $1FFD the guard must hand over at the entry
      // itself, before any native instruction.
      const long ends = f.entry == 0x02D6B3 ? 0x02D6BF : f.entry == 0x02D734 || f.entry == 0x02D6D0 ? 0x02D749 : f.entry == 0x02D784 ? 0x02D7B4 : -1;
      k.tier = s == 0x1FFD ? (long)f.entry : ends;
      t.push_back(k);
    }
}

// Two data banks, two direct pages, two widths of A and five indexes make 40 scenarios, all built
// before the first one runs.
TEST(Unit02_D000Console, TheMaskFetchAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  mask_fetches(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit02_D000Console, TheAttributeStepAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  attributes(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit02_D000Console, TheTileClearAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  clears(t);
  check_all(GAME_LISTING_IMAGE, t, 40);
}

TEST(Unit02_D000Console, TheLookupAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  lookups(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit02_D000Console, TheRecordCopyAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  copies(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit02_D000Console, ThePlacementAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  placements(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

// Eight pairs of entry and status at two stack values make 16 scenarios; an entry listed twice is
// checked in both of its register widths.
TEST(Unit02_D000Console, TheStackGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 60);
}

}  // namespace


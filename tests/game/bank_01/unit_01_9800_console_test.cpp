// The routines of $01:9800-$9FFF and the block-move entry $01:A00F on the
// console core (tests/game/harness.h over SnesInit), entered from a JSR
// caller in bank $01: the OAM shadow slots, the slot-base frame scripts, the
// offset-table placement and slot record, the figure in four orientations,
// the selector that hands over at $98BC and the tile-block list set-up that
// hands over at its block move. The game image's scripts and tables are
// written by the tests. Values are asserted on the machine both native runs
// leave; the differential tables compare native and interpreted runs at
// every boundary with DB $01 and $7E.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace {

using namespace unit01;

Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  return scenario(name, target, false, p, db, nullptr, std::move(setup));
}

void rom_bytes(uint32_t a24, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); i++) set_rom(a24 + (uint32_t)i, {bytes[i]});
}

void shadow() {
  for (uint32_t i = 0; i < 0x400; i++) g_ram[0x0C00 + i] = (uint8_t)(i * 5 + 1);
  for (uint32_t i = 0; i < 0x40; i++) g_ram[0x0E00 + i] = 0xAA;  // every X bit 8 clear
}

// ----------------------------------------------------------------

struct Slot {
  uint16_t a;
  uint32_t entry, high;
  uint8_t bit;
};

const Slot kSlots[] = {{0xAB00, 0x0C00, 0x0E00, 0x01}, {0x1206, 0x0C18, 0x0E01, 0x10},
                       {0x007F, 0x0DFC, 0x0E1F, 0x40}, {0x0090, 0x0E40, 0x0E24, 0x01}};

Scenario park(const Slot& s, uint8_t db) {
  return one("9EDD " + hex(s.a) + " db " + hex(db), 0x019EDD, kM1X0 | 0xC3, db, [s] {
    shadow();
    set_regs(s.a, 0x8765, 0x4321);
  });
}

Scenario show(const Slot& s, uint8_t db) {
  return one("9F27 " + hex(s.a) + " db " + hex(db), 0x019F27, kM0X0 | 0x41, db, [s] {
    shadow();
    g_ram[s.high] = 0xFF;
    set_regs(s.a, 0x8765, 0x4321);
  });
}

TEST(Unit01_9800Console, TheSlotIsParkedAndShown) {
  for (const Slot& s : kSlots) {
    SCOPED_TRACE(s.a);
    both(park(s, 0x7E), [s] {
      for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(g_ram[s.entry + i], 0x00);
      EXPECT_EQ(g_ram[s.high], 0xAA | s.bit);
      EXPECT_EQ(g_cpu.a, 0x0000);
      EXPECT_EQ(g_cpu.x, 0x8765);
      EXPECT_EQ(g_cpu.y, 0x4321);
      // P as at entry but N and Z, which come from the pulled X.
      EXPECT_EQ(g_cpu.p & 0x7D, (kM1X0 | 0xC3) & 0x7D);
      EXPECT_EQ(g_cpu.flag_n, 1);
      EXPECT_EQ(g_cpu.flag_z, 0);
    });
    both(show(s, 0x7E), [s] {
      EXPECT_EQ(g_ram[s.high], 0xFF ^ s.bit);
      EXPECT_EQ(g_cpu.a, 0x0200 | (0xFF ^ s.bit));
      EXPECT_EQ(g_cpu.x, 0x8765);
      EXPECT_EQ(g_cpu.y, 0x4321);
      EXPECT_EQ(g_cpu.p, kM0X0 | 0xC1);
    });
  }
}

Scenario fill(uint16_t slot, uint8_t dx, uint8_t db) {
  Scenario k = one("9829 " + hex(slot) + " " + hex(dx) + " db " + hex(db), 0x019829, kM1X0 | 0x80, db, [slot, dx] {
    shadow();
    set_word(0x0100 + 0x1E, slot);
    rom_bytes(0x00F542 + 0x0040, {0x20, 0x01, dx, 0x10});
    g_ram[0x199D] = 0x20;
    g_ram[0x199E] = 0x60;
    g_ram[0x194A] = 0x0C;
    g_ram[0x1A54] = 0x30;
    g_ram[0x0E01] = 0xFF;
    set_regs(0, 0x0040, 0);
  });
  k.d = 0x0100;
  return k;
}

TEST(Unit01_9800Console, TheSlotIsFilledFromARecord) {
  both(fill(0xEE06, 0xF0, 0x7E), [] {
    EXPECT_EQ(g_ram[0x0C18], 0x10);  // $F0 + $20 wraps
    EXPECT_EQ(g_ram[0x0C19], 0x70);
    EXPECT_EQ(g_ram[0x0C1A], 0x20);
    EXPECT_EQ(g_ram[0x0C1B], 0x3D);
    EXPECT_EQ(g_ram[0x0E01], 0xEF);  // bit $10 cleared
    EXPECT_EQ(g_cpu.x, 0x0044);
    EXPECT_EQ(g_cpu.y, 0x0C18);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x70);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x80);
  });
}

// ----------------------------------------------------------------

constexpr uint16_t kCursor = 0x0100;  // the frame at $00:F520

Scenario base_frame(const std::string& what, uint8_t base4, const std::vector<uint8_t>& bytes, uint8_t db) {
  return one("9E94 " + what + " db " + hex(db), 0x019E94, kM1X0 | 0x01, db, [base4, bytes] {
    shadow();
    set_word(0x194D, kCursor);
    rom_bytes(0x00F420 + kCursor, bytes);
    g_ram[0x1994] = base4;
    g_ram[0x199D] = 0x78;
    g_ram[0x199E] = 0x60;
    g_ram[0x1A54] = 0x30;
    g_ram[0x0E03] = 0xFF;
  });
}

TEST(Unit01_9800Console, TheSlotBaseFramesRaiseTheSpriteNumbers) {
  both(base_frame("13", 0x20, {0x05, 0x20, 0x01, 0xF8, 0x10, 0xFF}, 0x7E), [] {
    EXPECT_EQ(g_ram[0x0C34], 0x70);
    EXPECT_EQ(g_ram[0x0C35], 0x70);
    EXPECT_EQ(g_ram[0x0C36], 0x20);
    EXPECT_EQ(g_ram[0x0C37], 0x3D);
    EXPECT_EQ(g_ram[0x0E03], 0xFB);
    EXPECT_EQ(g_ram[0x194A], 0x0C);
    EXPECT_EQ(g_ram[0x1949], 13);
    EXPECT_EQ(word(0x194D), kCursor + 6);
    EXPECT_EQ(g_cpu.x, kCursor + 6);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x01);
  });
  // Base 63 and n = $C8 wrap to slot 7; the low bits of $1994 never count.
  both(base_frame("wrap", 0xFC, {0xC8, 0x21, 0x00, 0x00, 0x00, 0xFF}, 0x7E), [] {
    EXPECT_EQ(g_ram[0x0C1E], 0x21);
    EXPECT_EQ(g_ram[0x1949], 7);
  });
  both(base_frame("base 0", 0x03, {0x02, 0x22, 0x00, 0x00, 0x00, 0xFF}, 0x7E), [] { EXPECT_EQ(g_ram[0x0C0A], 0x22); });
  // A hide record: slot n + base parked, $1949 keeps n.
  both(base_frame("hide", 0x20, {0x80, 0x02, 0xFF}, 0x7E), [] {
    for (uint32_t i = 0x0C28; i < 0x0C2C; i++) EXPECT_EQ(g_ram[i], 0x00);
    EXPECT_EQ(g_ram[0x0E02], 0xAA | 0x10);
    EXPECT_EQ(g_ram[0x1949], 2);
    EXPECT_EQ(word(0x194D), kCursor + 3);
  });
  both(base_frame("end", 0x20, {0xFF}, 0x7E), [] {
    EXPECT_EQ(word(0x194D), kCursor + 1);
    EXPECT_EQ(g_ram[0x0C34], (uint8_t)(0x34 * 5 + 1));
  });
}

// ----------------------------------------------------------------

Scenario place(uint8_t gate, uint8_t pair, uint8_t db) {
  return one("9A7D " + hex(gate) + " " + hex(pair) + " db " + hex(db), 0x019A7D, kM1X0 | 0x01, db, [gate, pair] {
    shadow();
    g_ram[0x1940] = gate;
    g_ram[0x1939] = pair;
    g_ram[0x1943] = 0xF8;
    g_ram[0x1944] = 0x40;
    g_ram[0x1945] = 0xEE;
    g_ram[0x0E04] = 0xFF;
    set_regs(0x1200, 0x3333, 0x4444);
  });
}

TEST(Unit01_9800Console, ThePlacementFollowsTheOffsetTables) {
  both(place(4, 0, 0x7E), [] {
    EXPECT_EQ(g_cpu.a, 0x0004);
    EXPECT_EQ(g_cpu.flag_c, 0);
    EXPECT_EQ(g_cpu.x, 0x3333);
    EXPECT_EQ(g_cpu.y, 0x4444);
    EXPECT_EQ(g_ram[0x1945], 0xEE);
  });
  // Slot 1 ([$1940] = 8), pair 1 of the listing's table ($08, $00): the
  // entry at $0C00 + $44, its high byte $0E04 AND $FB.
  for (uint8_t pair : {0x01, 0x81})
    both(place(8, pair, 0x01), [] {  // DB $01: the tables are the listing's bytes
      EXPECT_EQ(g_ram[0x1945], 1);
      EXPECT_EQ(g_ram[0x1946], 0x00);  // $F8 + $08 wraps
      EXPECT_EQ(g_ram[0x1947], 0x40);
      EXPECT_EQ(g_ram[0x0C44], 0x00);
      EXPECT_EQ(g_ram[0x0C45], 0x40);
      EXPECT_EQ(g_ram[0x0E04], 0xFB);  // the listing's mask of slot 1
      EXPECT_EQ(g_cpu.a, 0x02FB);
      EXPECT_EQ(g_cpu.x, 0x0204);
      EXPECT_EQ(g_cpu.y, 0x0001);
    });
}

Scenario slot_record(uint8_t selector, uint8_t colour, uint8_t db) {
  return one("9C97 " + hex(selector) + " " + hex(colour) + " db " + hex(db), 0x019C97, kM1X0, db, [selector, colour] {
    g_ram[0x1939] = selector;
    g_ram[0x1935] = colour;
    set_regs(0x7700, 0x1111, 0x2222);
  });
}

TEST(Unit01_9800Console, TheSlotRecordAndItsCopy) {
  struct Case {
    uint8_t selector, colour, third, attribute;
  } cases[] = {{1, 0x00, 0x8D, 0x3F}, {3, 0x01, 0x83, 0x4F}, {0, 0x0D, 0x88, 0x0F}, {2, 0xFF, 0x88, 0x2F}};
  for (const Case& c : cases)
    both(slot_record(c.selector, c.colour, 0x7E), [c] {
      EXPECT_EQ(g_ram[0x1949], 0x04);
      EXPECT_EQ(g_ram[0x194A], c.attribute);
      EXPECT_EQ(g_ram[0x194B], c.third);
      EXPECT_EQ(g_ram[0x0505], 0x04);
      EXPECT_EQ(g_ram[0x0506], c.attribute);
      EXPECT_EQ(g_ram[0x0507], c.third);
      EXPECT_EQ(g_cpu.a, 0x7704);
      EXPECT_EQ(g_cpu.x, 0x1111);
    });
}

// ----------------------------------------------------------------

struct Figure {
  uint32_t entry;
  uint8_t tiles[4], attrs[4], tile, attr;
};

const Figure kFigures[] = {
    {0x0198C0, {0x70, 0x70, 0x71, 0x71}, {0x8C, 0xCC, 0x8C, 0xCC}, 0x78, 0x0C},
    {0x0198E2, {0x75, 0x74, 0x75, 0x74}, {0x4C, 0x4C, 0xCC, 0xCC}, 0x79, 0x4C},
    {0x019904, {0x71, 0x71, 0x70, 0x70}, {0x0C, 0x4C, 0x0C, 0x4C}, 0x78, 0x8C},
    {0x019926, {0x74, 0x75, 0x74, 0x75}, {0x0C, 0x0C, 0x8C, 0x8C}, 0x79, 0x0C},
};

Scenario figure(const Figure& f, uint8_t m, uint16_t y, uint8_t db) {
  return one("figure " + hex(f.entry) + " " + hex(m) + " db " + hex(db), f.entry, kM1X0 | 0x01, db, [m, y] {
    shadow();
    g_ram[0x1A54] = m;
    set_regs(0, 0x1234, y);
  });
}

TEST(Unit01_9800Console, TheFigureInItsFourOrientations) {
  for (const Figure& f : kFigures)
    for (uint8_t m : {0x00, 0x30}) {
      SCOPED_TRACE(testing::Message() << std::hex << f.entry << " " << (int)m);
      both(figure(f, m, 0x0050, 0x7E), [f, m] {
        for (uint32_t i = 0; i < 4; i++) {
          EXPECT_EQ(g_ram[0x0C52 + 4 * i], f.tiles[i]) << i;
          EXPECT_EQ(g_ram[0x0C53 + 4 * i], f.attrs[i] | m) << i;
          EXPECT_EQ(g_ram[0x0C50 + 4 * i], (uint8_t)((0x50 + 4 * i) * 5 + 1));  // positions untouched
        }
        for (uint32_t e : {24u, 25u, 26u, 27u, 28u, 29u, 30u, 31u, 52u, 53u}) {
          EXPECT_EQ(g_ram[0x0C02 + 4 * e], f.tile) << e;
          EXPECT_EQ(g_ram[0x0C03 + 4 * e], f.attr | m) << e;
        }
        EXPECT_EQ(g_ram[0x0C02 + 4 * 32], (uint8_t)((2 + 4 * 32) * 5 + 1));
        EXPECT_EQ(g_cpu.x, 0x0060);
        EXPECT_EQ(g_cpu.y, 0x0050);
        EXPECT_EQ(g_cpu.a, (uint16_t)((f.attr | m) << 8 | f.tile));
        EXPECT_EQ(g_cpu.flag_m, 1);
        EXPECT_EQ(g_cpu.flag_c, 1);
      });
    }
}

// A group whose last bytes lie past $FFFF writes them into bank DB + 1.
TEST(Unit01_9800Console, TheFigureGroupCrossesIntoTheNextBank) {
  both(figure(kFigures[0], 0x00, 0xF3F4, 0x7E), [] {
    EXPECT_EQ(g_ram[0xFFF6], 0x70);
    EXPECT_EQ(g_ram[0xFFFF], 0x8C);
    EXPECT_EQ(g_ram[0x10002], 0x71);
    EXPECT_EQ(g_ram[0x10003], 0xCC);
  });
}

// ----------------------------------------------------------------

Scenario lists(uint8_t number, std::vector<uint8_t> list, uint8_t db) {
  Scenario k = one("9FAF " + hex(number) + " " + std::to_string(list.size()) + " db " + hex(db), 0x019FAF, kM1X0, db,
                   [number, list] {
                     g_ram[0x1913] = number;
                     rom_bytes(0x0CD4E4 + 2 * (number >> 4), {0x20, 0x00});
                     rom_bytes(0x0CD520, list);
                     set_word(0x19D8, 0x1111);
                     set_word(0x19DA, 0x2222);
                     set_word(0x19DC, 0x3333);
                     for (uint32_t i = 0; i < 16; i++) g_ram[0x1CEC8 + i] = 0x55;
                     for (uint32_t i = 0; i < 0x100; i++) g_ram[0x1CDC8 + i] = 0xEE;
                   });
  k.d = 0x0345;
  return k;
}

TEST(Unit01_9800Console, TheTileBlockLists) {
  both(lists(0x0F, {}, 0x7E), [] {
    EXPECT_EQ(g_ram[0x19AB], 0xFF);
    EXPECT_EQ(word(0x19D8), 0x1111);
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(g_ram[0x1CEC8 + i], 0x00);
    EXPECT_EQ(g_cpu.d, 0x0345);
    EXPECT_EQ(g_cpu.flag_m, 0);
  });
  both(lists(0x3C, {0xFF}, 0x7E), [] {
    EXPECT_EQ(g_ram[0x19AB], 0x00);
    EXPECT_EQ(word(0x19D8), 0x0020);
    EXPECT_EQ(word(0x19DA), 0xFFFF);
    EXPECT_EQ(word(0x19DC), 0xFFFF);
    EXPECT_EQ(g_cpu.x, 0x0020);
    EXPECT_EQ(g_cpu.y, 0x0002);
    EXPECT_EQ(g_cpu.flag_c, 1);
  });
  // A list with blocks: the interpreter moves the first block (the move's
  // banks are the listing's stand-in) and finishes the routine.
  both(lists(0x3C, {0x05, 0x07, 0xFF}, 0x7E), [] {
    EXPECT_EQ(word(0x19DA), 0x0050);
    EXPECT_EQ(word(0x19DC), 0x0070);
    EXPECT_EQ(g_ram[0x1CDC8], 0xFF);  // the first block from $0C:D314
    EXPECT_EQ(g_ram[0x1CE48], 0xEE);
    for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(g_ram[0x1CEC8 + i], 0x00);
    EXPECT_EQ(g_cpu.d, 0x0345);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  });
}

// ---------------------------------------------------------------- differential

TEST(Unit01_9800Console, TheSlotsAndScriptsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    for (const Slot& s : kSlots) {
      Scenario k = park(s, db);
      k.tier = -1;
      t.push_back(k);
      k = show(s, db);
      k.tier = -1;
      t.push_back(k);
    }
    Scenario k = fill(0x0006, 0xF0, db);
    k.tier = -1;
    t.push_back(k);
    k = base_frame("13", 0x20, {0x05, 0x20, 0x01, 0xF8, 0x10, 0x80, 0x02, 0xFF}, db);
    k.tier = -1;
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 400);
}

TEST(Unit01_9800Console, ThePlacementRecordAndFigureAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    for (uint8_t gate : {4, 8, 31}) {
      Scenario k = place(gate, 1, db);
      k.tier = -1;
      t.push_back(k);
    }
    for (uint8_t selector : {1, 3, 0}) {
      Scenario k = slot_record(selector, 0x0D, db);
      k.tier = -1;
      t.push_back(k);
    }
    for (const Figure& f : kFigures) {
      Scenario k = figure(f, 0x30, 0x0050, db);
      k.tier = -1;
      t.push_back(k);
    }
    // A group store in $2000-$5FFF of an I/O bank hands over there.
    Scenario k = figure(kFigures[0], 0x00, 0x13F4, db);
    k.tier = db == 0x01 ? 0x019977 : -1;  // $0C0F + Y = $2003
    t.push_back(k);
    // The selector goes on in the interpreter at $98BC (through the stand-in
    // jump table to the figure of its orientation).
    k = one("98B3 db " + hex(db), 0x0198B3, kM1X0, db, [] { set_regs(0x0001, 0, 0); });
    k.tier = 0x0198BC;
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 400);
}

TEST(Unit01_9800Console, TheListSetUpAndTheBlockMoveAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = lists(0x0F, {}, db);
    k.tier = -1;
    t.push_back(k);
    k = lists(0x3C, {0xFF}, db);
    k.tier = -1;
    t.push_back(k);
    k = lists(0x3C, {0x05, 0x07, 0xFF}, db);
    k.tier = 0x01A00F;
    t.push_back(k);
    // The entry itself: the caller's stack holds what the code after the
    // move pulls (DB, a word, D) and a return address to $01:F100.
    k = one("A00F db " + hex(db), 0x01A00F, kM0X0, db, [] {
      set_regs(0x000F, 0x8000, 0x0400);
      set_word(0x01F2, 0x0000);
      set_word(0x01F4, 0xF0FF);
      set_word(0x19D8, 0x0020);
      rom_bytes(0x0CD520, {0xFF});
    });
    k.tier = 0x01A00F;
    k.end_pc = 0x01F100;
    k.end_s = 0x01F5;
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 150);
}

}  // namespace

// The figure handlers, the cell-ahead adoption, the marker, the location
// stack's set-ups, the empty routines and the data-as-code entry $C208 of
// $01:C073-$C588 on the console core (tests/game/harness.h over SnesInit),
// entered from a JSR caller in bank $01 with their callees. Values are
// asserted on the machine the runs leave; every scenario's native runs are
// compared with interpreted ones at every boundary, the guards on both sides
// among them.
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

constexpr uint8_t kFlagF5 = 0x20;  // game flag $F5: bit 5 of $0EA8 + $1E
// A flag number splits into byte number / 8 and bit number % 8: $F5 = 245 gives byte 30 ($1E) and
// bit 5, so the flag sits in the byte $0EC6.
constexpr uint32_t kFlagF5Byte = 0x0EA8 + 0x1E;

// The figure's groups: A in use ($0E04), B the other ($0E0C).
void groups() {
  // The words at $1995 and $1997 are offsets from $0C00: $0C00 + $0204 = $0E04 and $0C00 + $020C =
  // $0E0C. The start values $11 and $22 differ from each other and from the $00 (shown) and $55
  // (hidden) that the routines store, so a byte left alone can be told from a written one.
  g_ram[0x1994] = 0x40;
  set_word(0x1995, 0x0204);
  set_word(0x1997, 0x020C);
  g_ram[0x0E04] = 0x11;
  g_ram[0x0E0C] = 0x22;
}

// ---------------------------------------------------------------- figure handlers

TEST(Unit01_C000FigureConsole, TheRedrawsPassTheirSelectors) {
  // Pose, param and A are the inputs; selector and m_after are expected. Pose $81 doubled in a
  // byte gives selector $02. Param $A7 turns its high nibble into pose $0A, which doubles to $14.
  // The last two rows keep pose $33, which would double to $66, so their $10 and $1C do not come
  // from the pose. The C300 row is the one that comes back with M still 0.
  struct Case {
    const char* what;
    uint32_t entry;
    uint8_t p;
    uint8_t pose, param;
    uint16_t a;
    uint8_t selector;
    uint8_t m_after;
  } cases[] = {
      {"C450 pose $81", 0x01C450, kM1X0, 0x81, 0x00, 0x0000, 0x02, 1},
      {"C0DD param $A7", 0x01C0DD, kM0X0, 0x33, 0xA7, 0x0000, 0x14, 1},
      {"C300 with A $1234", 0x01C300, kM0X0, 0x33, 0x00, 0x1234, 0x10, 0},
      {"C11A with 16-bit A", 0x01C11A, kM0X0, 0x33, 0x00, 0x4321, 0x1C, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario k = one(c.what, c.entry, c.p, 0x7E, [c] {
      groups();
      g_ram[0x0E8B] = c.pose;
      g_ram[0x19EE] = c.param;
      // A non-zero start value, so that the clearing by C0DD checked below is visible.
      g_ram[0x1929] = 0x07;
      set_regs(c.a, 0x1357, 0x2468);
    });
    both(k, [c] {
      EXPECT_EQ(g_ram[0x198F], c.selector);
      EXPECT_EQ(g_ram[0x0C42], c.selector) << "drawn into group A";
      // A redraw shows the group in use and hides the other one: $11 becomes $00 and $22 becomes
      // $55.
      EXPECT_EQ(g_ram[0x0E04], 0x00);
      EXPECT_EQ(g_ram[0x0E0C], 0x55);
      EXPECT_EQ(g_cpu.flag_m, c.m_after);
      EXPECT_EQ(g_cpu.flag_x, 0);
      // X and Y must survive the call although the entries run with different widths of A.
      EXPECT_EQ(g_cpu.x, 0x1357);
      EXPECT_EQ(g_cpu.y, 0x2468);
      if (c.entry == 0x01C0DD) {
        EXPECT_EQ(g_ram[0x0E8B], 0x0A);
        EXPECT_EQ(g_ram[0x1929], 0x00);
        EXPECT_EQ(g_ram[0x1993], 0x10);
      }
      if (c.entry == 0x01C11A) { EXPECT_EQ(g_ram[0x1993], 0x10); }
    });
  }
}

TEST(Unit01_C000FigureConsole, HideAndShowGoThroughGameFlagF5) {
  // Both groups must end hidden, also the one not in use, and the flag must be set so that C316
  // has something to undo.
  Scenario hide = one("C307", 0x01C307, kM0X0, 0x7E, [] {
    groups();
    g_ram[0x19B4] = 0x00;
  });
  both(hide, [] {
    EXPECT_NE(g_ram[kFlagF5Byte] & kFlagF5, 0);
    EXPECT_EQ(g_ram[0x0E04], 0x55);
    EXPECT_EQ(g_ram[0x0E0C], 0x55);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.d, 0);
  });
  // As C307 left them; C316 clears the flag and bit 7 and draws again.
  for (uint8_t bits : {0x00, 0xFF}) {
    // The hidden state is written by hand instead of being taken over from the C307 run, so this
    // case does not depend on the order of the two. Bits $FF must become $7F, which shows that the
    // other seven bits stay; bits $00 must stay $00.
    Scenario show = one("C316 " + hex(bits), 0x01C316, kM0X0, 0x7E, [bits] {
      groups();
      g_ram[kFlagF5Byte] = kFlagF5;
      g_ram[0x0E04] = 0x55;
      g_ram[0x0E0C] = 0x55;
      g_ram[0x19B4] = bits;
    });
    both(show, [bits] {
      EXPECT_EQ(g_ram[kFlagF5Byte] & kFlagF5, 0);
      EXPECT_EQ(g_ram[0x19B4], bits & 0x7F);
      EXPECT_EQ(g_ram[0x0E04], 0x00);
      EXPECT_EQ(g_ram[0x0E0C], 0x55);
    });
  }
}

TEST(Unit01_C000FigureConsole, TheSpeedGroupAndOffRoutines) {
  // The speed follows bits 4 and 5 of the parameter plus one: $CF has 0 there and gives 1, $10 has
  // 1 and gives 2, $30 and $F0 both have 3 and give 4. $CF and $F0 also show that the bits around
  // the field do not count.
  for (auto [param, speed] : {std::pair{0xCF, 1}, {0x30, 4}, {0xF0, 4}, {0x10, 2}}) {
    // The init captures copy the value because a structured binding cannot be captured by its
    // plain name before C++20.
    Scenario k = one("C2DF " + hex(param), 0x01C2DF, kM0X0, 0x7E, [param = param] { g_ram[0x19EE] = (uint8_t)param; });
    both(k, [speed = speed] {
      EXPECT_EQ(g_ram[0x1928], speed);
      EXPECT_EQ(g_cpu.a & 0xFF, speed);
      EXPECT_EQ(g_cpu.flag_m, 1);
    });
  }
  // Starts with group A hidden and expects it shown. X comes back as the offset read from $1995,
  // which is what the store at $0C00 + X used.
  Scenario k = one("C2F1", 0x01C2F1, kM0X0, 0x7E, [] {
    groups();
    g_ram[0x0E04] = 0x55;
  });
  both(k, [] {
    EXPECT_EQ(g_ram[0x0E04], 0x00);
    EXPECT_EQ(g_cpu.x, 0x0204);
  });
  // Map 0 is the early way out: both groups keep $11 and $22 and A ends as the zero map number.
  // With any other map, here $21, both groups are hidden. P is entered with N, V, Z and C set and
  // must come back unchanged on both ways.
  for (uint8_t map : {0x00, 0x21}) {
    Scenario off = one("C2FC " + hex(map), 0x01C2FC, kM0X0 | 0xC3, 0x7E, [map] {
      groups();
      g_ram[0x0E91] = map;
    });
    both(off, [map] {
      EXPECT_EQ(g_ram[0x0E04], map ? 0x55 : 0x11);
      EXPECT_EQ(g_ram[0x0E0C], map ? 0x55 : 0x22);
      EXPECT_EQ(g_cpu.p, kM0X0 | 0xC3);
      if (!map) { EXPECT_EQ(g_cpu.a & 0xFF, 0); }
    });
  }
}

// ---------------------------------------------------------------- cell-ahead adoption

// The cell ahead of $0E89 = $0000 in direction 0 (a step of 0): map byte 5
// with attribute word `attr`.
void ahead(uint8_t bits, uint16_t attr) {
  // Everything the look-up reads is set for position 0, so the pair ahead, the row product and the
  // field index are all 0 and the cell is field(0).
  g_ram[0x19B4] = bits;
  set_word(0x0E89, 0x0000);
  g_ram[0x19D7] = 0;
  g_ram[0x1924] = 0x20;
  g_ram[0x1925] = 0x20;
  // The step word is written to work RAM and to ROM at the same offset, because the routine reads
  // it through the data bank: DB $7E sees the first, DB $01 the second.
  set_word(0x90D5, 0x0000);
  rom_word(0x0190D5, 0x0000);
  set_word(0x4216, 0x0000);
  g_ram[field(0)] = 0x05;
  // Attributes are words indexed by the map byte, so byte 5 uses the word 10 bytes into the table.
  set_word(0x1D174 + 2 * 5, attr);
  // Recognizable values for the group words, the result byte and the registers, so that a refusal
  // that must leave them alone can be checked against them.
  g_ram[0x1994] = 0x11;
  set_word(0x1995, 0x2222);
  set_word(0x1997, 0x3333);
  g_ram[0x0E8D] = 0x77;
  set_regs(0x0000, 0x5555, 0x6666);
}

struct Adoption {
  // Bits and attr are the inputs, the rest is expected. The low bits of both hold a class and bit
  // 3 of attr is the hold bit. Bits $0A with attr $0009 asks to go from class 2 to 9 & 7 = 1 with
  // hold set and is refused. With attr $0001 the change is made, and $0A becomes $09: the class is
  // replaced, the upper bits stay. Classes 1 and 2 select the same two groups in opposite order.
  uint8_t bits;
  uint16_t attr;
  bool adopted;
  uint8_t bits_after, slot;
  uint16_t hi, hi_other, x;
};
const Adoption kAdoptions[] = {
    {0x0A, 0x0009, false, 0x0A, 0x11, 0x2222, 0x3333, 0x0009},  // another class, hold bit set
    {0x0A, 0x0001, true, 0x09, 0x40, 0x0204, 0x020C, 0x020C},   // class 1
    {0x82, 0x000A, true, 0x82, 0xC0, 0x020C, 0x0204, 0x0204},   // the same class despite the hold bit
    {0x0B, 0x0000, true, 0x08, 0x11, 0x2222, 0x3333, 0x0000},   // class 0 keeps the group and X
};

TEST(Unit01_C000FigureConsole, TheCellAheadIsAdoptedOrRefused) {
  for (uint8_t db : {0x01, 0x7E})
    for (const Adoption& c : kAdoptions) {
      SCOPED_TRACE(testing::Message() << std::hex << int(c.bits) << " " << c.attr);
      Scenario k = one("C073", 0x01C073, kM1X0 | 0x83, db, [c] { ahead(c.bits, c.attr); });
      both(k, [c] {
        // The result byte starts as $77, so both answers are a real write: $00 for adopted, $FF
        // for refused. The attribute word, the map byte and the class are stored in either case;
        // the group words and $19B4 change only on adoption.
        EXPECT_EQ(g_ram[0x0E8D], c.adopted ? 0x00 : 0xFF);
        EXPECT_EQ(word(0x19CB), c.attr);
        EXPECT_EQ(g_ram[0x19D3], 0x05);
        EXPECT_EQ(g_ram[0x192B], c.attr & 7);
        EXPECT_EQ(g_ram[0x19B4], c.bits_after);
        EXPECT_EQ(g_ram[0x1994], c.slot);
        EXPECT_EQ(word(0x1995), c.hi);
        EXPECT_EQ(word(0x1997), c.hi_other);
        EXPECT_EQ(g_cpu.a & 0xFF, c.adopted ? (c.attr & 0xFF) : 0xFF);
        EXPECT_EQ(g_cpu.x, c.x);
        EXPECT_EQ(g_cpu.y, 0x0000) << "the pair ahead";
        EXPECT_EQ(g_cpu.p, kM1X0 | 0x83);
      });
    }
}

// ---------------------------------------------------------------- marker

constexpr uint32_t kRecordsRam = 0x1A72;
// Fills all 29 records of 26 bytes, with keys $40 to $5C at offset $19. The search key is a
// nibble, at most $0F, so no filler record can match by accident.
void records() {
  for (int i = 0; i < 29; i++) {
    const uint32_t r = kRecordsRam + 26u * (uint32_t)i;
    for (uint32_t b = 0; b < 26; b++) g_ram[r + b] = (uint8_t)(i + b);
    g_ram[r + 0x19] = (uint8_t)(0x40 + i);
  }
}
// Turns one filler record into a wanted one. It must run after records(), which would overwrite
// the key and the coordinates.
void record(int i, uint8_t key, uint16_t x, uint16_t y) {
  const uint32_t r = kRecordsRam + 26u * (uint32_t)i;
  g_ram[r + 0x19] = key;
  set_word(r + 0x13, x);
  set_word(r + 0x15, y);
}

TEST(Unit01_C000FigureConsole, TheMarkerTakesTheRecordOfTheKey) {
  // Carry tells whether a record was found; written tells whether its position was taken over,
  // which needs both coordinates to fit a byte. So x $0134 gives carry set with nothing written. X
  // is the offset of the record where the search stopped: 26 * 3 for the lower of records 3 and 9,
  // and 26 * 28 = 728, the last record, when none matches.
  struct Case {
    const char* what;
    std::vector<std::tuple<int, uint8_t, uint16_t, uint16_t>> recs;
    bool carry, written;
    uint16_t x;
  } cases[] = {
      {"no record", {}, false, false, 728},
      {"x high byte 1", {{4, 0x0C, 0x0134, 0x0056}}, true, false, 26 * 4},
      {"the lower of two", {{9, 0x0C, 0x0012, 0x0034}, {3, 0x0C, 0x0078, 0x009A}}, true, true, 26 * 3},
      {"key 16 up never matches", {{2, 0x1C, 0x0078, 0x009A}}, false, false, 728},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario k = one(std::string("C457 ") + c.what, 0x01C457, kM0X0, 0x7E, [&c] {
      records();
      for (auto [i, key, x, y] : c.recs) record(i, key, x, y);
      g_ram[0x19EE] = 0xAC;  // key $0C, direction 2
      set_word(0x192D, 0x3344);
      g_ram[0x192B] = 0x55;
    });
    both(k, [&c] {
      EXPECT_EQ(g_cpu.flag_c, c.carry);
      EXPECT_EQ(g_cpu.x, c.x);
      EXPECT_EQ(g_cpu.flag_m, 1);
      if (!c.carry) {
        EXPECT_EQ(g_ram[0x1A62], 0);
        EXPECT_EQ(g_ram[0x1A63], 28);
      }
      // The low bytes are packed with y on top: x $0078 and y $009A give $9A78. The old $3344 and
      // $55 must stay when nothing is written.
      EXPECT_EQ(word(0x192D), c.written ? 0x9A78 : 0x3344);
      EXPECT_EQ(g_ram[0x192B], c.written ? 2 : 0x55);
    });
  }
  // C488 takes the position from the word at $199D instead of searching, and the direction 2 from
  // the high nibble of $2F. Carry is set on entry, so the expected 0 shows that the routine clears
  // it. Both widths of A on entry must end with M = 1.
  for (uint8_t p : {kM0X0, kM1X0}) {
    Scenario k = one("C488 " + hex(p), 0x01C488, (uint8_t)(p | 0x01), 0x7E, [] {
      g_ram[0x19EE] = 0x2F;
      set_word(0x199D, 0x3456);
    });
    both(k, [] {
      EXPECT_EQ(word(0x192D), 0x3456);
      EXPECT_EQ(g_ram[0x192B], 2);
      EXPECT_EQ(g_cpu.x, 0x3456);
      EXPECT_EQ(g_cpu.flag_c, 0);
      EXPECT_EQ(g_cpu.flag_z, 0);
      EXPECT_EQ(g_cpu.flag_m, 1);
    });
  }
}

// The marker step table at $C581 in the data bank: ROM for DB $01, work RAM
// for DB $7E.
void steps_table(const std::vector<uint8_t>& t) {
  for (size_t i = 0; i < t.size(); i++) {
    // Each byte goes to both places, so the same table is found whichever data bank the scenario
    // uses.
    harness::set_rom(0x01C581 + (uint32_t)i, {t[i]});
    g_ram[0xC581 + i] = t[i];
  }
}

struct MarkerStep {
  // The s words are the expected sprite positions, y in the high byte and x in the low byte. s20
  // is the stepped position; s21 lies 8 to the right, s22 8 below, s23 both. The sums are 16-bit:
  // $30FC + 8 = $3104, so an x overflow carries into y, while $F810 + $0800 wraps to $0010.
  const char* what;
  uint8_t dir, x, y;
  uint16_t s20, s21, s22, s23;
};
const MarkerStep kMarkerSteps[] = {
    {"direction 2", 0x02, 0x10, 0x20, 0x2513, 0x251B, 0x2D13, 0x2D1B},
    {"x $FC", 0x00, 0xFC, 0x30, 0x30FC, 0x3104, 0x38FC, 0x3904},
    {"y $F8", 0x00, 0x10, 0xF8, 0xF810, 0xF818, 0x0010, 0x0018},
    {"direction $80 is 0", 0x80, 0x10, 0x20, 0x2010, 0x2018, 0x2810, 0x2818},
};

TEST(Unit01_C000FigureConsole, TheMarkerStepPlacesTheFourSprites) {
  for (uint8_t db : {0x01, 0x7E})
    for (const MarkerStep& c : kMarkerSteps) {
      SCOPED_TRACE(c.what);
      Scenario k = one(std::string("C542 ") + c.what, 0x01C542, kM1X0, db, [&c] {
        // One pair of x and y steps for each direction. Direction 2 uses the third pair, 3 and 5,
        // so x $10 and y $20 become $13 and $25, the word $2513.
        steps_table({0x00, 0x00, 0x08, 0x00, 0x03, 0x05, 0xF8, 0x00});
        g_ram[0x192B] = c.dir;
        g_ram[0x192D] = c.x;
        g_ram[0x192E] = c.y;
      });
      both(k, [&c] {
        // Sprite n has four bytes at $0C00 + 4 * n, so sprites 20 to 23 start at $0C50, $0C54,
        // $0C58 and $0C5C. Only the position word of each is checked.
        EXPECT_EQ(word(0x0C50), c.s20);
        EXPECT_EQ(word(0x0C54), c.s21);
        EXPECT_EQ(word(0x0C58), c.s22);
        EXPECT_EQ(word(0x0C5C), c.s23);
        EXPECT_EQ(word(0x192D), c.s20);
        // The table index is doubled in eight bits, so direction $80 gives 0 and reads the pair of
        // direction 0.
        EXPECT_EQ(g_cpu.x, (uint16_t)((2 * c.dir) & 0xFF));
        EXPECT_EQ(g_cpu.flag_m, 1);
      });
    }
}

// ---------------------------------------------------------------- location stack

void location_stack() {
  // Eight entries of three bytes, $0FE8 to $0FFF, with a different value in each byte, so that a
  // shift by a wrong distance shows.
  for (uint32_t i = 0; i < 24; i++) g_ram[0x0FE8 + i] = (uint8_t)(0xE0 + i);
}

TEST(Unit01_C000FigureConsole, TheLocationStackMovesRunInTheInterpreter) {
  // C40A makes room at the bottom and copies upwards in memory, so it starts from the top ends
  // $0FFC and $0FFF; C42D closes the gap and starts from the bottom ends $0FEB and $0FE8. With
  // overlapping ranges the other direction would overwrite bytes before they are read.
  struct Case {
    uint32_t entry, handover;
    uint8_t p;
    uint16_t x, y;
  } cases[] = {{0x01C40A, 0x01C417, kM0X0 | 0x41, 0x0FFC, 0x0FFF}, {0x01C42D, 0x01C44A, kM1X0 | 0x41, 0x0FEB, 0x0FE8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Scenario k = one(hex(c.entry), c.entry, c.p, 0x7E, [] {
      location_stack();
      set_regs(0x1111, 0x2222, 0x3333);
    });
    k.tier = c.handover;
    CpuState at{};
    // Stops the run at the hand-over address to look at the registers before the block is moved. A
    // holds the byte count minus one, as the block move instructions expect: $14 means 21 bytes,
    // seven of the eight entries.
    EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, c.handover, &at), c.handover);
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
    EXPECT_EQ(at.a, 0x0014);
    EXPECT_EQ(at.flag_m, 0);
    EXPECT_EQ(at.flag_x, 0);
    EXPECT_EQ(g_ram[(uint16_t)(at.s + 2)], c.p) << "the caller's P, then its DB";
    EXPECT_EQ(g_ram[(uint16_t)(at.s + 1)], 0x7E);
    both(k, [&c] {
      if (c.entry == 0x01C40A) {
        // After the push, entries 0 and 1 are equal, because the copy leaves the bottom entry in
        // place, and the old last entry is gone.
        for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(g_ram[0x0FE8 + i], 0xE0 + i) << "entry 0 still E0";
        for (uint32_t i = 3; i < 24; i++) EXPECT_EQ(g_ram[0x0FE8 + i], 0xE0 + i - 3) << i;
      } else {
        // The pop delivers the old bottom entry at $19F0 to $19F2 and moves the other seven down;
        // the top entry is not cleared and so appears twice.
        EXPECT_EQ(g_ram[0x19F0], 0xE0);
        EXPECT_EQ(g_ram[0x19F1], 0xE1);
        EXPECT_EQ(g_ram[0x19F2], 0xE2);
        for (uint32_t i = 0; i < 21; i++) EXPECT_EQ(g_ram[0x0FE8 + i], 0xE0 + i + 3) << i;
        for (uint32_t i = 21; i < 24; i++) EXPECT_EQ(g_ram[0x0FE8 + i], 0xE0 + i) << "E7 stays";
      }
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

// ---------------------------------------------------------------- empty routines and $C208

TEST(Unit01_C000FigureConsole, TheEmptyRoutinesChangeNothing) {
  for (uint32_t entry : {0x01C388u, 0x01C3A5u}) {
    // P is entered with every flag set except the two widths, so a changed flag would show as well
    // as a changed register.
    Scenario k = one(hex(entry), entry, kM0X0 | 0xCF, 0x7E, [] { set_regs(0x1234, 0x5678, 0x9ABC); });
    both(k, [] {
      EXPECT_EQ(g_cpu.p, kM0X0 | 0xCF);
      EXPECT_EQ(g_cpu.a, 0x1234);
      EXPECT_EQ(g_cpu.x, 0x5678);
      EXPECT_EQ(g_cpu.y, 0x9ABC);
    });
  }
}

TEST(Unit01_C000FigureConsole, TheDataAsCodeEntryClearsItsFlagsAndStores) {
  for (auto [x, at] : {std::pair{0xA000u, 0x00C4u}, {0x1000u, 0u}}) {
    Scenario k = one("C208 " + hex(x), 0x01C208, 0x4C, 0x7E, [x = x] { set_regs(0xBEEF, (uint16_t)x, 0x0001); });
    both(k, [x = x, at = at] {
      EXPECT_EQ(g_cpu.flag_i, 0);
      EXPECT_EQ(g_cpu.flag_d, 0);
      EXPECT_EQ(g_cpu.flag_v, 0);
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(g_cpu.a, 0xBEEF);
      EXPECT_EQ(g_cpu.x, x);
      EXPECT_EQ(g_cpu.y, 0xFFFF);
      if (at) { EXPECT_EQ(word(at), 0xBEEF) << "$21:00C4 is work RAM"; }
    });
  }
}

// ---------------------------------------------------------------- differential

void handlers(std::vector<Scenario>& t, uint8_t db) {
  {
    // The first instruction the interpreter runs: the stand-in of $8CB0,
    // reached by a call, through $94CD or by the tail jump of $C450.
    struct Run {
      uint32_t entry;
      uint8_t p;
      // The address at which the interpreter is expected to take over, or -1 when the run is to
      // stay native.
      long tier;
    } runs[] = {{0x01C0DD, kM0X0, 0x018CB0}, {0x01C11A, kM0X0, 0x018CB0}, {0x01C2DF, kM0X0, -1},
                {0x01C2F1, kM0X0, -1},       {0x01C300, kM0X0, 0x018CB0}, {0x01C307, kM0X0, 0x018CB0},
                {0x01C316, kM0X0, 0x018CB0}, {0x01C388, kM0X0, -1},       {0x01C3A5, kM0X0, -1},
                {0x01C488, kM0X0, -1},       {0x01C488, kM1X0, -1}};
    for (const Run& r : runs)
      for (uint8_t bits : {0x03, 0x81}) {
        // The setup runs later, from check_all, when this loop is over, so bits is captured by
        // value.
        Scenario k = one(hex(r.entry) + " " + hex(r.p) + " " + hex(bits), r.entry, (uint8_t)(r.p | 0x01), db, [bits] {
          groups();
          g_ram[0x19B4] = bits;
          g_ram[0x0E8B] = 0x45;
          g_ram[0x19EE] = 0x9B;
          g_ram[0x1929] = bits;
          set_word(0x199D, 0x1122);
          set_regs(0xA1B2, 0x0102, 0x0304);
        });
        k.tier = r.tier;
        t.push_back(k);
      }
  }
}

void adoptions(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E}) {
    for (uint8_t map : {0x00, 0x03}) {
      Scenario k = one("C2FC " + hex(map), 0x01C2FC, kM0X0, db, [map] {
        groups();
        g_ram[0x0E91] = map;
      });
      k.tier = map ? 0x0182D0 : -1;  // $82D0 runs in the interpreter
      t.push_back(k);
    }
    Scenario k = one("C450", 0x01C450, kM1X0, db, [] {
      groups();
      g_ram[0x0E8B] = 0x81;
    });
    k.tier = 0x018CB0;  // the tail jump enters the stand-in of $8CB0
    t.push_back(k);
    for (const Adoption& c : kAdoptions) {
      k = one("C073 " + hex(c.bits) + " " + hex(c.attr), 0x01C073, kM1X0, db, [c] { ahead(c.bits, c.attr); });
      // With DB $01 the address $4216 is the multiplier's register and the look-up is handed over;
      // with DB $7E it is memory, filled by ahead(), and the run stays native.
      k.tier = db == 0x01 ? 0x01F26D : -1;  // the look-up's multiplier
      t.push_back(k);
    }
  }
  // C2F1's store on both sides of the I/O window.
  for (auto [x, tier] : {std::pair{0x13FF, -1L}, {0x1400, 0x01C2F8L}, {0x53FF, 0x01C2F8L}, {0x5400, -1L}}) {
    // The store goes to $0C00 + X, so the four offsets give $1FFF, $2000, $5FFF and $6000: the
    // first and last addresses of the I/O window and their neighbours outside it.
    Scenario k = one("C2F1 " + hex(x), 0x01C2F1, kM0X0, 0x01, [x = x] { set_word(0x1995, (uint16_t)x); });
    k.tier = tier;
    t.push_back(k);
  }
}

void markers(std::vector<Scenario>& t, uint8_t db) {
  {
    // Keys $0C and $0D have a record, $0E has none and runs the search to its end. With high = 1
    // the record of $0C has a y and the record of $0D an x that does not fit a byte, so both range
    // checks are taken.
    for (uint8_t key : {0x0C, 0x0D, 0x0E})
      for (uint8_t high : {0x00, 0x01}) {
        Scenario k = one("C457 " + hex(key) + " " + hex(high), 0x01C457, kM0X0, db, [key, high] {
          records();
          record(7, 0x0C, 0x0012, (uint16_t)(high << 8 | 0x34));
          record(5, 0x0D, (uint16_t)(high << 8 | 0x12), 0x0034);
          g_ram[0x19EE] = (uint8_t)(0x10 | key);
        });
        k.tier = -1;
        k.cuts_per_pc = 2;  // the key search's first passes
        t.push_back(k);
      }
  }
}

void steps_and_stack(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E}) {
    for (const MarkerStep& c : kMarkerSteps) {
      // Capturing c by reference is correct here because it refers to an element of the static
      // table kMarkerSteps, which still exists when check_all runs the setup.
      Scenario k = one(std::string("C542 ") + c.what, 0x01C542, kM1X0 | 0x08, db, [&c] {
        steps_table({0x00, 0x00, 0x08, 0x00, 0x03, 0x05, 0xF8, 0x00});
        g_ram[0x192B] = c.dir;
        g_ram[0x192D] = c.x;
        g_ram[0x192E] = c.y;
      });
      k.tier = -1;
      t.push_back(k);
    }
    for (uint32_t entry : {0x01C40Au, 0x01C42Du}) {
      Scenario k = one(hex(entry), entry, entry == 0x01C40A ? kM0X0 : kM1X0, db, location_stack);
      k.tier = entry == 0x01C40A ? 0x01C417 : 0x01C44A;
      t.push_back(k);
    }
  }
}

// $C208 with the stack, the direct page, the store and the pointer on both
// sides of the I/O window and the bank ends.
void data_as_code(std::vector<Scenario>& t) {
  struct Case {
    const char* what;
    // Neighbouring values bracket each limit for two-byte accesses. X $9F3A stores at $20:FFFE and
    // stays native; X $9F3B starts at $20:FFFF, crosses the bank end and is handed over. X $BF3B
    // and $FF3B reach $1FFF and $5FFF in the same way. D $1FDF puts the word at D + $20 on $1FFF
    // and stops at $C221; D $1FDE passes there but has its pointer at $20A2 and stops at $C22A.
    // The pointer rows use DB $00, where $1FFF, $2000 and $FFFF are outside plain memory or cross
    // out of it.
    uint16_t s, d, x, pointer;
    uint8_t db;
    long tier;
  } cases[] = {
      {"plain", 0x01F0, 0x0000, 0x1000, 0x0100, 0x7E, -1},
      {"S $1F80", 0x1F80, 0x0000, 0x1000, 0x0100, 0x7E, 0x01C20A},
      {"S $1F59", 0x1F59, 0x0000, 0x1000, 0x0100, 0x7E, -1},
      {"S $1F5A", 0x1F5A, 0x0000, 0x1000, 0x0100, 0x7E, 0x01C20A},
      {"X $9F3A", 0x01F0, 0x0000, 0x9F3A, 0x0100, 0x7E, -1},
      {"X $9F3B", 0x01F0, 0x0000, 0x9F3B, 0x0100, 0x7E, 0x01C223},
      {"X $9F3C", 0x01F0, 0x0000, 0x9F3C, 0x0100, 0x7E, -1},
      {"X $BF3A", 0x01F0, 0x0000, 0xBF3A, 0x0100, 0x7E, -1},
      {"X $BF3B", 0x01F0, 0x0000, 0xBF3B, 0x0100, 0x7E, 0x01C223},
      {"X $FF3B", 0x01F0, 0x0000, 0xFF3B, 0x0100, 0x7E, 0x01C223},
      {"X $FF3C", 0x01F0, 0x0000, 0xFF3C, 0x0100, 0x7E, -1},
      {"D $1FDE", 0x01F0, 0x1FDE, 0x1000, 0x0100, 0x7E, 0x01C22A},
      {"D $1FDF", 0x01F0, 0x1FDF, 0x1000, 0x0100, 0x7E, 0x01C221},
      {"D $1F3A", 0x01F0, 0x1F3A, 0x1000, 0x0100, 0x7E, -1},
      {"D $1F3B", 0x01F0, 0x1F3B, 0x1000, 0x0100, 0x7E, 0x01C22A},
      {"pointer $1FFE", 0x01F0, 0x0000, 0x1000, 0x1FFE, 0x00, -1},
      {"pointer $1FFF", 0x01F0, 0x0000, 0x1000, 0x1FFF, 0x00, 0x01C22A},
      {"pointer $2000", 0x01F0, 0x0000, 0x1000, 0x2000, 0x00, 0x01C22A},
      {"pointer $FFFF", 0x01F0, 0x0000, 0x1000, 0xFFFF, 0x00, 0x01C22A},
      {"D $0001", 0x01F0, 0x0001, 0x1000, 0x0100, 0x7E, -1},
  };
  for (const Case& c : cases) {
    // The case is copied into the setup because the array is local and the setup runs after this
    // function has returned.
    Scenario k = one(std::string("C208 ") + c.what, 0x01C208, 0x4C, c.db, [c] {
      set_regs(0x8421, c.x, 0x0001);
      // The casts keep both direct page addresses within bank $00, where the direct page wraps.
      set_word((uint16_t)(c.d + 0xC4), c.pointer);
      set_word((uint16_t)(c.d + 0x20), 0x0000);
    });
    k.s = (uint16_t)(c.s + 2);  // the stub's JSR leaves the entry S
    k.d = c.d;
    k.tier = c.tier;
    t.push_back(k);
  }
}

TEST(Unit01_C000FigureConsole, TheHandlersAgreeAtEveryBoundaryWithDb01) {
  std::vector<Scenario> t;
  handlers(t, 0x01);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit01_C000FigureConsole, TheHandlersAgreeAtEveryBoundaryWithDb7E) {
  std::vector<Scenario> t;
  handlers(t, 0x7E);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit01_C000FigureConsole, TheAdoptionAndTheGroupRoutinesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  adoptions(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit01_C000FigureConsole, TheMarkerSearchAgreesAtEveryBoundaryWithDb01) {
  std::vector<Scenario> t;
  markers(t, 0x01);
  check_all(GAME_LISTING_IMAGE, t, 150);
}

TEST(Unit01_C000FigureConsole, TheMarkerSearchAgreesAtEveryBoundaryWithDb7E) {
  std::vector<Scenario> t;
  markers(t, 0x7E);
  check_all(GAME_LISTING_IMAGE, t, 150);
}

TEST(Unit01_C000FigureConsole, TheMarkerStepAndTheLocationStackAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  steps_and_stack(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit01_C000FigureConsole, TheDataAsCodeEntryAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  data_as_code(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

}  // namespace

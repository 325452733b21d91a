// The field sprite update of $01:A081-$A226 on the console core
// (tests/game/harness.h over SnesInit), entered from a JSR caller in bank
// $01: the gate $A081, the mode choice $A08B with its record loop and its
// copy of the map-object layout $01:E634-$E73B, and the object placement
// $A0D7 with its screen-edge tails. The object table at $07:EB44 is written
// by the tests; the slot table at $A63A, the high-table masks at $01:E73D
// and the sprite-area reset $01:E741 are the listing's stand-ins (the same
// slot table is written into $7E:A63A for runs with DB $7E). Values are
// asserted on the machine both native runs leave; the differential tables
// compare native and interpreted runs at every boundary with DB $01 and $7E.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace {

using namespace unit01;

constexpr uint8_t kDecimal = 0x08;

// Row n of the listing's slot table: OAM entries 16 + 4n on, high-table
// byte $0E04 + n; also in $7E:A63A for DB $7E.
uint16_t slot_entry(int n) { return (uint16_t)(0x0040 + 16 * n); }
uint16_t slot_high(int n) { return (uint16_t)(0x0204 + n); }

void slot_table_in_wram() {
  for (int n = 0; n < 22; n++) {
    set_word(0xA63A + 4 * n, slot_entry(n));
    set_word(0xA63C + 4 * n, slot_high(n));
  }
}

void shadow() {
  for (uint32_t i = 0; i < 0x200; i++) g_ram[0x0C00 + i] = (uint8_t)(i * 7 + 3);
  for (uint32_t i = 0; i < 0x20; i++) g_ram[0x0E00 + i] = (uint8_t)(0xA0 + i);
}

// ---------------------------------------------------------------- $A0D7

constexpr uint16_t kFrame = 0x1A62;  // the record loop's D
constexpr int kRow = 3;              // record 3: X = 78, [$04] = 12
constexpr uint16_t kRecord = 26 * kRow;

struct Record {
  uint8_t kind = 0x00, xoff = 0, yoff = 0, bits = 0x00, flag = 0x00;
  uint16_t x = 0x0040, y = 0x0040, dx = 0, dy = 0;
};

uint32_t field(uint8_t off) { return kFrame + kRecord + off; }

Scenario place(const std::string& what, const Record& r, uint8_t db, uint8_t p = kM1X0) {
  Scenario k = scenario("A0D7 " + what + " db " + hex(db), 0x01A0D7, false, p, db, nullptr, [r] {
    shadow();
    slot_table_in_wram();
    set_word(kFrame + 0x00, r.dx);
    set_word(kFrame + 0x02, r.dy);
    set_word(kFrame + 0x04, 4 * kRow);
    set_word(kFrame + 0x0A, 0x5555);
    set_word(kFrame + 0x0C, 0x5555);
    g_ram[field(0x10)] = r.kind;
    g_ram[field(0x19)] = r.xoff;
    g_ram[field(0x1A)] = r.yoff;
    g_ram[field(0x1E)] = r.bits;
    g_ram[0x19B4] = r.flag;
    set_word(field(0x23), r.x);
    set_word(field(0x25), r.y);
    set_regs(0x7700, kRecord, 0x1234);
  });
  k.d = kFrame;
  return k;
}

enum class Tail { Both, Hide, Left, Right, Wrapped };

// The four sprites of row kRow as the tail writes them (X byte, Y byte) and
// the high-table byte; tile and attribute bytes stay.
void expect_tail(Tail t, uint8_t x, uint8_t y) {
  const uint32_t e = 0x0C00 + slot_entry(kRow);
  const uint8_t x8 = (uint8_t)(x + 8), y8 = (uint8_t)(y + 8);
  struct Pos {
    uint8_t x, y;
  } want[4];
  const Pos hid = {0x80, 0xE0};
  uint8_t high = 0;
  switch (t) {
    case Tail::Both:
    case Tail::Wrapped:
      want[0] = {x, y}, want[1] = {x8, y}, want[2] = {x, y8}, want[3] = {x8, y8};
      high = t == Tail::Both ? 0x00 : 0x11;
      break;
    case Tail::Hide:
      want[0] = want[1] = want[2] = want[3] = hid;
      high = 0x55;
      break;
    case Tail::Left:
      want[0] = {x, y}, want[1] = hid, want[2] = {x, y8}, want[3] = hid;
      high = 0x44;
      break;
    case Tail::Right:
      want[0] = hid, want[1] = {x8, y}, want[2] = hid, want[3] = {x8, y8};
      high = 0x55;
      break;
  }
  for (uint32_t k = 0; k < 4; k++) {
    const uint32_t at = e + 4 * k;
    EXPECT_EQ(g_ram[at], want[k].x) << "sprite " << k;
    EXPECT_EQ(g_ram[at + 1], want[k].y) << "sprite " << k;
    EXPECT_EQ(g_ram[at + 2], (uint8_t)((at + 2 - 0x0C00) * 7 + 3)) << "tile " << k;
    EXPECT_EQ(g_ram[at + 3], (uint8_t)((at + 3 - 0x0C00) * 7 + 3)) << "attribute " << k;
  }
  EXPECT_EQ(g_ram[0x0C00 + slot_high(kRow)], high);
  EXPECT_EQ(g_cpu.x, slot_entry(kRow));
  EXPECT_EQ(g_cpu.y, slot_high(kRow));
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
}

TEST(Unit01_A000SpritesConsole, RecordsOfKindFFOr04AreLeftAlone) {
  for (uint8_t kind : {0xFF, 0x04}) {
    Record r;
    r.kind = kind;
    r.dx = 3;
    both(place("kind " + hex(kind), r, 0x7E), [] {
      EXPECT_EQ(word(field(0x23)), 0x0040);
      EXPECT_EQ(word(field(0x25)), 0x0040);
      EXPECT_EQ(word(kFrame + 0x0A), 0x5555);
      EXPECT_EQ(word(kFrame + 0x0C), 0x5555);
      EXPECT_EQ(g_ram[0x0C00 + slot_entry(kRow)], (uint8_t)(slot_entry(kRow) * 7 + 3));
      EXPECT_EQ(g_cpu.x, kRecord);
      EXPECT_EQ(g_cpu.y, 0x1234);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
}

TEST(Unit01_A000SpritesConsole, CoordinatesKeepTenBits) {
  Record r;
  r.x = 0x0005;
  r.dx = 0x0008;
  r.y = 0xFC05;  // bits above 9 go with a delta of 0
  both(place("coordinates", r, 0x7E), [] {
    EXPECT_EQ(word(field(0x23)), 0x03FD);
    EXPECT_EQ(word(field(0x25)), 0x0005);
    EXPECT_EQ(word(kFrame + 0x0A), 0x03FD);
    EXPECT_EQ(word(kFrame + 0x0C), 0x0005);
  });
}

TEST(Unit01_A000SpritesConsole, AnObjectOfTheOtherLayerIsHidden) {
  Record r;
  r.bits = 0x08;  // bit 3 differs from [$19B4]
  r.x = 0x0012;
  r.dx = 2;
  both(place("layer", r, 0x7E), [] {
    EXPECT_EQ(word(field(0x23)), 0x0010);  // still moved
    EXPECT_EQ(word(kFrame + 0x0A), 0x5555);
    EXPECT_EQ(word(kFrame + 0x0C), 0x5555);
    expect_tail(Tail::Hide, 0, 0);
  });
  r.flag = 0xFF;  // equal bits place it
  both(place("layer same", r, 0x7E), [] { expect_tail(Tail::Both, 0x10, 0x40); });
}

TEST(Unit01_A000SpritesConsole, DisplayOffsetsAreSigned) {
  struct Case {
    uint16_t x;
    uint8_t xoff;
    uint16_t screen;
    Tail tail;
  } cases[] = {
      {0x0050, 0xFF, 0x004F, Tail::Both},
      {0x0100, 0x80, 0x0080, Tail::Both},
      {0x0002, 0xFB, 0xFFFD, Tail::Both},  // an unmasked sum: both columns, high byte $00
      {0x03FF, 0x01, 0x0400, Tail::Both},
  };
  for (const Case& c : cases) {
    Record r;
    r.x = c.x;
    r.xoff = c.xoff;
    r.yoff = 0xF0;
    both(place("offset " + hex(c.x) + " " + hex(c.xoff), r, 0x7E), [c] {
      EXPECT_EQ(word(kFrame + 0x0A), c.screen);
      EXPECT_EQ(word(kFrame + 0x0C), 0x0030);
      expect_tail(c.tail, (uint8_t)c.screen, 0x30);
    });
  }
}

TEST(Unit01_A000SpritesConsole, TheScreenWindowChoosesTheTail) {
  struct Case {
    uint16_t x, y;
    uint8_t yoff;
    Tail tail;
  } cases[] = {
      {0x0040, 0x00E7, 0, Tail::Both},    {0x0040, 0x00E8, 0, Tail::Hide},    {0x0040, 0x03F7, 0, Tail::Hide},
      {0x0040, 0x03F8, 0, Tail::Both},    {0x0040, 0x0000, 0xFF, Tail::Both},  // screen Y $FFFF
      {0x00F7, 0x0040, 0, Tail::Both},    {0x00F8, 0x0040, 0, Tail::Left},    {0x00FF, 0x0040, 0, Tail::Left},
      {0x0100, 0x0040, 0, Tail::Hide},    {0x03EF, 0x0040, 0, Tail::Hide},    {0x03F0, 0x0040, 0, Tail::Right},
      {0x03F7, 0x0040, 0, Tail::Right},   {0x03F8, 0x0040, 0, Tail::Wrapped}, {0x03FF, 0x0040, 0, Tail::Wrapped},
      {0x0040, 0x03FC, 0, Tail::Both},  // y + 8 = $04
  };
  for (const Case& c : cases) {
    Record r;
    r.x = c.x;
    r.y = c.y;
    r.yoff = c.yoff;
    SCOPED_TRACE(testing::Message() << std::hex << c.x << " " << c.y);
    both(place("window " + hex(c.x) + " " + hex(c.y) + " " + hex(c.yoff), r, 0x7E), [c] {
      expect_tail(c.tail, (uint8_t)c.x, (uint8_t)(c.y + (c.yoff ? -1 : 0)));
    });
  }
}

TEST(Unit01_A000SpritesConsole, TheDecimalFlagMakesTheSumsDecimal) {
  Record r;
  r.x = 0x0015;
  r.dx = 0x0006;
  r.y = 0x0020;
  r.dy = 0x0001;
  both(place("decimal", r, 0x7E, kM1X0 | kDecimal), [] {
    EXPECT_EQ(word(field(0x23)), 0x0009);
    EXPECT_EQ(word(field(0x25)), 0x0019);
    // Both columns, x + 8 and y + 8 added in decimal.
    const uint32_t e = 0x0C00 + slot_entry(kRow);
    const uint8_t want[4][2] = {{0x09, 0x19}, {0x17, 0x19}, {0x09, 0x27}, {0x17, 0x27}};
    for (uint32_t k = 0; k < 4; k++) {
      EXPECT_EQ(g_ram[e + 4 * k], want[k][0]) << k;
      EXPECT_EQ(g_ram[e + 4 * k + 1], want[k][1]) << k;
    }
    EXPECT_EQ(g_ram[0x0C00 + slot_high(kRow)], 0x00);
    EXPECT_EQ(g_cpu.flag_d, 1);
  });
}

// ---------------------------------------------------------------- $A081 / $A08B

// The record loop's world: 22 records with X coordinate 32 + n, moved by
// [$1908] = 1; the word after the last record is a marker.
void records() {
  shadow();
  slot_table_in_wram();
  for (int n = 0; n < 23; n++) {
    const uint32_t r = kFrame + 26 * n;
    g_ram[r + 0x10] = 0x00;
    g_ram[r + 0x19] = 0x00;
    g_ram[r + 0x1A] = 0x00;
    g_ram[r + 0x1E] = 0x00;
    set_word(r + 0x23, (uint16_t)(0x20 + n));
    set_word(r + 0x25, 0x0040);
  }
  g_ram[0x19B4] = 0x00;
  set_word(0x1908, 0x0001);
  set_word(0x190A, 0x0000);
  set_word(kFrame + 0x04, 0xBEEF);
  set_word(kFrame + 0x08, 0xEEEE);
}

Scenario update(uint32_t entry, uint8_t gate, uint8_t mode, uint8_t db, uint8_t p = kM1X0) {
  Scenario k = scenario(hex(entry) + " gate " + hex(gate) + " mode " + hex(mode) + " db " + hex(db), entry, false, p,
                        db, nullptr, [gate, mode] {
                          records();
                          g_ram[0x19A5] = gate;
                          g_ram[0x0E91] = mode;
                          // The map-object layout finds nothing to do.
                          set_word(0x0E89, 0x0505);
                          set_word(0x1CAE, 0x0505);
                          g_ram[0x1CC0] = 0;
                          set_regs(0x3300, 0x4444, 0x5555);
                        });
  k.d = 0x0123;
  return k;
}

void expect_records_untouched() {
  for (int n = 0; n < 22; n++) EXPECT_EQ(word(kFrame + 26 * n + 0x23), 0x20 + n) << n;
  EXPECT_EQ(word(kFrame + 0x04), 0xBEEF);
  EXPECT_EQ(word(kFrame + 0x08), 0xEEEE);
}

TEST(Unit01_A000SpritesConsole, TheGateReturnsForOtherModes) {
  for (uint8_t gate : {0x80, 0xFF}) {
    both(update(0x01A081, gate, 2, 0x7E), [gate] {
      EXPECT_EQ(g_cpu.a, 0x3300 | gate);
      EXPECT_EQ(g_cpu.flag_n, 1);
      expect_records_untouched();
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
  }
  for (uint8_t gate : {0x02, 0x7F}) {
    both(update(0x01A081, gate, 2, 0x7E), [gate] {
      EXPECT_EQ(g_cpu.a, 0x3300 | gate);
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.flag_n, 0);
      expect_records_untouched();
    });
  }
}

void expect_loop_done() {
  for (int n = 0; n < 22; n++) EXPECT_EQ(word(kFrame + 26 * n + 0x23), 0x1F + n) << n;
  EXPECT_EQ(word(kFrame + 26 * 22 + 0x23), 0x20 + 22);  // no 23rd call
  EXPECT_EQ(word(0x1A66), 0x0058);
  EXPECT_EQ(word(0x1A68), 0x023C);
  EXPECT_EQ(g_ram[0x1A6A], 0x16);
  EXPECT_EQ(g_ram[0x1A6B], 0x00);
  EXPECT_EQ(g_cpu.x, 0x023C);
  EXPECT_EQ(g_cpu.d, 0x0123);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  // Record 21 in the slot of row 21, both columns at x = 32 + 21 - 1.
  EXPECT_EQ(g_ram[0x0C00 + slot_entry(21)], 0x34);
  EXPECT_EQ(g_ram[0x0C00 + slot_high(21)], 0x00);
}

TEST(Unit01_A000SpritesConsole, TheRecordLoopPlacesTwentyTwoRecords) {
  for (uint8_t mode : {0x02, 0xFF})
    for (uint32_t entry : {0x01A081u, 0x01A08Bu}) {
      SCOPED_TRACE(testing::Message() << std::hex << entry << " " << (int)mode);
      both(update(entry, 0, mode, 0x7E), expect_loop_done);
    }
  both(update(0x01A081, 1, 0x02, 0x01), expect_loop_done);
}

TEST(Unit01_A000SpritesConsole, TheRecordLoopAddsInDecimalWithTheDecimalFlag) {
  Scenario k = update(0x01A08B, 0, 0x02, 0x7E, kM1X0 | kDecimal);
  k.setup = [s = k.setup] {
    s();
    for (uint32_t i = 0x1A70; i < 0x1E00; i++) g_ram[i] = 0xFF;  // every record returns at once
  };
  both(k, [] {
    EXPECT_EQ(word(0x1A66), 0x0088);  // 22 x 4 counted in decimal
    EXPECT_EQ(g_ram[0x1A6A], 0x16);
    EXPECT_EQ(g_cpu.d, 0x0123);
  });
}

TEST(Unit01_A000SpritesConsole, ModesZeroAndOneLayOutTheMapObjects) {
  for (uint8_t mode : {0x00, 0x01})
    for (uint32_t entry : {0x01A081u, 0x01A08Bu})
      both(update(entry, 0, mode, 0x7E), [] {
        expect_records_untouched();
        EXPECT_EQ(g_cpu.d, 0x0123);
        EXPECT_EQ(g_cpu.db, 0x7E);
        EXPECT_EQ(g_cpu.s, 0x01F0);
      });
}

// ---------------------------------------------------------------- $E634 copy

struct Object {
  uint8_t y, x, flag, tile, attr;
};

struct Map {
  uint16_t cell = 0x1005, recorded = 0x1005, dx = 0, dy = 0, ox = 0x1234, oy = 0x5678;
  uint8_t request = 1;
  std::vector<Object> objects;
};

// Objects around the recorded cell (5, $10): the window's columns 0 to $0E,
// rows $0A to $16.
const std::vector<Object> kObjects = {
    {0x10, 0x00, 0, 0x21, 0x31},  // sprite 0: X 64 - 24, Y 6 * 16 - 9
    {0x09, 0x03, 0, 0x99, 0x99},  // above the first row
    {0x17, 0x03, 0, 0x99, 0x99},  // at the row limit
    {0x16, 0x0F, 0, 0x99, 0x99},  // at the column limit
    {0x0A, 0x0E, 5, 0x99, 0x99},  // flag 5 is clear
    {0x0A, 0x0E, 6, 0x22, 0x32},  // sprite 1: flag 6 set, X $108
    {0x0B, 0x01, 0, 0x23, 0x33},  // sprite 2
    {0x0C, 0x02, 0, 0x24, 0x34},  // sprite 3
    {0x0D, 0x03, 0, 0x25, 0x35},  // sprite 4: $0D10, high byte $0E11
};

Scenario layout(const std::string& what, const Map& m, uint8_t db, uint8_t mode = 0) {
  Scenario k = scenario("E634 " + what + " db " + hex(db), 0x01A08B, false, kM1X0, db, nullptr, [m, mode] {
    shadow();
    g_ram[0x0E91] = mode;
    set_word(0x0E89, m.cell);
    set_word(0x1CAE, m.recorded);
    set_word(0x1CB0, m.ox);
    set_word(0x1CB2, m.oy);
    g_ram[0x1CC0] = m.request;
    set_word(0x1908, m.dx);
    set_word(0x190A, m.dy);
    g_ram[0x0EA8] = 0x40;  // flag 6 set, flag 5 clear
    std::vector<uint8_t> table;
    for (const Object& o : m.objects) table.insert(table.end(), {o.y, o.x, o.flag, o.tile, o.attr});
    table.push_back(0x80);
    for (size_t i = 0; i < table.size(); i++) set_rom(0x07EB44 + (uint32_t)i, {table[i]});
    set_regs(0x3300, 0x4444, 0x5555);
  });
  k.d = 0x0123;
  return k;
}

void expect_sprite(int n, uint8_t x, uint8_t y, uint8_t tile, uint8_t attr) {
  const uint32_t at = 0x0D00 + 4 * (uint32_t)n;
  EXPECT_EQ(g_ram[at], x) << "sprite " << n;
  EXPECT_EQ(g_ram[at + 1], y) << "sprite " << n;
  EXPECT_EQ(g_ram[at + 2], tile) << "sprite " << n;
  EXPECT_EQ(g_ram[at + 3], attr) << "sprite " << n;
}

void expect_reset_from(int first) {
  for (uint32_t i = 0x0D00 + 4 * (uint32_t)first; i < 0x0E00; i++) ASSERT_EQ(g_ram[i], 0x01) << std::hex << i;
}

void expect_caller_state() {
  EXPECT_EQ(g_cpu.d, 0x0123);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
}

TEST(Unit01_A000SpritesConsole, AnUnchangedCellWithoutARequestWritesNothing) {
  Map m;
  m.request = 0;
  m.objects = kObjects;
  both(layout("idle", m, 0x7E), [] {
    for (uint32_t i = 0; i < 0x100; i++) ASSERT_EQ(g_ram[0x0D00 + i], (uint8_t)((0x100 + i) * 7 + 3)) << i;
    for (uint32_t i = 0x10; i < 0x20; i++) ASSERT_EQ(g_ram[0x0E00 + i], (uint8_t)(0xA0 + i)) << i;
    EXPECT_EQ(word(0x1CB0), 0x1234);
    EXPECT_EQ(word(0x1CB2), 0x5678);
    EXPECT_EQ(g_cpu.db, 0x7E);
    expect_caller_state();
  });
}

TEST(Unit01_A000SpritesConsole, ARequestLaysOutTheWindow) {
  Map m;
  m.objects = kObjects;
  for (uint8_t mode : {0, 1})
    both(layout("request " + std::to_string(mode), m, 0x7E, mode), [] {
      EXPECT_EQ(word(0x1CB0), 0xFFE8);
      EXPECT_EQ(word(0x1CB2), 0xFFF7);
      EXPECT_EQ(g_ram[0x1CC0], 0x00);
      EXPECT_EQ(word(0x1CAE), 0x1005);
      EXPECT_EQ(g_ram[0x1CB8], 0xFC);  // column origin 5 - 9
      EXPECT_EQ(g_ram[0x1CB4], 0x00);
      EXPECT_EQ(g_ram[0x1CB5], 0x0F);
      EXPECT_EQ(g_ram[0x1CB9], 0x0A);
      EXPECT_EQ(g_ram[0x1CB6], 0x0A);
      EXPECT_EQ(g_ram[0x1CB7], 0x17);
      expect_sprite(0, 0x28, 0x57, 0x21, 0x31);
      expect_sprite(1, 0x08, 0xF7, 0x22, 0x32);
      expect_sprite(2, 0x38, 0x07, 0x23, 0x33);
      expect_sprite(3, 0x48, 0x17, 0x24, 0x34);
      expect_sprite(4, 0x58, 0x27, 0x25, 0x35);
      expect_reset_from(5);
      // Positions 0, 2 and 3 masked (sprite 1 lies at X 256 and more), the
      // fifth sprite at position 0 of the next byte.
      EXPECT_EQ(g_ram[0x0E10], 0xFF & 0xFC & 0xCF & 0x3F);
      EXPECT_EQ(g_ram[0x0E11], 0xFC);
      for (uint32_t i = 0x0E12; i < 0x0E20; i++) EXPECT_EQ(g_ram[i], 0xFF);
      EXPECT_EQ(word(0x1CBC), 0x0001);
      EXPECT_EQ(word(0x1CBE), 0x0001);
      EXPECT_EQ(g_ram[0x0E0F], (uint8_t)(0xA0 + 0x0F));  // below the area
      EXPECT_EQ(g_cpu.db, 0x7E);
      expect_caller_state();
    });
}

TEST(Unit01_A000SpritesConsole, AnAlignedMoveRecordsTheNewCell) {
  Map m;
  m.cell = 0x1006;
  m.ox = 0xFFE8;
  m.oy = 0xFFF7;
  m.dx = 0xFFF0;
  m.request = 0;
  m.objects = {{0x10, 0x01, 0, 0x21, 0x31}};
  both(layout("aligned", m, 0x7E), [] {
    EXPECT_EQ(word(0x1CAE), 0x1006);
    EXPECT_EQ(word(0x1CB0), 0xFFE8);
    EXPECT_EQ(word(0x1CB2), 0xFFF7);
    EXPECT_EQ(g_ram[0x1CB8], 0xFD);
    expect_sprite(0, 0x28, 0x57, 0x21, 0x31);
    expect_caller_state();
  });
}

TEST(Unit01_A000SpritesConsole, AnUnalignedMoveKeepsTheOldWindow) {
  Map m;
  m.cell = 0x1006;
  m.ox = 0xFFE8;
  m.oy = 0xFFF7;
  m.dx = 0x0001;
  m.dy = 0xFFFF;
  m.request = 0;
  m.objects = {{0x10, 0x00, 0, 0x21, 0x31}};
  both(layout("unaligned", m, 0x7E), [] {
    EXPECT_EQ(word(0x1CAE), 0x1005);
    EXPECT_EQ(word(0x1CB0), 0xFFE7);
    EXPECT_EQ(word(0x1CB2), 0xFFF8);
    EXPECT_EQ(g_ram[0x1CB8], 0xFC);
    expect_sprite(0, 0x27, 0x58, 0x21, 0x31);
    expect_caller_state();
  });
}

TEST(Unit01_A000SpritesConsole, TheWindowRowsAndTheOriginColumn) {
  Map m;
  m.cell = m.recorded = 0x0D20;  // origins $17 and 7
  m.objects = {{0x07, 0x17, 0, 0x21, 0x31},  // origin column: X $1E8
               {0x14, 0x18, 0, 0x99, 0x99},  // row 20 is the limit
               {0x13, 0x27, 0, 0x22, 0x32}};
  both(layout("rows", m, 0x7E), [] {
    EXPECT_EQ(g_ram[0x1CB6], 0x07);
    EXPECT_EQ(g_ram[0x1CB7], 0x14);
    EXPECT_EQ(g_ram[0x1CB4], 0x17);
    EXPECT_EQ(g_ram[0x1CB5], 0x2A);
    expect_sprite(0, 0xE8, 0xF7, 0x21, 0x31);
    expect_sprite(1, 0xE8, 0xB7, 0x22, 0x32);  // X 16 * 16 - 24
    expect_reset_from(2);
    EXPECT_EQ(g_ram[0x0E10], 0xFF & 0xF3);  // position 0 untouched, position 1 masked
    EXPECT_EQ(word(0x1CBE), 0x0002);
  });
}

TEST(Unit01_A000SpritesConsole, AnEndRowFirstLeavesTheResetArea) {
  Map m;
  both(layout("empty", m, 0x01), [] {
    expect_reset_from(0);
    for (uint32_t i = 0x0E10; i < 0x0E20; i++) EXPECT_EQ(g_ram[i], 0xFF);
    EXPECT_EQ(g_ram[0x1CC0], 0x00);
    EXPECT_EQ(g_cpu.db, 0x01);
    expect_caller_state();
  });
}

// ---------------------------------------------------------------- differential

TEST(Unit01_A000SpritesConsole, ThePlacementAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    const struct {
      uint16_t x, y;
      uint8_t bits, kind, p;
    } cases[] = {{0x0040, 0x0040, 0, 0, kM1X0},          {0x00F8, 0x0040, 0, 0, kM1X0},
                 {0x03F0, 0x0040, 0, 0, kM1X0},          {0x03F8, 0x0040, 0, 0, kM1X0},
                 {0x0100, 0x0040, 0, 0, kM1X0},          {0x0040, 0x0040, 8, 0, kM1X0},
                 {0x0040, 0x0040, 0, 0xFF, kM1X0},       {0x0015, 0x0020, 0, 0, kM1X0 | kDecimal}};
    for (const auto& c : cases) {
      Record r;
      r.x = c.x;
      r.y = c.y;
      r.bits = c.bits;
      r.kind = c.kind;
      r.dx = 1;
      r.yoff = 0x80;
      r.y = (uint16_t)(c.y + 0x80);
      Scenario k = place("diff " + hex(c.x) + " " + hex(c.bits) + " " + hex(c.kind) + " " + hex(c.p), r, db, c.p);
      k.tier = -1;
      t.push_back(k);
    }
  }
  check_all(GAME_LISTING_IMAGE, t, 400);
}

TEST(Unit01_A000SpritesConsole, TheUpdateAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    for (uint8_t gate : {0x80, 0x02}) {
      Scenario k = update(0x01A081, gate, 2, db);
      k.tier = -1;
      t.push_back(k);
    }
    Scenario k = update(0x01A081, 0, 2, db);
    k.tier = -1;
    k.cuts_per_pc = 3;
    t.push_back(k);
    // Decimal sums make row offsets that read past the slot table, into
    // $A692's code: with DB $01 a high-table offset reaches $2000 and the
    // store at $A1A4 hands over; with DB $7E none does.
    k = update(0x01A08B, 0, 0xFF, db, kM1X0 | kDecimal);
    k.tier = db == 0x01 ? 0x01A1A4 : -1;
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 1000);
}

TEST(Unit01_A000SpritesConsole, TheMapObjectLayoutAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    Map m;
    m.objects = kObjects;
    // The sprite-area reset is the interpreter's until its unit lands.
    const long tier = harness::program_has(0x01E741, 2) ? -1 : 0x01E741;
    Scenario k = layout("diff request", m, db);
    k.tier = tier;
    k.cuts_per_pc = 2;
    t.push_back(k);
    m.request = 0;
    k = layout("diff idle", m, db, 1);
    k.tier = -1;
    t.push_back(k);
    m.cell = 0x1006;
    m.ox = 0xFFE8;
    m.oy = 0xFFF7;
    m.dx = 0xFFF0;
    k = layout("diff aligned", m, db);
    k.tier = tier;
    k.cuts_per_pc = 2;
    t.push_back(k);
    m.dx = 0x0001;
    k = layout("diff unaligned", m, db, 1);
    k.tier = tier;
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 1000);
}

}  // namespace

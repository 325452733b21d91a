// The per-cell routines of the cell picture builder on the execution core's
// fake machine: the mask byte fetch ($02:D597), the tilemap attribute update
// ($02:D62D) and the tile clear ($02:D6B3). The mask planes are written into
// the fake cartridge at $0A:8000 and $0A:830C.
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM0X0 = 0x00, kM1X0 = 0x20;

uint16_t g_s_at_hand_over;  // S as the interpreter gets it

void enter(uint8_t p, uint8_t db) {
  reset_machine();
  g_s_at_hand_over = 0;
  g_fake->on_tier_down = [](CpuState* c) { g_s_at_hand_over = c->s; };
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  g_cpu.d = 0x0A00;
  rh_unpack_p(&g_cpu, p);
}

std::vector<uint32_t> tier_sites() {
  std::vector<uint32_t> t;
  for (auto& c : calls_of("tier_down")) t.push_back(c.target);
  return t;
}

// ---------------------------------------------------------------- $D597

void planes(uint16_t index, uint8_t a, uint8_t b) {
  rom(0x0A8000 + index) = a;
  rom(0x0A830C + index) = b;
  set_ram_word(0x0A6B, index);
}

TEST(Unit02_D000Routines, TheMaskFetchSplitsThePlanesIntoTheThreeCellBytes) {
  struct Case {
    uint8_t a, b;
    uint8_t d6e, d6f;
  } cases[] = {{0xFF, 0x5A, 0x5A, 0x00}, {0xFF, 0x00, 0x00, 0x00}, {0x00, 0xC3, 0x00, 0xC3},
               {0xF0, 0x3C, 0x30, 0x0C}, {0x00, 0x00, 0x00, 0x00}};
  for (RecompFn fn : {bank_02_D597_M0X0, bank_02_D597_M1X0})
    for (const Case& k : cases) {
      const bool m16 = fn == bank_02_D597_M0X0;
      SCOPED_TRACE(testing::Message() << m16 << " " << (int)k.a << " " << (int)k.b);
      enter(m16 ? kM0X0 : kM1X0, 0x02);
      planes(0x0123, k.a, k.b);
      g_cpu.a = 0xBE00;
      g_cpu.y = 0x4321;
      EXPECT_EQ(call_jsr(fn), 0);
      EXPECT_TRUE(tier_sites().empty());
      EXPECT_EQ(g_ram[0x0A6D], k.a);
      EXPECT_EQ(g_ram[0x0A6E], k.d6e);
      EXPECT_EQ(g_ram[0x0A6F], k.d6f);
      EXPECT_EQ(g_cpu.x, 0x0123);
      EXPECT_EQ(g_cpu.y, 0x4321);
      EXPECT_EQ(g_cpu.a, 0xBE00 | k.d6e) << "the high byte of A survives";
      EXPECT_EQ(g_cpu.s, 0x01F0);
      EXPECT_EQ(g_cpu.flag_m, m16 ? 0 : 1) << "the caller's widths come back";
      EXPECT_EQ(g_cpu.flag_x, 0);
    }
}

// Plane A's index reaches bank $0B's I/O window from $A000 on, plane B's
// from $9CF4 on; the fetch hands over before the read that would touch it.
TEST(Unit02_D000Routines, TheMaskFetchHandsOverBeforeAnIoReadInBank0B) {
  struct Case {
    uint16_t index;
    uint32_t site;
  } cases[] = {{0x9CF3, 0},        {0x9CF4, 0x02D5A4}, {0x9FFF, 0x02D5A4}, {0xA000, 0x02D59E},
               {0xDFFF, 0x02D59E}, {0xE000, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    enter(kM1X0, 0x02);
    set_ram_word(0x0A6B, k.index);
    call_jsr(bank_02_D597_M1X0);
    EXPECT_EQ(tier_sites(), k.site ? std::vector<uint32_t>{k.site} : std::vector<uint32_t>{});
  }
  // Plane A's byte of index $9FFF is $0B:1FFF, low work RAM: it is stored
  // before plane B's read hands over.
  enter(kM1X0, 0x02);
  set_ram_word(0x0A6B, 0x9FFF);
  g_ram[0x1FFF] = 0x11;
  call_jsr(bank_02_D597_M1X0);
  EXPECT_EQ(g_ram[0x0A6D], 0x11);
  EXPECT_EQ(g_cpu.x, 0x9FFF);
}

// ---------------------------------------------------------------- $D62D

// One call with DB = $7E, where $2180-$2183 are plain work RAM: the
// entry at DP $72 and the cells left in DP $80.
struct Cell {
  uint16_t entry = 0x5400;
  uint8_t left = 3, width = 5, slot = 1, bits = 0x80, high = 0x00;
};

void attribute(const Cell& c) {
  enter(kM0X0, 0x7E);
  set_ram_word(0x0A72, c.entry);
  g_ram[0x0A80] = c.left;
  g_ram[0x0A18] = c.width;
  g_ram[0x0A83] = c.slot;
  g_ram[0x0A6E] = c.bits;
  g_ram[0x2180] = c.high;
  g_cpu.a = 0x1234;
  EXPECT_EQ(call_jsr(bank_02_D62D_M0X0), 0);
  EXPECT_TRUE(tier_sites().empty());
}

TEST(Unit02_D000Routines, TheAttributeStepAdvancesByARowAtTheRowEnd) {
  struct Case {
    uint8_t width;
    uint16_t advance;
  } cases[] = {{1, 64}, {32, 2}, {33, 0}, {34, 254}, {0, 66}, {5, 56}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.width);
    Cell c;
    c.left = 1;
    c.width = k.width;
    attribute(c);
    EXPECT_EQ(ram_word(0x0A72), 0x5400 + k.advance);
    EXPECT_EQ(g_ram[0x0A80], k.width) << "the row count is reloaded";
    EXPECT_EQ(g_cpu.a, 0x5400 + k.advance);
    EXPECT_EQ(g_cpu.y, 0x5401);
    EXPECT_EQ(g_cpu.flag_m, 0);
  }
  Cell inside;
  attribute(inside);
  EXPECT_EQ(ram_word(0x0A72), 0x5402);
  EXPECT_EQ(g_ram[0x0A80], 2);
}

// The high byte gets (2 x slot + palette bit) x 4 and the priority bit,
// ORed into what it held; slot 4 or more spills into bits 5-7.
TEST(Unit02_D000Routines, TheAttributeStepOrsPaletteAndPriorityIntoTheHighByte) {
  struct Case {
    uint8_t slot, bits, high;
    uint8_t want, bits_after;
  } cases[] = {{1, 0x80, 0x00, 0x2C, 0x00}, {1, 0x40, 0x00, 0x28, 0x80}, {0, 0x00, 0x03, 0x23, 0x00},
               {3, 0xFF, 0x00, 0x3C, 0xFE}, {4, 0x00, 0x00, 0x20, 0x00}, {5, 0x80, 0x01, 0x2D, 0x00},
               {0x1F, 0x80, 0x00, 0xFC, 0x00}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.slot << " " << (int)k.bits);
    Cell c;
    c.slot = k.slot;
    c.bits = k.bits;
    c.high = k.high;
    attribute(c);
    EXPECT_EQ(g_ram[0x2180], k.want);
    EXPECT_EQ(g_ram[0x2183], 0x7E);
    EXPECT_EQ(ram_word(0x2181), 0x5401);
    EXPECT_EQ(g_ram[0x0A6E], k.bits_after);
  }
}

TEST(Unit02_D000Routines, TheAttributeStepHandsOverAtThePortInAnIoBank) {
  for (uint8_t db : {0x02, 0x00, 0x3F, 0x80}) {
    SCOPED_TRACE((int)db);
    enter(kM0X0, db);
    set_ram_word(0x0A72, 0x5400);
    call_jsr(bank_02_D62D_M0X0);
    EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D637});
    EXPECT_EQ(g_cpu.a & 0xFF, 0x7E);
    EXPECT_EQ(g_cpu.y, 0x5401);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_s_at_hand_over, 0x01EE - 1) << "the pushed P stays for the interpreter";
  }
}

// ---------------------------------------------------------------- $D6B3

TEST(Unit02_D000Routines, TheTileClearAlwaysHandsOverAtThePortWithTheDirectPageMoved) {
  enter(kM1X0 | 0x01, 0x02);
  g_cpu.a = 0x3355;
  call_jsr(bank_02_D6B3_M1X0);
  EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D6BF});
  EXPECT_EQ(g_cpu.d, 0x2100);
  EXPECT_EQ(g_cpu.a, 0x3300);
  EXPECT_EQ(g_s_at_hand_over, 0x01EE - 3) << "P and D stay pushed";
  EXPECT_EQ(g_ram[0x01EE], 0x21) << "the pushed P";
  EXPECT_EQ(ram_word(0x01EC), 0x0A00) << "the pushed D";
}

// A deadline right after the PLD yields at the next instruction with the
// direct page already on the port registers.
TEST(Unit02_D000Routines, TheTileClearYieldsAfterThePldWithDAt2100) {
  enter(kM1X0, 0x02);
  g_fake->deadline_at = 7;
  EXPECT_EQ(call_jsr(bank_02_D6B3_M1X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x02D6BD);
  EXPECT_EQ(g_cpu.d, 0x2100);
  EXPECT_TRUE(tier_sites().empty());
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// ---------------------------------------------------------------- $D734

TEST(Unit02_D000Routines, TheRecordCopySetsUpTheMoveToTheSlotsRecord) {
  struct Case {
    uint16_t slot_word;
    uint16_t y;
  } cases[] = {{0x0000, 0x0A2D}, {0x0002, 0x0A35}, {0x0040, 0x0B2D}, {0xFFFF, 0x0E29}, {0x3301, 0x0A31}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.slot_word);
    enter(0x30, 0x02);
    set_ram_word(0x0A83, k.slot_word);
    g_cpu.x = 0x0044;
    call_jsr(bank_02_D734_M1X1);
    EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D749});
    EXPECT_EQ(g_cpu.y, k.y);
    EXPECT_EQ(g_cpu.x, 0x0A16);
    EXPECT_EQ(g_cpu.a, 0x0003);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_s_at_hand_over, 0x01EE - 2);
    EXPECT_EQ(g_ram[0x01EE], 0x44) << "the pushed X";
    EXPECT_EQ(g_ram[0x01ED], 0x30) << "the pushed P";
  }
}

TEST(Unit02_D000Routines, TheRecordCopyYieldsAtTheMoveAfterItsLastLoad) {
  enter(0x30, 0x02);
  g_fake->deadline_at = 12;
  EXPECT_EQ(call_jsr(bank_02_D734_M1X1), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x02D749);
  EXPECT_EQ(g_cpu.a, 0x0003);
  EXPECT_TRUE(tier_sites().empty());
}

// ---------------------------------------------------------------- $D784

void records(const std::vector<uint8_t>& keys) {
  for (uint32_t a = 0xD7D3; a <= 0xFFFF; a++) rom(0x020000 | a) = 0xFF;
  for (size_t k = 0; k < keys.size(); k++) rom(0x02D7D3 + 9 * k) = keys[k];
}

TEST(Unit02_D000Routines, TheLookupStopsAtTheFirstKeyNotBelowTheKind) {
  struct Case {
    std::vector<uint8_t> keys;
    uint8_t kind;
    uint16_t x;
  } cases[] = {{{0x01, 0x03, 0x05}, 0x01, 0xD7D4}, {{0x01, 0x03, 0x05}, 0x04, 0xD7E6},
               {{0x05}, 0x03, 0xD7D4},             {{0x03, 0x90, 0x05}, 0x05, 0xD7E6},
               {{0x01, 0x7F}, 0x02, 0xD7DD}};
  for (const Case& k : cases)
    for (uint8_t p : {0x20, 0x30}) {
      SCOPED_TRACE(testing::Message() << (int)k.kind << " p " << (int)p);
      enter(p, 0x7E);
      records(k.keys);
      g_ram[0x0A20] = k.kind;
      g_cpu.a = 0x1122;
      g_cpu.x = 0x0033;
      call_jsr(p == 0x20 ? bank_02_D784_M1X0 : bank_02_D784_M1X1);
      EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D7B4});
      EXPECT_EQ(g_cpu.x, k.x);
      EXPECT_EQ(g_cpu.y, 0x0A15);
      EXPECT_EQ(g_cpu.a, 0x0007);
      EXPECT_EQ(g_cpu.db, 0x02);
      EXPECT_EQ(g_cpu.flag_m, 0);
      EXPECT_EQ(g_cpu.flag_x, 0);
      EXPECT_EQ(g_s_at_hand_over, p == 0x20 ? 0x01EE - 4 : 0x01EE - 3) << "A, X and P stay pushed";
      EXPECT_EQ(g_ram[0x01EE], 0x22);
    }
}

// Without a matching key the scan runs on past $02:FFFF into the work RAM
// of bank $03 and hands over where it would read $03:2000.
TEST(Unit02_D000Routines, TheLookupWithoutAMatchHandsOverAtTheIoWindowOfBank03) {
  enter(0x20, 0x7E);
  records({});
  g_ram[0x0A20] = 0x7F;
  call_jsr(bank_02_D784_M1X0);
  EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D790});
  EXPECT_EQ(g_cpu.x, 0x482D);
}

// ---------------------------------------------------------------- $D6D0

// Slot DP $83, column group DP $00, width DP $18, height DP $19 and the
// slot's status bytes; the record copy's interpreted rest returns at once.
struct Place {
  uint8_t slot = 1, group = 1, width = 5, height = 3, status_a = 0, status_b = 0;
};

void place(const Place& k) {
  enter(kM0X0, 0x02);
  for (uint32_t i = 0; i < 0x200; i++) rom(0x02D72B + i) = (uint8_t)(0x10 + i);
  g_ram[0x0A83] = k.slot;
  g_ram[0x0A00] = k.group;
  g_ram[0x0A18] = k.width;
  g_ram[0x0A19] = k.height;
  g_ram[0x0A0A + k.slot] = k.status_a;
  g_ram[0x0A07 + k.slot] = k.status_b;
  g_fake->tier_down_returns = true;
  EXPECT_EQ(call_jsr(bank_02_D6D0_M0X0), 0);
  EXPECT_EQ(tier_sites(), std::vector<uint32_t>{0x02D749}) << "only the record copy's move";
}

TEST(Unit02_D000Routines, ThePlacementPutsThePicturesLastRowAtRow0DOr0C) {
  struct Case {
    uint8_t a, b, height;
    uint8_t top;
  } cases[] = {{0, 0, 3, 0x0B}, {1, 0, 3, 0x0B}, {0, 1, 3, 0x0B}, {1, 1, 3, 0x0A}, {0, 0, 0x10, 0xFE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.a << " " << (int)c.b << " " << (int)c.height);
    Place k;
    k.status_a = c.a;
    k.status_b = c.b;
    k.height = c.height;
    place(k);
    EXPECT_EQ(g_ram[0x0A17], c.top);
    // Column byte of index 3 x 1 - 3 + 1 = 1: $11, less half of 5.
    EXPECT_EQ(g_ram[0x0A16], 0x11 - 2);
    EXPECT_EQ(ram_word(0x0A72), (uint16_t)(0xA800 + 2 * (32 * c.top + 0x0F)));
    EXPECT_EQ(g_cpu.a, ram_word(0x0A72));
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
  }
}

TEST(Unit02_D000Routines, ThePlacementsColumnComesFromTheSlotsColumnByte) {
  struct Case {
    uint8_t slot, group, width;
    uint8_t left;
  } cases[] = {{0, 1, 4, 0x10 - 2}, {2, 2, 1, 0x15}, {1, 0, 6, (uint8_t)(0x10 + 0xFE - 3)}, {0, 1, 0x40, 0xF0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (int)c.slot << " " << (int)c.group);
    Place k;
    k.slot = c.slot;
    k.group = c.group;
    k.width = c.width;
    place(k);
    EXPECT_EQ(g_ram[0x0A16], c.left);
  }
}

// The indexed reads of the status bytes cross a page from slot $F6 on.
TEST(Unit02_D000Routines, ThePlacementsStatusReadCostsACycleMoreAcrossAPage) {
  uint64_t cycles[2];
  for (int i = 0; i < 2; i++) {
    Place k;
    k.slot = (uint8_t)(0xF5 + i);
    place(k);
    cycles[i] = g_cpu.cycles;
  }
  EXPECT_EQ(cycles[1], cycles[0] + 1);
}

TEST(Unit02_D000Routines, TheFunctionsHandOverWithEOrTheStackInTheIoWindow) {
  struct Fn {
    RecompFn fn;
    uint32_t entry;
    uint8_t p;
  } fns[] = {{bank_02_D597_M0X0, 0xD597, kM0X0},
             {bank_02_D597_M1X0, 0xD597, kM1X0},
             {bank_02_D62D_M0X0, 0xD62D, kM0X0},
             {bank_02_D6B3_M1X0, 0xD6B3, kM1X0},
             {bank_02_D6D0_M0X0, 0xD6D0, kM0X0},
             {bank_02_D734_M1X1, 0xD734, 0x30},
             {bank_02_D784_M1X0, 0xD784, kM1X0},
             {bank_02_D784_M1X1, 0xD784, 0x30}};
  for (const Fn& f : fns)
    expect_entry_hand_overs(f.fn, f.entry, [&f] {
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      g_cpu.d = 0x0A00;
      rh_unpack_p(&g_cpu, f.p);
    });
}

}  // namespace

// The colour-cycle set selection $01:A227 and the two colour-cycling
// routines $01:A2A6 (set A) and $01:A34B (set B) on the console core
// (tests/game/harness.h over SnesInit), entered from a JSR caller in bank
// $01. The tables of banks $05 and $0C are written by the tests. Values are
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

void rom_word(uint32_t a24, uint16_t v) { set_rom(a24, {(uint8_t)v, (uint8_t)(v >> 8)}); }

constexpr uint32_t kSlots = 0x1CED8;  // $7F:CED8 in g_ram

// ---------------------------------------------------------------- $A227

struct Selection {
  uint8_t on = 0x20, number = 0x03, a = 0x05, b1 = 0xA2;
};

Scenario select(const std::string& what, const Selection& s, uint8_t p, uint8_t db) {
  return scenario("A227 " + what + " db " + hex(db), 0x01A227, false, p, db, nullptr, [s] {
    g_ram[0x1914] = s.on ? 0xFF : 0xDF;
    g_ram[0x1913] = s.number;
    set_word(0x19DE, 0x1111);
    set_word(0x19E0, 0x2222);
    for (uint32_t i = 0; i < 28; i++) g_ram[kSlots + i] = 0x55;
    const uint32_t entry = 0x0CD666 + 2 * (s.number & 0x0F);
    set_rom(entry, {s.a, s.b1, 0xFF});
    rom_word(0x0CD686 + ((2 * s.a) & 0xFF), 0x1234);
    if (s.a >= 0x80) rom_word(0x0CD686 + 2 * s.a, 0x9999);  // the unwrapped index
    rom_word(0x0CD727 + 2 * (s.b1 & 0x0F), 0x5678);
    set_regs(0x7777, 0x8888, 0x9999);
  });
}

void expect_slots_clear() {
  for (uint32_t i = 0; i < 28; i++) EXPECT_EQ(g_ram[kSlots + i], 0x00) << i;
}

TEST(Unit01_A000ColoursConsole, CyclingOffTurnsBothSetsOff) {
  Selection s;
  s.on = 0;
  both(select("off", s, kM1X0 | 0x41, 0x7E), [] {
    EXPECT_EQ(word(0x19DE), 0xFFFF);
    EXPECT_EQ(word(0x19E0), 0xFFFF);
    expect_slots_clear();
    EXPECT_EQ(g_cpu.x, 0xFFFF);
    EXPECT_EQ(g_cpu.y, 0x9999);
    EXPECT_EQ(g_cpu.a, 0x0000);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
  });
}

TEST(Unit01_A000ColoursConsole, TheSetsComeFromTheTableOfTheLowNibble) {
  struct Case {
    Selection s;
    uint8_t p;
  } cases[] = {
      {{0x20, 0x03, 0x05, 0xA2}, kM1X0},
      {{0x20, 0xF3, 0x05, 0xA2}, kM1X0},          // the high nibble is ignored
      {{0x20, 0x0C, 0x85, 0x07}, kM1X0},          // a >= $80 wraps into the table
      {{0x20, 0x03, 0x05, 0xA2}, kM0X0 | 0xC3},  // entered with M = 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.s.number << " " << (int)c.s.a << " " << (int)c.p);
    both(select("on " + hex(c.s.number) + " " + hex(c.s.a) + " " + hex(c.p), c.s, c.p, 0x7E), [c] {
      EXPECT_EQ(word(0x19DE), 0x1234);
      EXPECT_EQ(word(0x19E0), 0x5678);
      expect_slots_clear();
      EXPECT_EQ(g_cpu.x, 2 * (c.s.b1 & 0x0F));
      EXPECT_EQ(g_cpu.a, 0x0000);
      EXPECT_EQ(g_cpu.p, c.p);
    });
  }
}

// ---------------------------------------------------------------- $A2A6 / $A34B

struct Set {
  uint32_t entry, offset_word, records, timers, colours, block;
};
const Set kA = {0x01A2A6, 0x19DE, 0x0CD694, 0x1CED8, 0x1C5FA, 0x1C5F8};
const Set kB = {0x01A34B, 0x19E0, 0x0CD72F, 0x1CEE6, 0x1C52A, 0x1C528};

constexpr uint16_t kOffset = 0x0020;

// Seven records and slot states: the expected colour index (or -1: no
// change) and the frame after one call.
struct SlotCase {
  std::vector<uint8_t> record;
  uint8_t timer, frame;
  int colour;
  uint8_t next;
};

const SlotCase kSlotCases[7] = {
    {{0x00, 0x02, 0x10, 0x11, 0x12, 0xFF}, 0x00, 0x01, 0x11, 0x02},  // period 0: every call
    {{0xFF}, 0x09, 0x09, -1, 0x09},                                  // not animated, one byte
    {{0x03, 0x01, 0x20, 0x21, 0xFF}, 0x03, 0x00, 0x20, 0x01},        // timer = period
    {{0x03, 0x01, 0x30, 0x31, 0xFF}, 0x02, 0x00, -1, 0x00},          // timer one below
    {{0x01, 0x00, 0x40, 0xFF}, 0x05, 0x00, 0x40, 0x00},              // L = 0 keeps frame 0
    {{0x00, 0x01, 0x50, 0x51, 0xFF}, 0x00, 0x03, 0x00, 0x00},        // frame above L: byte 5
    {{0x00, 0x02, 0x60, 0x61, 0x62, 0xFF}, 0x07, 0xFF, 0x66, 0x00},  // frame 255 steps to 0
};

uint16_t colour_of(int index) { return (uint16_t)(0x0100 * index + 0x0A); }

Scenario cycle(const Set& set, const std::string& what, uint16_t offset, uint8_t db) {
  return scenario(hex(set.entry) + " " + what + " db " + hex(db), set.entry, false, kM1X0 | 0x01, db, nullptr,
                  [set, offset] {
                    set_word(set.offset_word, offset);
                    uint32_t at = set.records + kOffset;
                    for (int i = 0; i < 7; i++) {
                      const SlotCase& c = kSlotCases[i];
                      if (i == 6) set_rom(at + 2 + 0xFF, {0x66});  // frame 255's colour index
                      for (size_t k = 0; k < c.record.size(); k++) set_rom(at + (uint32_t)k, {c.record[k]});
                      at += (uint32_t)c.record.size();
                      g_ram[set.timers + 2 * i] = c.timer;
                      g_ram[set.timers + 2 * i + 1] = c.frame;
                    }
                    for (int k = 0; k < 256; k++) rom_word(0x058A80 + 2 * (uint32_t)k, colour_of(k));
                    // The other set's slots and both colour blocks carry marks.
                    const Set& other = set.entry == kA.entry ? kB : kA;
                    for (uint32_t i = 0; i < 14; i++) g_ram[other.timers + i] = 0x44;
                    for (uint32_t i = 0; i < 16; i++) g_ram[0x1C5F8 + i] = 0xEE;
                    for (uint32_t i = 0; i < 16; i++) g_ram[0x1C528 + i] = 0xDD;
                    for (uint32_t i = 0; i < 8; i++) g_ram[0x1CD7 + i] = 0x77;
                    set_regs(0x3300, 0x4444, 0x5555);
                  });
}

void expect_cycled(const Set& set) {
  const Set& other = set.entry == kA.entry ? kB : kA;
  const uint8_t fill = set.entry == kA.entry ? 0xEE : 0xDD;
  for (int i = 0; i < 7; i++) {
    const SlotCase& c = kSlotCases[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(g_ram[set.timers + 2 * i], c.colour < 0 ? c.timer : 0x00);
    EXPECT_EQ(g_ram[set.timers + 2 * i + 1], c.next);
    EXPECT_EQ(word(set.colours + 2 * i), c.colour < 0 ? (uint16_t)(fill | fill << 8) : colour_of(c.colour));
  }
  EXPECT_EQ(word(set.block), (uint16_t)(fill | fill << 8));  // entry 0 of the block
  for (uint32_t i = 0; i < 14; i++) EXPECT_EQ(g_ram[other.timers + i], 0x44);
  EXPECT_EQ(word(0x1CD7), 12);
  EXPECT_EQ(g_ram[0x1CDB], 0x00);
  EXPECT_EQ(g_ram[0x1CDC], 0x77);
  EXPECT_EQ(word(0x1CDD), 0x0000);
  EXPECT_EQ(g_cpu.d, 0x0000);
  EXPECT_EQ(g_cpu.p, kM1X0 | 0x01);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

TEST(Unit01_A000ColoursConsole, EachSetStepsItsSevenSlots) {
  for (const Set* s : {&kA, &kB}) {
    SCOPED_TRACE(testing::Message() << std::hex << s->entry);
    for (uint8_t db : {0x01, 0x7E}) both(cycle(*s, "slots", kOffset, db), [s] { expect_cycled(*s); });
  }
}

TEST(Unit01_A000ColoursConsole, ASetThatIsOffIsLeftAlone) {
  for (const Set* s : {&kA, &kB}) {
    both(cycle(*s, "off", 0xFF20, 0x01), [s] {
      for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(g_ram[0x1CD7 + i], 0x77) << i;
      for (int i = 0; i < 7; i++) EXPECT_EQ(g_ram[s->timers + 2 * i], kSlotCases[i].timer);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    });
    // Bit 15 without the off byte: the scratch record is set up, no slot runs.
    both(cycle(*s, "8000", 0x8000, 0x01), [s] {
      EXPECT_EQ(word(0x1CD7), 0x0000);
      EXPECT_EQ(word(0x1CD9), 0x8000);
      EXPECT_EQ(g_ram[0x1CDD], 7);
      EXPECT_EQ(g_ram[0x1CDE], 0);
      EXPECT_EQ(g_ram[0x1CDB], 0x77);
      for (int i = 0; i < 7; i++) EXPECT_EQ(g_ram[s->timers + 2 * i], kSlotCases[i].timer);
      EXPECT_EQ(word(s->colours), s->entry == kA.entry ? 0xEEEE : 0xDDDD);
    });
  }
}

// ---------------------------------------------------------------- differential

TEST(Unit01_A000ColoursConsole, TheSelectionAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    Selection s;
    Scenario k = select("diff on", s, kM1X0, db);
    k.tier = -1;
    t.push_back(k);
    s.on = 0;
    k = select("diff off", s, kM1X0 | 0x80, db);
    k.tier = -1;
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit01_A000ColoursConsole, TheCyclingAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E})
    for (const Set* s : {&kA, &kB}) {
      Scenario k = cycle(*s, "diff", kOffset, db);
      k.tier = -1;
      t.push_back(k);
      k = cycle(*s, "diff 8000", 0x8000, db);
      k.tier = -1;
      t.push_back(k);
    }
  check_all(GAME_LISTING_IMAGE, t, 400);
}

}  // namespace

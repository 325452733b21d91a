// The slot amount application with its quarter level ($02:8611) and the
// slot loop around it ($02:8600) on the console core, entered from a JSR
// caller in bank $02 with D = $0400: the values on the machine the runs
// leave (the multiply, divide and bit setting of bank $00 run for real),
// and every scenario's native runs compared with interpreted ones at every
// boundary, with DB $02 and $7E and the direct page on both sides of its
// guards.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/bank_02/unit_02_scenarios.h"

namespace {

using namespace unit02;

// Slot k's record at $1000 + $80 k, so that its fields up to +$62 stay its own.
constexpr uint16_t kRecords = 0x1000, kStride = 0x80;
uint16_t record(unsigned slot) { return (uint16_t)(kRecords + kStride * slot); }

// The level table at $8715 as this test writes it, in ROM for DB $02 and in
// the work RAM that DB $7E reads: entry i = $C0 + i.
void level_table() {
  for (uint32_t i = 0; i < 16; i++) {
    set_rom(0x028715 + i, {(uint8_t)(0xC0 + i)});
    g_ram[0x8715 + i] = (uint8_t)(0xC0 + i);
  }
}

// One slot's inputs. Cells that the routine may write start as marks
// ($5A, $A5 or the record's own bytes) so that a write shows.
struct Slot {
  uint8_t slot;
  uint8_t status;  // +$21
  uint16_t amount, value, reference;
  uint8_t row = 1;  // [$0A20 + slot]
  uint8_t bit = 0x13, own = 0x77;  // +$60, +$62
  uint8_t count = 0x03;  // dp $B3
};

void slot_setup(const Slot& c) {
  record_table(kRecords, kStride);
  level_table();
  g_ram[0x048D] = c.slot;
  g_ram[0x048E] = 0x04;
  for (unsigned k = 0; k < 5; k++) set_word(0x04D1 + 2 * k, 0x1111 * (k + 1));
  set_word(0x04D1 + 2 * c.slot, c.amount);
  set_word(0x04A0, 0xBEEF);
  g_ram[0x04B3] = c.count;
  for (unsigned k = 0; k < 5; k++) {
    g_ram[0x0A00 + k] = 0x5A;
    g_ram[0x0A05 + k] = 0x5A;
    g_ram[0x04BF + k] = 0x5A;
    g_ram[0x0A20 + k] = (uint8_t)k;
  }
  g_ram[0x0A20 + c.slot] = c.row;
  for (unsigned i = 0; i < 0x20; i++) g_ram[0x0F18 + i] = 0;
  const uint16_t r = record(c.slot);
  set_word(r + 0x14, c.value);
  set_word(r + 0x16, c.reference);
  g_ram[r + 0x21] = c.status;
  g_ram[r + 0x22] = 0xA5;
  g_ram[r + 0x2F] = 0xA5;
  g_ram[r + 0x60] = c.bit;
  g_ram[r + 0x62] = c.own;
  set_regs(0x0000, 0x0000, 0x4321);
}

Scenario slot_scenario(const Slot& c, uint8_t db) {
  Scenario k = jsr_scenario("8611 " + hex(c.slot) + " " + hex(c.status) + " " + hex(c.amount) + " " + hex(c.value) +
                                " " + hex(c.reference) + " " + hex(c.bit),
                            0x028611, kM1X0, db, [c] { slot_setup(c); }, 0x0400);
  k.tier = -1;
  // The multiply and divide loops of bank $00 repeat the same passes: each of
  // their PCs is cut twice, every PC of the application once per run anyway.
  k.cuts_per_pc = 2;
  return k;
}

// The machine as slot_setup left it, except where a test says otherwise.
void expect_untouched_outputs(const Slot& c) {
  const uint16_t r = record(c.slot);
  EXPECT_EQ(g_ram[r + 0x2F], 0xA5);
  EXPECT_EQ(g_ram[0x04BF + c.slot], 0x5A);
  EXPECT_EQ(g_ram[0x0A05 + c.slot], 0x5A);
  EXPECT_EQ(g_ram[0x0A00 + c.slot], 0x5A);
  EXPECT_EQ(g_ram[0x04B3], c.count);
  for (unsigned i = 0; i < 0x20; i++) EXPECT_EQ(g_ram[0x0F18 + i], 0) << i;
}

void expect_exit_registers() {
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.d, 0x0400);
  EXPECT_EQ(g_cpu.db, 0x02);
  EXPECT_EQ(g_cpu.y, 0x4321);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// ---------------------------------------------------------------- values

TEST(Unit02_8000Amounts, SlotsLeftAloneWriteNothingOrOnlyTheAmountCell) {
  struct Case {
    uint8_t status;
    uint16_t amount;
    uint16_t a0;  // $04A0 afterwards
  } cases[] = {{0x80, 0x0010, 0xBEEF}, {0x40, 0x0010, 0xBEEF}, {0xC0, 0xFFF0, 0xBEEF},
               {0x3F, 0x0000, 0xBEEF}, {0x00, 0x7FFF, 0x7FFF}, {0x00, 0x7FFE, 0x7FFE}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)k.status << " " << k.amount);
    const Slot c{2, k.status, k.amount, 0x0100, 0x0100};
    run_native(GAME_LISTING_IMAGE, slot_scenario(c, 0x02));
    EXPECT_EQ(word(0x04A0), k.a0);
    EXPECT_EQ(word(record(2) + 0x14), 0x0100);
    EXPECT_EQ(g_ram[record(2) + 0x21], k.status);
    expect_untouched_outputs(c);
    expect_exit_registers();
  }
}

// The value after the amount, the status byte, and the level the quotient
// 4 x value / reference gives: 3 - q, 0 from q = 4 to $83, (3 - q) mod 256
// from $84 on, 4 for a reference of 0 (q = $FF).
TEST(Unit02_8000Amounts, TheAmountMovesTheValueAndTheQuarterLevelFollows) {
  struct Case {
    Slot in;
    uint16_t value;
    uint8_t status, level;
  } cases[] = {
      {{0, 0x1F, 0x0123, 0x0124, 0x0004}, 0x0001, 0x0F, 0x02},  // one left: bit 4 cleared only
      {{1, 0x2F, 0x0123, 0x0124, 0x0004}, 0x0001, 0x2F, 0x02},  // bit 4 already clear
      {{0, 0x10, 0xFFE0, 0xFFF0, 0x0010}, 0x0010, 0x10, 0x00},  // negative: wraps, +$21 kept
      {{3, 0x00, 0x8000, 0x0001, 0x0001}, 0x8001, 0x00, 0x00},  // q = low byte of 4 x $8001 = 4
      {{0, 0x00, 0x0001, 0x0401, 0x1000}, 0x0400, 0x00, 0x02},  // q = 1
      {{0, 0x00, 0x0001, 0x0300, 0x1000}, 0x02FF, 0x00, 0x03},  // q = 0
      {{0, 0x00, 0x0010, 0x0100, 0x0000}, 0x00F0, 0x00, 0x04},  // reference 0: q = $FF
      {{4, 0x00, 0x0010, 0x0031, 0x0001}, 0x0021, 0x00, 0x7F},  // q = $84
      {{4, 0x00, 0x0010, 0x0030, 0x0001}, 0x0020, 0x00, 0x00},  // q = $80
      {{2, 0x00, 0x1234, 0x3000, 0x4000}, 0x1DCC, 0x00, 0x02},  // q = 1
  };
  for (const Case& k : cases) {
    const Slot& c = k.in;
    SCOPED_TRACE(testing::Message() << std::hex << (int)c.slot << " " << c.amount << " " << c.value << " "
                                    << c.reference);
    run_native(GAME_LISTING_IMAGE, slot_scenario(c, 0x02));
    const uint16_t r = record(c.slot);
    EXPECT_EQ(word(r + 0x14), k.value);
    EXPECT_EQ(g_ram[r + 0x21], k.status);
    EXPECT_EQ(g_ram[r + 0x22], 0xA5);
    EXPECT_EQ(g_ram[0x04A0], k.level);
    EXPECT_EQ(g_ram[0x04A1], c.amount >> 8) << "the amount's high byte stays";
    EXPECT_EQ(g_ram[r + 0x2F], (0xA5 & 0xFC) | k.level);
    const uint8_t index = (uint8_t)(4 * c.row + k.level);
    const uint8_t entry = index < 16 ? (uint8_t)(0xC0 + index) : *machine_rom(0x028715 + index);
    EXPECT_EQ(g_ram[0x04BF + c.slot], entry);
    EXPECT_EQ(g_ram[0x0A05 + c.slot], entry);
    EXPECT_EQ(g_ram[0x0A00 + c.slot], 0x5A);
    EXPECT_EQ(g_ram[0x04B3], c.count);
    expect_exit_registers();
  }
}

// A positive amount that reaches the value: the value 0, +$21 = $80, level 3;
// slots 2-4 also mark $0A00 + slot, set bit +$60 of the array at $0F18 and
// count dp $B3 down (wrapping from 0).
TEST(Unit02_8000Amounts, AValueThatReachesZeroMarksTheSlot) {
  struct Case {
    uint8_t slot;
    uint16_t amount, value;
    uint8_t bit, count;
  } cases[] = {{0, 0x0123, 0x0123, 0x13, 0x03}, {1, 0x7FFD, 0x0002, 0x13, 0x00}, {2, 0x0123, 0x0123, 0x13, 0x00},
               {3, 0x0500, 0x0123, 0x00, 0x03}, {4, 0x0001, 0x0000, 0xFF, 0x80}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.slot << " " << std::hex << k.amount << " " << k.value);
    const Slot c{k.slot, 0x3F, k.amount, k.value, 0x0100, 1, k.bit, 0x77, k.count};
    run_native(GAME_LISTING_IMAGE, slot_scenario(c, 0x02));
    const uint16_t r = record(k.slot);
    EXPECT_EQ(word(r + 0x14), 0x0000);
    EXPECT_EQ(g_ram[r + 0x21], 0x80);
    EXPECT_EQ(g_ram[r + 0x22], 0xA5);
    EXPECT_EQ(g_ram[0x04A0], 3);
    EXPECT_EQ(g_ram[0x04A1], k.amount >> 8);
    EXPECT_EQ(g_ram[0x04BF + k.slot], 0xC0 + 4 + 3);
    const bool marks = k.slot >= 2;
    EXPECT_EQ(g_ram[0x0A00 + k.slot], marks ? 0xFF : 0x5A);
    EXPECT_EQ(g_ram[0x04B3], (uint8_t)(k.count - (marks ? 1 : 0)));
    // $00:974E sets the bit by the image's mask table (entry 7 - bit number AND 7).
    const uint8_t mask = *machine_rom(0x0097FB + 2 * (7 - (k.bit & 7)));
    for (unsigned i = 0; i < 0x20; i++)
      EXPECT_EQ(g_ram[0x0F18 + i], marks && i == (unsigned)(k.bit >> 3) ? mask : 0) << i;
    expect_exit_registers();
  }
}

// The slot's byte at $0A05 is the record's own byte +$62 when +$60 is $4C or more.
TEST(Unit02_8000Amounts, TheRecordsOwnByteReplacesTheTableByteFrom4COn) {
  for (uint8_t bit : {0x4B, 0x4C, 0xFF}) {
    SCOPED_TRACE((int)bit);
    const Slot c{1, 0x00, 0x0010, 0x0100, 0x0100, 2, bit, 0x77};
    run_native(GAME_LISTING_IMAGE, slot_scenario(c, 0x02));
    // 4 x $F0 / $100 = 3: level 0, entry 4 x 2 + 0.
    EXPECT_EQ(g_ram[0x04BF + 1], 0xC8);
    EXPECT_EQ(g_ram[0x0A05 + 1], bit >= 0x4C ? 0x77 : 0xC8);
  }
}

// The loop runs the slots 0-4 in order (the records of 1 and 3 skip), each
// through the native amount application.
TEST(Unit02_8000Amounts, TheLoopAppliesEverySlot) {
  Scenario k = jsr_scenario("8600 values", 0x028600, kM1X0, 0x02, [] {
    record_table(kRecords, kStride);
    level_table();
    for (unsigned s = 0; s < 5; s++) {
      set_word(0x04D1 + 2 * s, (uint16_t)(0x0100 * (s + 1) + 0x10));
      set_word(record(s) + 0x14, 0x2000);
      set_word(record(s) + 0x16, 0x2000);
      g_ram[record(s) + 0x21] = s == 1 || s == 3 ? 0x40 : 0x00;
      g_ram[0x0A20 + s] = 1;
      g_ram[0x04BF + s] = 0x5A;
    }
    set_regs(0x0000, 0x0000, 0x5555);
  }, 0x0400);
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(g_ram[0x048D], 5);
  EXPECT_EQ(g_ram[0x048E], 4);
  EXPECT_EQ(g_cpu.a & 0xFF, 4);
  for (unsigned s = 0; s < 5; s++) {
    SCOPED_TRACE(s);
    const bool skipped = s == 1 || s == 3;
    EXPECT_EQ(word(record(s) + 0x14), skipped ? 0x2000 : 0x2000 - 0x0100 * (s + 1) - 0x10);
    // 4 x value / $2000 = 3 for every applied amount here: level 0, entry 4.
    EXPECT_EQ(g_ram[0x04BF + s], skipped ? 0x5A : 0xC4);
  }
  EXPECT_EQ(word(0x04A0), 0x0500) << "slot 4's amount high byte and level";
  EXPECT_EQ(g_cpu.y, 0x5555);
  EXPECT_EQ(g_cpu.d, 0x0400);
}

// ---------------------------------------------------------------- differential

void slots(std::vector<Scenario>& t, uint8_t db) {
  const Slot cases[] = {
      {2, 0x80, 0x0010, 0x0100, 0x0100},         {2, 0x00, 0x0000, 0x0100, 0x0100},
      {2, 0x00, 0x7FFF, 0x0100, 0x0100},         {2, 0x00, 0x7FFE, 0x0100, 0x0100},
      {0, 0x1F, 0x0123, 0x0124, 0x0004},         {0, 0x10, 0xFFE0, 0xFFF0, 0x0010},
      {0, 0x00, 0x0010, 0x0100, 0x0000},         {4, 0x00, 0x0010, 0x0031, 0x0001, 3},
      {1, 0x3F, 0x0123, 0x0123, 0x0100},         {3, 0x3F, 0x0500, 0x0123, 0x0100, 1, 0x4C, 0x77, 0x00},
      {1, 0x00, 0x0010, 0x0100, 0x0100, 2, 0x4C}};
  for (const Slot& c : cases) t.push_back(slot_scenario(c, db));
}

// The caller's direct page and the record base on both sides of $2000.
void slot_guards(std::vector<Scenario>& t) {
  struct Case {
    uint16_t d, base;
    uint8_t bit;
    long tier;
  } cases[] = {{0x1F00, kRecords, 0x13, -1},        {0x1F2E, kRecords, 0x13, 0x028626},
               {0x1F2D, kRecords, 0x13, -1},        {0x0400, 0x1F9E, 0x13, -1},
               {0x0400, 0x1F9E, 0x4C, 0x028704},    {0x0400, 0x1FA0, 0x13, 0x0286FB},
               {0x0400, 0x1FDF, 0x13, 0x028615}};
  for (const Case& c : cases) {
    Scenario k = jsr_scenario("8611 d " + hex(c.d) + " base " + hex(c.base) + " " + hex(c.bit), 0x028611, kM1X0, 0x7E,
                              [c] {
                                slot_setup(Slot{0, 0x00, 0x0010, 0x0100, 0x0100, 1, c.bit});
                                record_table(c.base, 0);
                                const uint16_t r = c.base;
                                set_word(r + 0x14, 0x0100);
                                set_word(r + 0x16, 0x0100);
                                g_ram[r + 0x21] = 0x00;
                                g_ram[r + 0x60] = c.bit;
                                g_ram[c.d + 0x8D] = 0x00;
                                set_word(c.d + 0xD1, 0x0010);
                              });
    k.d = c.d;
    k.tier = c.tier;
    k.cuts_per_pc = 2;
    t.push_back(k);
  }
}

TEST(Unit02_8000Amounts, TheApplicationAgreesAtEveryBoundaryWithDB02) {
  std::vector<Scenario> t;
  slots(t, 0x02);
  check_all(GAME_LISTING_IMAGE, t, 700);
}

TEST(Unit02_8000Amounts, TheApplicationAgreesAtEveryBoundaryWithDB7E) {
  std::vector<Scenario> t;
  slots(t, 0x7E);
  check_all(GAME_LISTING_IMAGE, t, 700);
}

TEST(Unit02_8000Amounts, TheApplicationsGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  slot_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

}  // namespace

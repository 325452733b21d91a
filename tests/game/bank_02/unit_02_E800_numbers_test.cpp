// The number sprites ($02:EE1F into the digit buffer, $02:EDFC the number
// position, $02:ED98 the digit sprites) and the wait routine ($02:EE91) on
// the execution core's fake machine, with the game's place values written
// into the fake cartridge.
#include <cstdint>
#include <set>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM0X1 = 0x10, kM1X1 = 0x30;

void enter(uint8_t p, uint8_t db, uint16_t d = 0x0A00) {
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  g_cpu.d = d;
  g_cpu.p = p;
  rh_unpack_p(&g_cpu, p);
}

std::vector<uint8_t> ram(uint32_t off, size_t n) { return std::vector<uint8_t>(g_ram + off, g_ram + off + n); }

// ---------------------------------------------------------------- $EE1F

void place_values() {
  const uint16_t values[] = {10000, 1000, 100, 10, 1};
  for (int i = 0; i < 5; i++) rom_word(0x02EE87 + 2 * i, values[i]);
}

TEST(Unit02_E800Numbers, TheNumberBecomesDigitsAndACount) {
  struct Case {
    uint16_t v;
    std::vector<uint8_t> digits;
    uint16_t count, rest;
  } cases[] = {
      {0, {0, 0, 0, 0, 0}, 1, 0},
      {0x7FFF, {0x0A, 0x0B, 0x0C, 0x0D, 0x0E}, 5, 0x7FFF},
      {105, {0, 0, 1, 0, 5}, 3, 0},
      {7, {0, 0, 0, 0, 7}, 1, 0},
      {40000, {4, 0, 0, 0, 0}, 5, 0},
      {42767, {4, 2, 7, 6, 7}, 5, 0},
      // The sign of the difference from 10000 decides: $A710 and above count
      // as smaller than every place value.
      {42768, {0, 0, 0, 0, 0}, 0, 42768},
      {0xFFFF, {0, 0, 0, 0, 0}, 0, 0xFFFF},
      {0x8000, {3, 2, 7, 6, 8}, 5, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.v);
    enter(kM0X1 | 0x40, 0x02);
    place_values();
    for (int i = 0; i < 8; i++) g_ram[0x0AD1 + i] = 0x77;
    g_cpu.a = k.v;
    g_cpu.x = 0x0012;
    g_cpu.y = 0x0034;
    EXPECT_EQ(call_jsr(bank_02_EE1F_M0X1), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(ram(0x0AD1, 5), k.digits);
    EXPECT_EQ(g_ram[0x0AD6], 0xFF);
    EXPECT_EQ(ram_word(0x0AD7), k.count);
    EXPECT_EQ(g_cpu.a, k.rest);
    EXPECT_EQ(g_cpu.x, 0x0012);
    EXPECT_EQ(g_cpu.y, 0x0034);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.flag_n, 0) << "from the pulled X";
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// The last subtraction leaves V; without one it is as at entry.
TEST(Unit02_E800Numbers, TheOverflowFlagIsTheLastSubtractionsOrTheCallers) {
  enter(kM0X1 | 0x40, 0x02);
  place_values();
  g_cpu.a = 0;
  call_jsr(bank_02_EE1F_M0X1);
  EXPECT_EQ(g_cpu.flag_v, 1);
  enter(kM0X1 | 0x40, 0x02);
  place_values();
  g_cpu.a = 5;
  call_jsr(bank_02_EE1F_M0X1);
  EXPECT_EQ(g_cpu.flag_v, 0);
}

// The place values are read through DB.
TEST(Unit02_E800Numbers, ThePlaceValuesComeThroughDb) {
  enter(kM0X1, 0x7E);
  const uint16_t values[] = {64, 16, 8, 4, 1};
  for (int i = 0; i < 5; i++) set_ram_word(0xEE87 + 2 * i, values[i]);
  g_cpu.a = 100;
  call_jsr(bank_02_EE1F_M0X1);
  EXPECT_EQ(ram(0x0AD1, 5), (std::vector<uint8_t>{1, 2, 0, 1, 0}));
  EXPECT_EQ(ram_word(0x0AD7), 5);
}

// ---------------------------------------------------------------- $EDFC

TEST(Unit02_E800Numbers, ThePositionIsTheMiddleOfTheRectangle) {
  struct Case {
    uint8_t x, column, row, width, height, at_x, at_y;
  } cases[] = {
      {4, 10, 5, 8, 6, 72, 64},  {4, 10, 5, 9, 6, 72, 64},  {4, 10, 5, 7, 6, 64, 64},
      {4, 10, 5, 8, 7, 72, 64},  {0, 0, 0, 0, 0, 0xD8, 0},  {0x80, 3, 1, 2, 2, 0xF8, 16},
      {2, 40, 30, 0, 0, 0x18, 0xF0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.x);
    enter(kM1X1 | 0x02, 0x7E);
    const uint32_t at = 0x0A25 + (uint8_t)(2 * k.x);
    g_ram[at] = k.column;
    g_ram[at + 1] = k.row;
    g_ram[at + 2] = k.width;
    g_ram[at + 3] = k.height;
    g_cpu.a = 0x5600;
    g_cpu.x = k.x;
    g_cpu.y = 0x0080;
    EXPECT_EQ(call_jsr(bank_02_EDFC_M1X1), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_ram[0x0ADB], k.at_x);
    EXPECT_EQ(g_ram[0x0ADC], k.at_y);
    EXPECT_EQ(g_cpu.a, 0x5600 | k.at_y) << "the y value, B kept";
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.y, 0x0080);
    EXPECT_EQ(g_cpu.flag_n, 1) << "from the pulled Y";
    EXPECT_EQ(g_cpu.flag_z, 0);
  }
}

// ---------------------------------------------------------------- $ED98

struct Sprite {
  uint8_t x, y, tile, attr;
  bool operator==(const Sprite&) const = default;
};
Sprite slot(int n) { return {g_ram[0x0C00 + 4 * n], g_ram[0x0C01 + 4 * n], g_ram[0x0C02 + 4 * n], g_ram[0x0C03 + 4 * n]}; }

void digits(std::vector<uint8_t> d, uint8_t count, uint8_t x, uint8_t y, uint8_t palette) {
  for (int i = 0; i < 5; i++) g_ram[0x0AD1 + i] = d[i];
  g_ram[0x0AD6] = 0xFF;
  set_ram_word(0x0AD7, count);
  g_ram[0x0ADB] = x;
  g_ram[0x0ADC] = y;
  g_ram[0x0ADD] = palette;
}

TEST(Unit02_E800Numbers, TheDigitsBecomeSpritesWithoutLeadingZeros) {
  enter(kM1X1 | 0x41, 0x7E);
  digits({0, 0, 1, 0, 5}, 3, 60, 100, 2);
  const Sprite untouched{0xEE, 0xEE, 0xEE, 0xEE};
  for (int i = 0; i < 4; i++) g_ram[0x0C34 + i] = 0xEE;
  g_cpu.a = 10;
  g_cpu.x = 0x0012;
  g_cpu.y = 0x0034;
  EXPECT_EQ(call_jsr(bank_02_ED98_M1X1), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_ram[0x0ADB], 72);
  EXPECT_EQ(slot(10), (Sprite{104, 100, 0x95, 0x34}));
  EXPECT_EQ(slot(11), (Sprite{96, 100, 0x90, 0x34}));
  EXPECT_EQ(slot(12), (Sprite{88, 100, 0x91, 0x34}));
  EXPECT_EQ(slot(13), untouched);
  EXPECT_EQ(g_cpu.x, 0x0034) << "X and Y come back exchanged";
  EXPECT_EQ(g_cpu.y, 0x0012);
  EXPECT_EQ(g_cpu.flag_v, 1);
  EXPECT_EQ(g_cpu.flag_c, 1);
  EXPECT_EQ(g_cpu.flag_n, 0) << "N and Z describe the returned Y";
  EXPECT_EQ(g_cpu.a >> 8, 10 >> 6);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

TEST(Unit02_E800Numbers, CountZeroDrawsOneZeroAndBHoldsTheSlotBits) {
  enter(kM1X1, 0x7E);
  digits({0, 0, 0, 0, 0}, 0, 60, 100, 7);
  g_cpu.a = 200;
  call_jsr(bank_02_ED98_M1X1);
  EXPECT_EQ(g_ram[0x0ADB], 60);
  EXPECT_EQ(slot(200), (Sprite{92, 100, 0x90, 0x3E}));
  EXPECT_EQ(slot(201), (Sprite{0, 0, 0, 0}));
  EXPECT_EQ(g_cpu.a >> 8, 3) << "200 shifted right six times";
}

// Five non-zero digits: the loop reads on below position 0, at offset $0AD0
// of the bank after DB, and draws a sixth sprite when that byte is not zero.
TEST(Unit02_E800Numbers, FiveNonZeroDigitsReadOnIntoTheNextBank) {
  for (uint8_t below : {0x00, 0x03}) {
    SCOPED_TRACE((int)below);
    enter(kM1X1, 0x7E);
    digits({1, 2, 3, 4, 5}, 5, 60, 100, 0);
    g_ram[0x10AD0] = below;
    g_ram[0x10ACF] = 0x00;
    g_cpu.a = 0;
    call_jsr(bank_02_ED98_M1X1);
    EXPECT_EQ(g_ram[0x0ADB], 80);
    for (int i = 0; i < 5; i++) EXPECT_EQ(slot(i).tile, 0x95 - i) << i;
    EXPECT_EQ(slot(4).x, 80);
    if (below) {
      EXPECT_EQ(slot(5), (Sprite{(uint8_t)(0xF8 + 80 + 1), 100, 0x93, 0x30}));
    } else {
      EXPECT_EQ(slot(5), (Sprite{0, 0, 0, 0}));
    }
  }
}

// D + $DB and D + $DC in the I/O window hand over at the first access.
TEST(Unit02_E800Numbers, ThePositionBytesInTheIoWindowHandOver) {
  struct Case {
    uint16_t d;
    long site;
  } cases[] = {{0x1F24, 0xEDE5}, {0x1F25, 0xEDAC}, {0x5F23, 0xEDAC}, {0x5F24, 0xEDAC}, {0x5F25, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.d);
    enter(kM1X1, 0x7E, k.d);
    digits({0, 0, 0, 0, 1}, 1, 0, 0, 0);
    EXPECT_EQ(call_jsr(bank_02_ED98_M1X1), 0);
    EXPECT_EQ(tier_pc(), k.site);
  }
  // $EDFC: its stores of $DB and $DC.
  for (const Case& k : {Case{0x1F24, 0xEE1B}, Case{0x1F25, 0xEE0E}, Case{0x1F23, -1}}) {
    SCOPED_TRACE(k.d);
    enter(kM1X1, 0x7E, k.d);
    EXPECT_EQ(call_jsr(bank_02_EDFC_M1X1), 0);
    EXPECT_EQ(tier_pc(), k.site);
  }
}

// An entry S just above the stack window: the saves run, and the pushes
// or pulls around the zero test reach the window at one of theirs.
TEST(Unit02_E800Numbers, TheZeroTestsStackAccessesHandOverInTheWindow) {
  struct Case {
    uint16_t s;  // before the call's push
    long site;
  } cases[] = {{0x6009, 0xEDBD}, {0x600A, 0xEDBE}, {0x600B, 0xEDF8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.s);
    enter(kM1X1, 0x7E);
    digits({0, 0, 0, 1, 0}, 2, 0, 0, 0);
    call_jsr(bank_02_ED98_M1X1, k.s);
    EXPECT_EQ(tier_pc(), k.site);
  }
}

// ---------------------------------------------------------------- $EE91

TEST(Unit02_E800Numbers, TheWaitGoesOnAtOnceWhenTheIncrementClearsTheByte) {
  enter(kM0X1 | 0xCD, 0x55, 0x0300);
  g_ram[0x03E6] = 0xFF;
  g_cpu.a = 0xABCD;
  g_cpu.x = 0x0012;
  g_cpu.y = 0x0034;
  std::vector<CpuState> at;
  g_fake->on_tier_down = [&](CpuState* c) { at.push_back(*c); };
  EXPECT_EQ(call_jsr(bank_02_EE91_M0X1), 0);
  EXPECT_EQ(tier_pc(), 0xEEAB);
  ASSERT_EQ(at.size(), 1u);
  const CpuState& h = at[0];
  EXPECT_EQ(g_ram[0x03E6], 0x00);
  EXPECT_EQ(h.a, 0x000F);
  EXPECT_EQ(h.x, 0xEEC7);
  EXPECT_EQ(h.y, 0xC200);
  EXPECT_EQ(h.flag_m, 0);
  EXPECT_EQ(h.flag_x, 0);
  EXPECT_EQ(h.flag_n, 0);
  EXPECT_EQ(h.flag_z, 0);
  EXPECT_EQ(h.flag_c, 1);
  EXPECT_EQ(h.flag_v, 1);
  EXPECT_EQ(h.flag_d, 1);
  EXPECT_EQ(h.flag_i, 1);
  EXPECT_EQ(h.db, 0x55);
  EXPECT_EQ(h.d, 0x0300);
  EXPECT_EQ(h.s, 0x01EE - 6);
  // DB, X, Y, A high, A low, P from the entry S down.
  EXPECT_EQ(ram(0x01E9, 6), (std::vector<uint8_t>{kM0X1 | 0xCD, 0xCD, 0xAB, 0x34, 0x12, 0x55}));
}

// With the byte at 0 the poll goes on until a deadline: the yield names the
// poll's load or its branch, never anything after it.
TEST(Unit02_E800Numbers, TheWaitYieldsOnlyInsideThePoll) {
  std::set<long> seen;
  for (long n = 9; n < 17; n++) {
    SCOPED_TRACE(n);
    enter(kM0X1, 0x7E);
    g_ram[0x0AE6] = 0x00;
    g_fake->deadline_at = n;
    EXPECT_EQ(call_jsr(bank_02_EE91_M0X1), RECOMP_YIELD);
    const long pc = yield_pc();
    EXPECT_TRUE(pc == 0x02EE9C || pc == 0x02EE9E) << std::hex << pc;
    seen.insert(pc);
    EXPECT_EQ(g_ram[0x0AE6], 0x01);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
  EXPECT_EQ(seen.size(), 2u);
}

TEST(Unit02_E800Numbers, AWaitByteInTheIoWindowHandsOverBeforeTheIncrement) {
  struct Case {
    uint16_t d;
    long site;
  } cases[] = {{0x1F19, 0xEEAB}, {0x1F1A, 0xEE9A}, {0x5F19, 0xEE9A}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.d);
    enter(kM0X1, 0x7E, k.d);
    g_ram[0x1FFF] = 0xFF;  // the byte at D = $1F19
    EXPECT_EQ(call_jsr(bank_02_EE91_M0X1), 0);
    EXPECT_EQ(tier_pc(), k.site);
  }
}

TEST(Unit02_E800Numbers, TheEntriesHandOverWithTheStackInTheWindow) {
  const auto setup = [](uint8_t p) {
    return [p] {
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      g_cpu.d = 0x0A00;
      g_ram[0x0AE6] = 0xFF;
      rh_unpack_p(&g_cpu, p);
    };
  };
  expect_entry_hand_overs(bank_02_ED98_M1X1, 0xED98, setup(kM1X1));
  expect_entry_hand_overs(bank_02_EDFC_M1X1, 0xEDFC, setup(kM1X1));
  expect_entry_hand_overs(bank_02_EE1F_M0X1, 0xEE1F, setup(kM0X1));
  expect_entry_hand_overs(bank_02_EE91_M0X1, 0xEE91, setup(kM0X1));
}

}  // namespace

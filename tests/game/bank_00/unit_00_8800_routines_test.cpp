// The routines of $00:8800-$8FFF as generated, called directly on the fake
// machine: results, registers and flags, the work cells, cycle totals, the
// hand-over points and yields. The interpreter's side of a hand-over is the
// differential test's business.
#include <array>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Each test starts from a reset machine. Tests that loop over cases call reset_machine() again per
// case, because registers, memory and the recorded calls of one case would show in the next.
class Unit8800 : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// The PC of the last instruction the native code ran (a return tells the exit).
long last_pc() { return g_fake->insn_pcs.empty() ? -1 : (long)g_fake->insn_pcs.back(); }

// 5C is not zero, so no group flips until a test clears its byte. The bus gets a raw pointer into
// the vector, so the vector must not be resized after this call.
void with_save_ram() {
  g_fake->cart.sram.assign(0x2000, 0x5C);
  bus_set_sram(g_fake->cart.sram.data(), 0x2000);
}

// ---------------------------------------------------------------- $89C6

constexpr uint16_t kSlotBytes[6] = {0x0027, 0x0077, 0x03B3, 0x0403, 0x073F, 0x078F};
// The values probe the 8-bit wrap: FA with bit 2 flipped is FE, and its followers run FF, 00, 01.
constexpr uint8_t kFirstTiles[6] = {0xFA, 0x04, 0x10, 0x33, 0xFF, 0x7B};

// Six groups of four sprites, four bytes per sprite, with the tile at offset 2: group 0 uses 0C42,
// 0C46, 0C4A and 0C4E, group 5 starts at 0C92. EE in the three followers shows whether a step has
// rewritten them.
void fill_sprites() {
  for (int g = 0; g < 6; g++)
    for (int s = 0; s < 4; s++) g_ram[0x0C02 + 0x40 + 0x10 * g + 4 * s] = s ? 0xEE : kFirstTiles[g];
}

// A step costs 106 cycles with no group to flip and 44 more per flipped group: 106 + 44 = 150 for
// one, 106 + 6 * 44 = 370 for all. X is left at the offset of the last flipped group, 40 + 10 * g,
// so group 2 gives 60 and group 5 gives 90; without a flip it is the low byte of the X at entry.
TEST_F(Unit8800, SpriteAnimation) {
  struct Case {
    const char* name;
    uint16_t gate;
    uint8_t timer, zero;  // zero: bit g set makes group g's save-RAM byte 0
    uint8_t timer_after;
    bool step;
    uint64_t cycles;
    uint16_t a, x;
  } cases[] = {
      {"gate clear", 0xFF7F, 5, 0x3F, 5, false, 29, 0x0000, 0x1234},
      {"counting", 0x0080, 5, 0x3F, 4, false, 45, 0x0C00, 0x0034},
      {"timer 80", 0x0080, 0x80, 0x3F, 0x7F, false, 45, 0x0C00, 0x0034},
      {"timer 0, none zero", 0x0080, 0x00, 0x00, 12, true, 106, 0x0C20, 0x0034},
      {"timer 81, none zero", 0x0080, 0x81, 0x00, 12, true, 106, 0x0C20, 0x0034},
      {"all six zero", 0x0080, 0xC0, 0x3F, 12, true, 370, 0x0C20, 0x0090},
      {"only 03B3 zero", 0x0080, 0x00, 0x04, 12, true, 150, 0x0C20, 0x0060},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    reset_machine();
    with_save_ram();
    rh_unpack_p(&g_cpu, 0x4D);  // V, D, I and C set
    g_cpu.a = 0xBEEF, g_cpu.x = 0x1234, g_cpu.y = 0x5678, g_cpu.d = 0x3456;
    set_ram_word(0x00DE, k.gate);
    g_ram[0x010D] = k.timer;
    g_ram[0x00D2] = 0x41;
    fill_sprites();
    for (int g = 0; g < 6; g++)
      if (k.zero >> g & 1) g_fake->cart.sram[kSlotBytes[g]] = 0;
    ASSERT_EQ(call_jsr(bank_00_89C6_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
    EXPECT_EQ(g_ram[0x010D], k.timer_after);
    // A step sets bit 5: 41 becomes 61.
    EXPECT_EQ(g_ram[0x00D2], k.step ? 0x61 : 0x41);
    EXPECT_EQ(g_cpu.a, k.a);
    EXPECT_EQ(g_cpu.x, k.x);
    // An open gate passes through 8-bit index registers, which drops the high byte of Y; a clear
    // gate returns before that.
    EXPECT_EQ(g_cpu.y, k.gate & 0x80 ? 0x0078 : 0x5678);
    EXPECT_EQ(g_cpu.d, 0x3456);
    EXPECT_EQ(g_cpu.p, 0x4D) << "N, Z from D; C, V, D, I kept; 16-bit";
    EXPECT_EQ(rh_pack_p(&g_cpu), g_cpu.p);
    for (int g = 0; g < 6; g++) {
      uint16_t base = (uint16_t)(0x0C02 + 0x40 + 0x10 * g);
      // A group changes when a step is due and its save-RAM byte is 0. Either condition alone must
      // leave its first tile and the EE markers as they were.
      bool flipped = k.step && (k.zero >> g & 1);
      uint8_t first = flipped ? (uint8_t)(kFirstTiles[g] ^ 4) : kFirstTiles[g];
      EXPECT_EQ(g_ram[base], first) << "group " << g;
      for (int s = 1; s < 4; s++)
        EXPECT_EQ(g_ram[base + 4 * s], flipped ? (uint8_t)(first + s) : 0xEE) << "group " << g << " sprite " << s;
    }
    // The routine reads these bytes to choose the groups and must not write them: each is still
    // the 0 or the 5C that was put there.
    for (uint16_t off : kSlotBytes) EXPECT_TRUE(g_fake->cart.sram[off] == 0 || g_fake->cart.sram[off] == 0x5C);
  }
}

// Two flip steps give every group its first tile back, and the next three
// follow it.
TEST_F(Unit8800, TwoFlipStepsRestoreTheFirstTiles) {
  with_save_ram();
  for (uint16_t off : kSlotBytes) g_fake->cart.sram[off] = 0;
  set_ram_word(0x00DE, 0x0080);
  fill_sprites();
  for (int n = 0; n < 2; n++) {
    // A step reloads the timer with 12, so without this store the second call would count down to
    // 11 and flip nothing.
    g_ram[0x010D] = 0;
    ASSERT_EQ(call_jsr(bank_00_89C6_M0X0), 0);
  }
  EXPECT_EQ(g_ram[0x0C42], 0xFA);
  EXPECT_EQ(g_ram[0x0C46], 0xFB);
  EXPECT_EQ(g_ram[0x0C4A], 0xFC);
  EXPECT_EQ(g_ram[0x0C4E], 0xFD);
  EXPECT_EQ(g_ram[0x0C52], 0x04);
  // The last sprite of group 1: 04 flips to 00 and back to 04, and the third follower is 04 + 3.
  EXPECT_EQ(g_ram[0x0C5E], 0x07);
}

// With D = 0 the two kinds of access separate. The first tile is reached through the direct page
// at D + X + 2 = 0042, while the three followers go to the fixed addresses 0C06, 0C0A and 0C0E
// plus X. A ends with the last tile, 01, in its low byte and keeps its high byte.
TEST_F(Unit8800, GroupFlipByDispatch) {
  rh_unpack_p(&g_cpu, 0x30);
  g_cpu.a = 0x9900, g_cpu.x = 0x40, g_cpu.d = 0x0000;
  g_ram[0x0042] = 0xFA;
  ASSERT_EQ(call_jsr(bank_00_8A2A_M1X1), 0);
  EXPECT_EQ(g_ram[0x0042], 0xFE);
  EXPECT_EQ(g_ram[0x0C46], 0xFF);
  EXPECT_EQ(g_ram[0x0C4A], 0x00);
  EXPECT_EQ(g_ram[0x0C4E], 0x01);
  EXPECT_EQ(g_cpu.a, 0x9901);
  EXPECT_EQ(g_cpu.x, 0x40);
  EXPECT_EQ(g_cpu.cycles, 37u);

  // The direct-page byte would be $2000: the interpreter does it all.
  reset_machine();
  rh_unpack_p(&g_cpu, 0x30);
  g_cpu.x = 0, g_cpu.d = 0x1FFE;
  ASSERT_EQ(call_jsr(bank_00_8A2A_M1X1), 0);
  EXPECT_EQ(tier_pc(), 0x8A2A);
  EXPECT_EQ(g_cpu.cycles, 0u);
  // The first follower for X = 0 is still clear: the hand-over comes before any store.
  EXPECT_EQ(g_ram[0x0C06], 0);
}

// SEP #$30 at $89D3 clears the high bytes of X and Y; REP #$30 at $8A26
// does not bring them back. Yields at each boundary give the order.
TEST_F(Unit8800, WidthSwitchesOfTheAnimation) {
  set_ram_word(0x00DE, 0x0080);
  g_ram[0x010D] = 5;
  g_cpu.x = 0x1234, g_cpu.y = 0x5678;
  g_fake->deadline_at = 8;  // the boundary after the SEP at $89D3
  ASSERT_EQ(call_jsr(bank_00_89C6_M0X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x89D5);
  EXPECT_EQ(g_cpu.x, 0x0034);
  EXPECT_EQ(g_cpu.y, 0x0078);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 1);
  EXPECT_EQ(g_cpu.p & 0x30, 0x30);
}

// ---------------------------------------------------------------- $8A55-$8A61

TEST_F(Unit8800, BoundedIndexStep) {
  // Below its range an index becomes 0, or count - 1 with its upper flag bit set. Above it, it
  // becomes count - 1, or 0 with the lower bit alone. So 8A61 takes 4 of 5 to 5, and flags 0 give
  // 4, 1 gives 0 and 3 gives 4. With a count of 0, count - 1 is FF. A returns the second index;
  // the exit is 8A93 when that index was set to count - 1 and 8A9C otherwise.
  struct Case {
    RecompFn fn;
    uint8_t first, second, count1, flags;
    uint8_t want_first, want_second, a;
    long exit;
    bool z;
  } cases[] = {
      {bank_00_8A5D_M1X1, 0, 1, 5, 0x00, 0, 1, 1, 0x8A9C, false},
      {bank_00_8A5D_M1X1, 0, 1, 5, 0x02, 4, 1, 1, 0x8A9C, false},
      {bank_00_8A61_M1X1, 4, 1, 5, 0x00, 4, 1, 1, 0x8A9C, false},
      {bank_00_8A61_M1X1, 4, 1, 5, 0x01, 0, 1, 1, 0x8A9C, false},
      {bank_00_8A61_M1X1, 4, 1, 5, 0x03, 4, 1, 1, 0x8A9C, false},
      {bank_00_8A55_M1X1, 1, 0, 5, 0x08, 1, 2, 2, 0x8A93, false},
      {bank_00_8A59_M1X1, 1, 2, 5, 0x04, 1, 0, 0, 0x8A9C, true},
      {bank_00_8A59_M1X1, 1, 2, 5, 0x0C, 1, 2, 2, 0x8A93, false},
      {bank_00_8A61_M1X1, 3, 1, 0, 0x00, 0xFF, 1, 1, 0x8A9C, false},  // count 0
      {bank_00_8A61_M1X1, 3, 1, 0, 0x01, 0, 1, 1, 0x8A9C, false},
      {bank_00_8A61_M1X1, 0x7F, 1, 0x80, 0x00, 0, 1, 1, 0x8A9C, false},  // $80 counts as below
      {bank_00_8A61_M1X1, 0x7F, 1, 0x80, 0x02, 0x7F, 1, 1, 0x8A9C, false},
      {bank_00_8A55_M1X1, 9, 2, 5, 0x00, 4, 1, 1, 0x8A9C, false},  // the other index normalised
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "first " << (int)k.first << " second " << (int)k.second << " flags "
                                    << (int)k.flags);
    reset_machine();
    rh_unpack_p(&g_cpu, 0x30);
    g_cpu.a = 0x7700, g_cpu.d = 0x1000;
    g_ram[0x1001] = k.first, g_ram[0x1002] = k.second, g_ram[0x1003] = k.count1, g_ram[0x1004] = 3;
    // F0 fills the upper half of the flag byte, which must not affect the result.
    g_ram[0x1095] = (uint8_t)(k.flags | 0xF0);
    ASSERT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_ram[0x1001], k.want_first);
    EXPECT_EQ(g_ram[0x1002], k.want_second);
    // A is 8 bits wide, so 77 stays in the high byte above the second index.
    EXPECT_EQ(g_cpu.a, 0x7700 | k.a);
    EXPECT_EQ(last_pc(), k.exit);
    EXPECT_EQ(g_cpu.flag_z, k.z);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// 2 and 1 remain inside their ranges after a step either way, so the flags aren't read and the
// totals are those of the shortest path. 8A61 takes three cycles fewer than the other entries.
TEST_F(Unit8800, BoundedIndexStepTotalsInRange) {
  struct Case {
    RecompFn fn;
    uint64_t cycles;
  } cases[] = {{bank_00_8A55_M1X1, 36}, {bank_00_8A59_M1X1, 36}, {bank_00_8A5D_M1X1, 36}, {bank_00_8A61_M1X1, 33}};
  for (const Case& k : cases) {
    reset_machine();
    rh_unpack_p(&g_cpu, 0x30);
    g_cpu.d = 0x1000;
    g_ram[0x1001] = 2, g_ram[0x1002] = 1, g_ram[0x1003] = 5, g_ram[0x1004] = 3;
    ASSERT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
    // The last comparison sets these flags: the second index is 0, 1 or 2 by then, below its count
    // of 3, so the subtraction borrows.
    EXPECT_EQ(g_cpu.flag_c, 0);
    EXPECT_EQ(g_cpu.flag_n, 1);  // 1 - 3
  }
}

// D = $1F6B puts the range flags at $2000: reached only when an index is out
// of range, and then handed over at that load.
TEST_F(Unit8800, BoundedIndexStepGuards) {
  // Each way out of range has its own load of the flags: 8A6B for the first index too high, 8A78
  // for it below 0, 8A88 and 8A94 for the second in the same order. In the last two rows the
  // stepped index itself is at 2000 (1FFF + 1 and 1FFE + 2), so the hand-over comes at the entry.
  struct Case {
    RecompFn fn;
    uint16_t d;
    uint8_t first, second;
    long tier;
  } cases[] = {
      {bank_00_8A61_M1X1, 0x1F6B, 1, 1, -1},     {bank_00_8A61_M1X1, 0x1F6B, 4, 1, 0x8A6B},
      {bank_00_8A5D_M1X1, 0x1F6B, 0, 1, 0x8A78}, {bank_00_8A59_M1X1, 0x1F6B, 1, 2, 0x8A88},
      {bank_00_8A55_M1X1, 0x1F6B, 1, 0, 0x8A94}, {bank_00_8A61_M1X1, 0x1FFF, 1, 1, 0x8A61},
      {bank_00_8A55_M1X1, 0x1FFE, 1, 1, 0x8A55},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.d << " tier " << k.tier);
    reset_machine();
    rh_unpack_p(&g_cpu, 0x30);
    g_cpu.d = k.d;
    uint16_t r = k.d;
    g_ram[(uint16_t)(r + 1)] = k.first, g_ram[(uint16_t)(r + 2)] = k.second;
    g_ram[(uint16_t)(r + 3)] = 5, g_ram[(uint16_t)(r + 4)] = 3;
    ASSERT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

// ---------------------------------------------------------------- $8B08, $8B68

TEST_F(Unit8800, ShortEntry8B08) {
  // With carry set, B003 becomes 0 with carry and zero, and 3003 becomes 8000 with overflow and
  // negative. X takes its increment first, so its flags are overwritten by the addition and have
  // to be checked by the yield below.
  struct Case {
    uint16_t a, x;
    uint16_t want_a, want_x;
    bool c, z, v, n;
  } cases[] = {
      {0xB003, 0x0010, 0x0000, 0x0011, true, true, false, false},
      {0x3003, 0xFFFF, 0x8000, 0x0000, false, false, true, true},
  };
  for (const Case& k : cases) {
    reset_machine();
    rh_unpack_p(&g_cpu, 0x01);
    g_cpu.a = k.a, g_cpu.x = k.x;
    // With false, S is seen as it was at the hand-over: 01F0 less the two bytes of the caller's
    // JSR is 01EE.
    g_fake->tier_down_returns = false;
    ASSERT_EQ(call_jsr(bank_00_8B08_M0X0), 0);
    EXPECT_EQ(tier_pc(), 0x8B0C);
    EXPECT_EQ(g_cpu.a, k.want_a);
    EXPECT_EQ(g_cpu.x, k.want_x);
    EXPECT_EQ(g_cpu.flag_c, k.c);
    EXPECT_EQ(g_cpu.flag_z, k.z);
    EXPECT_EQ(g_cpu.flag_v, k.v);
    EXPECT_EQ(g_cpu.flag_n, k.n);
    EXPECT_EQ(g_cpu.cycles, 5u);
    EXPECT_EQ(g_cpu.s, 0x01EE);
  }
  // After the increment alone: X = 0 and Z = 1.
  reset_machine();
  g_cpu.x = 0xFFFF;
  // The increment takes two cycles, so the deadline falls on the boundary right after it.
  g_fake->deadline_at = 2;
  ASSERT_EQ(call_jsr(bank_00_8B08_M0X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x8B09);
  EXPECT_EQ(g_cpu.x, 0);
  EXPECT_EQ(g_cpu.flag_z, 1);
}

TEST_F(Unit8800, LoneReturn) {
  rh_unpack_p(&g_cpu, 0xFF);
  g_cpu.a = 0x1234, g_cpu.x = 0x56, g_cpu.y = 0x78, g_cpu.d = 0x4321, g_cpu.db = 0x12;
  // Taken after the unpack, so that the comparison is with the status the machine really holds.
  const uint8_t p = g_cpu.p;
  ASSERT_EQ(call_jsr(bank_00_8B68_M1X1), 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_cpu.cycles, 6u);
  EXPECT_EQ(g_cpu.a, 0x1234);
  EXPECT_EQ(g_cpu.x, 0x56);
  EXPECT_EQ(g_cpu.y, 0x78);
  EXPECT_EQ(g_cpu.d, 0x4321);
  EXPECT_EQ(g_cpu.db, 0x12);
  EXPECT_EQ(g_cpu.p, p);
  EXPECT_EQ(rh_pack_p(&g_cpu), p);
}

// ---------------------------------------------------------------- gates

TEST_F(Unit8800, GatesCallTheWorkRamRoutineThroughTheInterpreter) {
  // The two gates have the same form and differ in the routine they call and the address of the
  // JSL. D2 = 0 and D7 = 7FFF is the highest pair that still opens them.
  struct Case {
    RecompFn fn;
    uint32_t target, site;
  } cases[] = {{bank_00_8B69_M0X0, 0x00012F, 0x8B73}, {bank_00_8B88_M0X0, 0x00014F, 0x8B92}};
  for (const Case& k : cases) {
    reset_machine();
    g_cpu.db = 0x7E;
    set_ram_word(0x00D2, 0);
    set_ram_word(0x00D7, 0x7FFF);
    uint16_t s_in = 0, a_in = 0;
    uint8_t pb_in = 0xFF;
    // Stands in for the work-RAM routine. It notes the state the call arrives with, then pops the
    // three bytes of the JSL frame as an RTL would.
    g_fake->on_interp_call = [&](CpuState* c) {
      s_in = c->s, pb_in = c->pb, a_in = c->a;
      c->s = (uint16_t)(c->s + 3);  // the routine's RTL
      rh_unpack_p(c, 0x31);         // it returns in other widths
    };
    ASSERT_EQ(call_jsr(k.fn), 0);
    auto calls = calls_of("interp_call");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, k.target);
    EXPECT_EQ(calls[0].site, k.site);
    EXPECT_EQ(calls[0].extra, 3u);
    // 01F0 less two bytes for the JSR and three for the JSL.
    EXPECT_EQ(s_in, 0x01EB);
    EXPECT_EQ(pb_in, 0x00);
    EXPECT_EQ(a_in, 0x7FFF);
    // The frame holds the bank, then the address of the JSL's last byte, high before low: for the
    // site 8B73 that is 00, 8B, 76. RTL adds one to it to find the next instruction.
    EXPECT_EQ(g_ram[0x01EE], 0x00);
    EXPECT_EQ(g_ram[0x01ED], 0x8B);
    EXPECT_EQ(g_ram[0x01EC], (k.site + 3) & 0xFF);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    // The routine came back with P = 31. The gate has to return to 16-bit registers and still pass
    // the routine's carry on.
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(tier_pc(), -1);
  }
}

// On this road the gate pushes return frames by itself and then hands over. 8B69 pushes two,
// ending in 8B76 and 8B84, and 8B88 one, ending in 8B95; the first frame matches what the JSL
// would have pushed.
TEST_F(Unit8800, GatesTakeTheInterpreterRoad) {
  struct Case {
    RecompFn fn;
    uint16_t d2, d7;
    std::vector<uint8_t> pushed;  // from $01EE down
    long tier;
  } cases[] = {
      {bank_00_8B69_M0X0, 0x0000, 0x8000, {0x80, 0x8B, 0x76, 0x80, 0x8B, 0x84}, 0x8B82},
      {bank_00_8B69_M0X0, 0x0100, 0x0000, {0x80, 0x8B, 0x76, 0x80, 0x8B, 0x84}, 0x8B82},  // byte $00D3
      {bank_00_8B69_M0X0, 0x0001, 0x0000, {0x80, 0x8B, 0x76, 0x80, 0x8B, 0x84}, 0x8B82},
      {bank_00_8B88_M0X0, 0x0000, 0xFFFF, {0x80, 0x8B, 0x95}, 0x8B9D},
      {bank_00_8B88_M0X0, 0x2000, 0x0000, {0x80, 0x8B, 0x95}, 0x8B9D},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.tier << " " << k.d2 << " " << k.d7);
    reset_machine();
    // The pushed bank and the hand-over target must both carry 80, the bank the code was entered
    // through, not a constant 00.
    g_cpu.pb = 0x80;  // entered through the mirror bank
    set_ram_word(0x00D2, k.d2);
    set_ram_word(0x00D7, k.d7);
    g_fake->tier_down_returns = false;
    ASSERT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), k.tier);
    EXPECT_EQ(calls_of("tier_down")[0].target, 0x800000u | (uint32_t)k.tier);
    // The extra value is S at the gate's entry, not the lower S that remains after the pushes.
    EXPECT_EQ(calls_of("tier_down")[0].extra, 0x01EEu);
    for (size_t i = 0; i < k.pushed.size(); i++) EXPECT_EQ(g_ram[0x01EE - i], k.pushed[i]) << i;
    EXPECT_EQ(g_cpu.s, 0x01EE - k.pushed.size());
    // $00D7 is loaded when $00D2 is 0, so A shows which of the two words closed the gate.
    EXPECT_EQ(g_cpu.a, k.d2 ? k.d2 : k.d7);
    EXPECT_TRUE(calls_of("interp_call").empty());
  }
}

// A non-zero result of the work-RAM call: PB comes back unless a yield is
// unwinding, and the gate passes the result on less one.
TEST_F(Unit8800, GateCallResults) {
  // 1 becomes 0 and 3 becomes 2, one native frame less to unwind. The routine changes PB to 12, so
  // 80 afterwards proves that the gate has restored it, and 12 that a yield kept the bank it must
  // resume in.
  struct Case {
    int32_t result;
    bool yield;
    int32_t want;
    uint8_t pb;
  } cases[] = {{1, false, 0, 0x80}, {3, false, 2, 0x80}, {RECOMP_YIELD, true, RECOMP_YIELD - 1, 0x12}};
  for (RecompFn fn : {bank_00_8B69_M0X0, bank_00_8B88_M0X0})
    for (const Case& k : cases) {
      reset_machine();
      g_cpu.pb = 0x80;
      g_fake->interp_result = k.result;
      g_fake->on_interp_call = [&](CpuState* c) {
        c->pb = 0x12;
        g_fake->yield_flag = k.yield;
      };
      EXPECT_EQ(call_jsr(fn), k.want);
      EXPECT_EQ(g_cpu.pb, k.pb);
      // The native call record must be balanced on these early exits too, not just on a normal
      // return.
      EXPECT_EQ(recomp_stack_depth(), 0);
      // The JSL is the last instruction run: nothing after it may execute once the result is
      // non-zero.
      EXPECT_EQ(g_fake->insn_pcs.back(), fn == bank_00_8B69_M0X0 ? 0x8B73 : 0x8B92);
    }
}

// ---------------------------------------------------------------- $8BFD

TEST_F(Unit8800, AutoRepeatCounter) {
  // A trigger is copied to the output and sets the count to 25. A held word alone is copied when
  // the decremented count is negative, and then the count restarts at 5; a count of 1 goes to 0
  // and leaves the output 0. With neither, the count isn't touched.
  struct Case {
    uint16_t trigger, hold, count;
    uint16_t out, count_after, a;
    uint64_t cycles, cycles_odd_d;
  } cases[] = {
      {0x0040, 0x1234, 0x0003, 0x0040, 25, 0x0019, 28, 32},
      {0x0000, 0x0010, 0x0000, 0x0010, 5, 0x0005, 42, 48},
      {0x0000, 0x0010, 0x8001, 0x0010, 5, 0x0005, 42, 48},
      {0x0000, 0x0010, 0x0001, 0x0000, 0, 0x0010, 32, 36},
      {0x0000, 0x0000, 0x0007, 0x0000, 7, 0x0000, 23, 26},
  };
  for (const Case& k : cases)
    for (uint16_t d : {0x1000, 0x1001}) {
      SCOPED_TRACE(testing::Message() << std::hex << k.trigger << " " << k.hold << " " << k.count << " d " << d);
      reset_machine();
      rh_unpack_p(&g_cpu, 0x4D);
      g_cpu.x = 0x1111, g_cpu.y = 0x2222, g_cpu.d = d;
      // FFFF lets the test see that the output word is cleared even when nothing is copied to it.
      set_ram_word(d + 0x07, 0xFFFF);
      set_ram_word(d + 0x09, k.count);
      set_ram_word(d + 0x92, k.hold);
      set_ram_word(d + 0x94, k.trigger);
      ASSERT_EQ(call_jsr(bank_00_8BFD_M0X0), 0);
      EXPECT_EQ(ram_word(d + 0x07), k.out);
      EXPECT_EQ(ram_word(d + 0x09), k.count_after);
      EXPECT_EQ(g_cpu.a, k.a);
      // A direct-page access takes one more cycle when the low byte of D is not 0. The first case
      // makes four of them, 28 + 4 = 32, and the last one three, 23 + 3 = 26.
      EXPECT_EQ(g_cpu.cycles, d & 0xFF ? k.cycles_odd_d : k.cycles);
      EXPECT_EQ(g_cpu.x, 0x1111);
      EXPECT_EQ(g_cpu.y, 0x2222);
      // The mask 7D leaves out N and Z, which follow the last value handled.
      EXPECT_EQ(g_cpu.p & 0x7D, 0x4D) << "V, M, X, D, I, C kept";
    }
}

// The words at D + offset on both sides of $2000 and of the bank end.
TEST_F(Unit8800, AutoRepeatCounterGuards) {
  // The store to D + 07 at 8BFD comes first, then the load of D + 94 at 8BFF. 1FF7 puts the store
  // at 1FFE and the load at 208B; 1FF8 moves the store to 1FFF, where its high byte would be at
  // 2000. 1F6A + 94 = 1FFE fits whole, and FF6B + 94 = FFFF would wrap.
  struct Case {
    uint16_t d;
    long tier;
  } cases[] = {{0x1FF7, 0x8BFF}, {0x1FF8, 0x8BFD}, {0xFFF8, 0x8BFD}, {0x1F6A, -1}, {0x1F6B, 0x8BFF}, {0xFF6B, 0x8BFF}};
  for (const Case& k : cases) {
    reset_machine();
    g_cpu.d = k.d;
    set_ram_word((uint16_t)(k.d + 0x07), 0xFFFF);
    ASSERT_EQ(call_jsr(bank_00_8BFD_M0X0), 0);
    EXPECT_EQ(tier_pc(), k.tier) << std::hex << k.d;
    // The output word is cleared natively unless its own store hands over
    // (D = $FFxx puts it in ROM).
    if (k.d < 0x2000) {
      EXPECT_EQ(ram_word((uint16_t)(k.d + 0x07)), k.tier == 0x8BFD ? 0xFFFF : 0) << std::hex << k.d;
    }
  }
}

// ---------------------------------------------------------------- $8C1B, $8D8A

TEST_F(Unit8800, CellAddress) {
  // Bits 0-2 are the column and bits 3-5 the row: v = column + 16 * row, address = 8000 + 30 * v.
  // 3F gives v = 77 and 8000 + 1650 = 9650. Bits 6 and 7 drop out, so C7 gives the same as 07.
  struct Case {
    uint8_t n;
    uint16_t address, v;
  } cases[] = {{0x00, 0x8000, 0}, {0x01, 0x8030, 1},   {0x07, 0x8150, 7},   {0x08, 0x8300, 16},
               {0x3F, 0x9650, 0x77}, {0xFE, 0x9620, 0x76}, {0xC7, 0x8150, 7}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)k.n);
    // Through $8D8A: X = A = the address, C = 0, N = 1, Z = 0; 18 + 75 cycles.
    reset_machine();
    rh_unpack_p(&g_cpu, 0x63);  // V, M, Z, C
    g_cpu.a = (uint16_t)(0xAB00 | k.n), g_cpu.x = 0x4444, g_cpu.y = 0x5555;
    ASSERT_EQ(call_jsr(bank_00_8D8A_M1X0), 0);
    EXPECT_EQ(g_cpu.x, k.address);
    EXPECT_EQ(g_cpu.a, k.address);
    EXPECT_EQ(g_cpu.y, 0x5555);
    EXPECT_EQ(g_cpu.flag_c, 0);
    EXPECT_EQ(g_cpu.flag_n, 1);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.flag_v, 1);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.cycles, 93u);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    // The return address of the JSR at 8D8E is that of its last byte, 8D90.
    EXPECT_EQ(g_ram[0x01EE], 0x8D);
    EXPECT_EQ(g_ram[0x01ED], 0x90);

    // $8C1B alone: X = v, every flag as at entry; 75 cycles.
    reset_machine();
    // A status with N, M and Z set differs from what the arithmetic would leave, so equality at
    // the end shows that the routine restores P.
    rh_unpack_p(&g_cpu, 0xA2);  // N, M, Z
    g_cpu.a = (uint16_t)(0xAB00 | k.n), g_cpu.x = 0x4444;
    ASSERT_EQ(call_jsr(bank_00_8C1B_M1X0), 0);
    EXPECT_EQ(g_cpu.a, k.address);
    EXPECT_EQ(g_cpu.x, k.v);
    EXPECT_EQ(g_cpu.p, 0xA2);
    EXPECT_EQ(rh_pack_p(&g_cpu), 0xA2);
    EXPECT_EQ(g_ram[0x01EE], 0xA2) << "the saved status byte";
    EXPECT_EQ(g_cpu.cycles, 75u);
  }
  // No cell: X = $FFFF, C = 1, A kept, no call; 14 cycles.
  reset_machine();
  rh_unpack_p(&g_cpu, 0x20);
  g_cpu.a = 0x12FF;
  ASSERT_EQ(call_jsr(bank_00_8D8A_M1X0), 0);
  EXPECT_EQ(g_cpu.x, 0xFFFF);
  EXPECT_EQ(g_cpu.a, 0x12FF);
  EXPECT_EQ(g_cpu.flag_c, 1);
  EXPECT_EQ(g_cpu.flag_n, 1);
  EXPECT_EQ(g_cpu.flag_z, 0);
  EXPECT_EQ(g_cpu.cycles, 14u);
  for (const Mark& m : g_marks) EXPECT_EQ(m.func, "bank_00_8D8A_M1X0");
}

// The JSR at $8D8E calls $8C1B's function directly (a nested native frame).
TEST_F(Unit8800, CellAddressCallsTheNumberRoutineNatively) {
  rh_unpack_p(&g_cpu, 0x20);
  g_cpu.a = 0x0001;
  ASSERT_EQ(call_jsr(bank_00_8D8A_M1X0), 0);
  EXPECT_TRUE(calls_of("interp_call").empty());
  bool nested = false;
  for (const Mark& m : g_marks) nested |= m.func == "bank_00_8C1B_M1X0";
  EXPECT_TRUE(nested);
}

// S = $6006 at $8C1B: the status save and the push run natively (S = $6003),
// the pull at $8C27 hands over.
TEST_F(Unit8800, CellNumberStackWindow) {
  // Started at 6008, S is 6006 after the caller's JSR, 6005 after the status byte and 6003 after
  // the two-byte push.
  rh_unpack_p(&g_cpu, 0x20);
  g_cpu.a = 0x0009;
  g_fake->tier_down_returns = false;
  ASSERT_EQ(call_jsr(bank_00_8C1B_M1X0, 0x6008), 0);
  EXPECT_EQ(tier_pc(), 0x8C27);
  EXPECT_EQ(g_cpu.s, 0x6003);
}

// The stack-relative word at S + 1 of $8C2C: S = $FFFE would wrap past
// $FFFF and hands over, $FFFD does not (the stack bytes are ROM there).
TEST_F(Unit8800, CellNumberStackRelativeGuard) {
  // 0003 - 5 wraps to FFFE, whose word at S + 1 would begin at FFFF and end in the next bank. 0002
  // - 5 is FFFD, and its word at FFFE and FFFF still fits.
  struct Case {
    uint16_t s;  // before the caller's JSR; S at $8C2C is 5 lower
    long tier;
  } cases[] = {{0x0003, 0x8C2C}, {0x0002, -1}};
  for (const Case& k : cases) {
    reset_machine();
    rh_unpack_p(&g_cpu, 0x20);
    ASSERT_EQ(call_jsr(bank_00_8C1B_M1X0, k.s), 0);
    EXPECT_EQ(tier_pc(), k.tier) << std::hex << k.s;
  }
}


// ---------------------------------------------------------------- $8C3D

uint16_t far_word(uint32_t a24) { return ram_word(a24 - 0x7E0000); }

// A count-display case: the road (bit 1 of $00D8), the cell, its table
// byte, the palette inputs, the old high byte b at X + 1, the count.
struct Display {
  uint8_t d8, i, t, da, b14, b, c;
};

// What the display words must be, as the routine's rule gives them.
void expect_display(const Display& k) {
  uint32_t x = k.d8 & 2 ? 0x7F17DA : 0x7E2D1A;
  // In the high byte of a tilemap word, bits 2-4 are the palette and bit 7 the vertical flip. 88
  // is palette 2, 9C is 7 and 94 is 5, each with the flip set. Palette 2 is used when bit 2 of
  // $00DA is clear or the byte at $0014 is exactly 1.
  uint8_t p = !(k.da & 4) || k.b14 == 1 ? 0x88 : k.da & 0x10 ? 0x9C : 0x94;
  // u keeps all of the old byte but its palette; v also drops the flip and takes palette 2. An old
  // FF gives u = EB and v = 6B for the 88 case.
  uint8_t u = (uint8_t)((k.b & 0xE3) | p), v = (uint8_t)((k.b & 0x63) | 0x08);
  uint8_t q = k.c / 10;
  uint8_t w[4];
  // Three forms: two filler tiles 45 for a cell without a count, a filler and one digit below ten,
  // two digits otherwise. The tens part has no upper limit: 255 gives q = 25 and the tiles 99 and
  // 85.
  if (k.i < 0x29 || k.i == 0x2C) w[0] = 0x45, w[1] = u, w[2] = 0x45, w[3] = u;
  else if (q == 0) w[0] = 0x45, w[1] = u, w[2] = (uint8_t)(0x80 + k.c), w[3] = v;
  else w[0] = (uint8_t)(0x80 + q), w[1] = v, w[2] = (uint8_t)(0x80 + k.c % 10), w[3] = v;
  for (int j = 0; j < 4; j++) EXPECT_EQ(g_ram[x - 0x7E0000 + j], w[j]) << "display byte " << j;
  EXPECT_EQ(g_cpu.x, (uint16_t)x);
  // The high byte of A is a leftover of the path taken: the cell number, the filler tile or the
  // attribute u. The low byte 80 is the bit set in $00D4 at the end.
  uint8_t high = k.i < 0x29 || k.i == 0x2C ? k.i : q == 0 ? 0x45 : u;
  EXPECT_EQ(g_cpu.a, (uint16_t)(high << 8 | 0x80));
}

void set_display(const Display& k, uint32_t fn_p) {
  reset_machine();
  rh_unpack_p(&g_cpu, (uint8_t)fn_p);
  g_cpu.a = 0x1357, g_cpu.x = 0xAAAA, g_cpu.y = 0xBB77;
  g_cpu.db = 0x7E;
  // F5 leaves bit 1 to the case, since it chooses the road, and sets bits that must not matter.
  g_ram[0x00D8] = (uint8_t)(k.d8 | 0xF5);
  g_ram[0x1031] = k.i, g_ram[0x1030] = k.c;
  g_ram[0x00DA] = k.da, g_ram[0x0014] = k.b14;
  g_ram[0x00D4] = 0x15;
  rom(0x049800 + k.i) = k.t;
  uint32_t x = k.d8 & 2 ? 0x117DA : 0x2D1A;
  for (int j = 0; j < 4; j++) g_ram[x + j] = 0x5A;
  // The old byte goes to the first word alone. The second word's attribute keeps 5A beforehand, so
  // the expected bytes also prove that both new attributes derive from the first one.
  g_ram[x + 1] = k.b;
}

TEST_F(Unit8800, MetatileCountDisplay) {
  const Display cases[] = {
      {0x02, 0x28, 0, 0x00, 0, 0xFF, 33},  {0x02, 0x2C, 0, 0x04, 1, 0xFF, 33},  {0x00, 0x29, 0, 0x14, 0, 0xFF, 0},
      {0x00, 0x2B, 0, 0x04, 0, 0xFF, 7},   {0x02, 0x2D, 0, 0x10, 0, 0x00, 10},  {0x02, 0x30, 0, 0x04, 2, 0x00, 99},
      {0x00, 0x3F, 0, 0x14, 1, 0x00, 100}, {0x02, 0x31, 0, 0x14, 3, 0x9C, 255}, {0x00, 0x05, 0, 0x14, 0, 0x00, 5},
  };
  for (const Display& k : cases)
    for (uint8_t p : {0x00, 0x20}) {
      SCOPED_TRACE(testing::Message() << std::hex << "i " << (int)k.i << " c " << std::dec << (int)k.c << " p " << (int)p);
      set_display(k, p | 0xC3);
      ASSERT_EQ(call_jsr(p ? bank_00_8C3D_M1X0 : bank_00_8C3D_M0X0), 0);
      EXPECT_EQ(tier_pc(), -1);
      expect_display(k);
      uint8_t q = k.c / 10;
      bool shown = !(k.i < 0x29 || k.i == 0x2C);
      // Y holds the quotient when a count is shown. Otherwise it keeps its low byte 77 and loses
      // the BB to the 8-bit index width.
      EXPECT_EQ(g_cpu.y, !shown ? 0x0077 : q);
      EXPECT_EQ(g_cpu.p, p | 0xC3);
      EXPECT_EQ(g_cpu.db, 0x00) << "DB = PB";
      // Bit 7 is added to the 15 set before: the routine reports that it has written something.
      EXPECT_EQ(g_ram[0x00D4], 0x95);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

TEST_F(Unit8800, MetatileTilemapWords) {
  struct Case {
    uint8_t i, t;
    // The low byte is 2 * column + 20 * row of the cell, the high byte is the table byte + 0A
    // modulo 100. 3F with 04 gives EE and 0E; 07 with F6 gives 0E and 00, the carry being lost.
    // Bit 6 of the cell has no effect: 40 gives low byte 00.
    uint16_t w;
  } cases[] = {{0x00, 0x00, 0x0A00}, {0x3F, 0x04, 0x0EEE}, {0x07, 0xF6, 0x000E}, {0x40, 0x31, 0x3B00}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)k.i);
    Display d{0x02, k.i, k.t, 0x00, 0, 0x00, 0};
    set_display(d, 0x20);
    ASSERT_EQ(call_jsr(bank_00_8C3D_M1X0), 0);
    EXPECT_EQ(far_word(0x7F075A), k.w);
    EXPECT_EQ(far_word(0x7F075C), k.w + 1);
    // The second row of the 2 x 2 block lies 40 bytes further on, one tilemap row of 32 words. Its
    // tiles are 10 higher; EE + 11 is FF, so the sums do not carry into the attribute.
    EXPECT_EQ(far_word(0x7F079A), k.w + 0x10);
    EXPECT_EQ(far_word(0x7F079C), k.w + 0x11);
    // On this road the graphics address is not written.
    EXPECT_EQ(ram_word(0x00F2), 0);
    // Bit 2 of $00DA clear; 188 without a count, 232 with a count of 0.
    EXPECT_EQ(g_cpu.cycles, k.i < 0x29 ? 188u : 232u);
  }
  // Bit 1 clear: the graphics address and the table byte x 4, no cell words.
  Display d{0x00, 0x09, 0xC5, 0x00, 0, 0x00, 0};
  set_display(d, 0x00);
  ASSERT_EQ(call_jsr(bank_00_8C3D_M0X0), 0);
  // Cell 09 is column 1, row 1: v = 11 and 8000 + 330 = 8330. The table byte is multiplied in 8
  // bits, C5 * 4 = 314, which leaves 14.
  EXPECT_EQ(ram_word(0x00F2), 0x8330);
  EXPECT_EQ(g_ram[0x00F4], 0x14);
  for (uint32_t a = 0x1075A; a <= 0x1079D; a++) ASSERT_EQ(g_ram[a], 0) << std::hex << a;
  EXPECT_EQ(g_cpu.cycles, 240u);
}

// The count's own cost: 66 cycles with one digit, 59 + 7q with two.
TEST_F(Unit8800, MetatileCountCycles) {
  for (uint8_t c : {0, 9, 10, 45, 255}) {
    Display d{0x02, 0x30, 0, 0x00, 0, 0, c};
    set_display(d, 0x00);
    ASSERT_EQ(call_jsr(bank_00_8C3D_M0X0), 0);
    uint8_t q = c / 10;
    // Seven cycles for each ten taken off the count: 10 costs 59 + 7 = 66, the same as a single
    // digit, and 255 costs 59 + 175 = 234.
    EXPECT_EQ(g_cpu.cycles, 166u + (q ? 59u + 7u * q : 66u)) << (int)c;
  }
}

TEST_F(Unit8800, MetatileWithoutACell) {
  for (RecompFn fn : {bank_00_8C3D_M0X0, bank_00_8C3D_M1X0}) {
    reset_machine();
    // The M bit has to agree with the variant that is called: 20 is set for M1X0 and clear for
    // M0X0. The remaining bits, N and C, must come back from the saved status.
    rh_unpack_p(&g_cpu, fn == bank_00_8C3D_M1X0 ? 0xA1 : 0x81);
    const uint8_t p = g_cpu.p;
    g_cpu.a = 0x1357, g_cpu.x = 0xAAAA, g_cpu.y = 0xBB77, g_cpu.db = 0x7E;
    g_ram[0x1031] = 0xFF;
    g_ram[0x00D4] = 0x15;
    ASSERT_EQ(call_jsr(fn), 0);
    EXPECT_EQ(g_cpu.cycles, 25u);
    EXPECT_EQ(g_cpu.a, 0x1357);
    EXPECT_EQ(g_cpu.x, 0x00FF);
    EXPECT_EQ(g_cpu.y, 0x0077);
    // The return comes before the switch of the data bank, so DB is still the caller's; with a
    // cell it would be 0.
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.p, p);
    EXPECT_EQ(g_ram[0x00D4], 0x15);
    EXPECT_EQ(g_ram[0x01EE], p) << "the saved status byte";
  }
}

// S = $6005 at entry: the status save runs natively, the next stack
// instruction hands over.
TEST_F(Unit8800, MetatileStackWindow) {
  for (uint8_t d8 : {0x02, 0x00}) {
    reset_machine();
    g_ram[0x00D8] = d8;
    g_ram[0x1031] = 0x10;
    // 6007 less the caller's JSR is 6005, and the saved status byte leaves 6004, inside the
    // window. The two roads meet their next stack instruction at different addresses.
    ASSERT_EQ(call_jsr(bank_00_8C3D_M0X0, 0x6007), 0);
    EXPECT_EQ(tier_pc(), d8 ? 0x8C59 : 0x8C91);
  }
}

// ---------------------------------------------------------------- $8D29

TEST_F(Unit8800, SingleBlockMapForm) {
  // The words follow the rule of the metatile test: cell 09 is column 1, row 1, low byte 2 + 20 =
  // 22, and 35 + 0A = 3F. 49 gives the same low byte, and F6 + 0A wraps to 00.
  struct Case {
    uint8_t i, a;
    uint16_t w;
  } cases[] = {{0x09, 0x35, 0x3F22}, {0x49, 0x10, 0x1A22}, {0x3F, 0xF6, 0x00EE}};
  for (const Case& k : cases)
    for (RecompFn fn : {bank_00_8D29_M0X0, bank_00_8D29_M1X0}) {
      SCOPED_TRACE(testing::Message() << std::hex << (int)k.i);
      reset_machine();
      rh_unpack_p(&g_cpu, fn == bank_00_8D29_M1X0 ? 0x63 : 0x43);
      const uint8_t p = g_cpu.p;
      g_cpu.y = 0xBB77;
      // C3 in $00D5 guards the neighbour: the update of $00D4 must write one byte, in the variant
      // with a 16-bit accumulator too.
      g_ram[0x00D8] = 0xFE, g_ram[0x10B1] = k.i, g_ram[0x00D4] = 0x15, g_ram[0x00D5] = 0xC3;
      rom(0x049800 + k.i) = k.a;
      ASSERT_EQ(call_jsr(fn), 0);
      EXPECT_EQ(far_word(0x7F0778), k.w);
      EXPECT_EQ(far_word(0x7F077A), k.w + 1);
      EXPECT_EQ(far_word(0x7F07B8), k.w + 0x10);
      EXPECT_EQ(far_word(0x7F07BA), k.w + 0x11);
      EXPECT_EQ(g_ram[0x00D4], 0x95);
      EXPECT_EQ(g_ram[0x00D5], 0xC3);
      EXPECT_EQ(g_cpu.a, 0x0080);
      // X keeps an intermediate value, the row bits doubled: 10 for cells 09 and 49, 70 for 3F.
      EXPECT_EQ(g_cpu.x, (k.i & 0x38) * 2);
      EXPECT_EQ(g_cpu.y, 0x0077);
      EXPECT_EQ(g_cpu.p, p);
      EXPECT_EQ(g_cpu.cycles, 110u);
    }
  // No block: nothing but the stack.
  reset_machine();
  g_cpu.a = 0x4321, g_cpu.y = 0xBB77;
  g_ram[0x00D8] = 0x02, g_ram[0x10B1] = 0xFF;
  ASSERT_EQ(call_jsr(bank_00_8D29_M0X0), 0);
  EXPECT_EQ(g_cpu.x, 0x00FF);
  // The low byte is $00D8 masked to bit 1, the test that chose this form, and the high byte of A
  // survives.
  EXPECT_EQ(g_cpu.a, 0x4302);
  EXPECT_EQ(g_cpu.y, 0x0077);
  EXPECT_EQ(g_ram[0x00D4], 0);
  for (uint32_t a = 0x10778; a <= 0x107BB; a++) ASSERT_EQ(g_ram[a], 0);
  EXPECT_EQ(g_cpu.cycles, 33u);
}

TEST_F(Unit8800, SingleBlockUploadForm) {
  // The upload form has no early exit for FF: it stores FFFF as the address, still writes the
  // table byte times 4 and still sets bit 7 of $00D4. The second part of each total is the cost of
  // 8D8A, 14 without a cell and 93 with one.
  struct Case {
    uint8_t i, a;
    uint16_t address;
    uint64_t cycles;
  } cases[] = {{0xFF, 0x47, 0xFFFF, 68 + 14}, {0x09, 0x35, 0x8330, 68 + 93}};
  for (const Case& k : cases)
    for (RecompFn fn : {bank_00_8D29_M0X0, bank_00_8D29_M1X0}) {
      reset_machine();
      rh_unpack_p(&g_cpu, fn == bank_00_8D29_M1X0 ? 0x20 : 0x00);
      g_cpu.y = 0xBB77;
      // FD clears bit 1 and sets the rest, which selects the upload form.
      g_ram[0x00D8] = 0xFD, g_ram[0x10B1] = k.i, g_ram[0x00D4] = 0x15;
      rom(0x049800 + k.i) = k.a;
      ASSERT_EQ(call_jsr(fn), 0);
      EXPECT_EQ(g_ram[0x00F7], (uint8_t)(k.a * 4));
      EXPECT_EQ(ram_word(0x00F5), k.address);
      EXPECT_EQ(g_ram[0x00D4], 0x95);
      EXPECT_EQ(g_cpu.x, k.address);
      EXPECT_EQ(g_cpu.a & 0xFF, 0x80);
      EXPECT_EQ(g_cpu.y, 0x0077);
      EXPECT_EQ(g_cpu.cycles, k.cycles);
      EXPECT_EQ(g_cpu.flag_m, fn == bank_00_8D29_M1X0);
      EXPECT_EQ(g_cpu.flag_x, 0);
    }
}

// ---------------------------------------------------------------- $8DA8

TEST_F(Unit8800, FlagGroupPick) {
  // The bits are numbered from 20 at bit 7 of $1032, and the last set bit of the group wins: A0
  // has 20 and 22 and gives 22; group 2 with 03/80 has 26, 27 and 28 and gives 28. FF means that
  // none is set. The shift loop takes 11 cycles a pass and its 8-bit counter wraps: 256 passes for
  // 4, 255 for 5 and 5 for 255.
  struct Case {
    uint8_t n, b32, b33, result;
    uint64_t cycles;  // 0: not checked
  } cases[] = {
      {0, 0xA0, 0x00, 0x22, 116}, {0, 0x80, 0x00, 0x20, 0},    {0, 0x1F, 0xFF, 0xFF, 0}, {1, 0x10, 0x00, 0x23, 0},
      {2, 0x03, 0x00, 0x27, 0},   {2, 0x03, 0x80, 0x28, 0},    {3, 0x00, 0x70, 0x2B, 0}, {3, 0xFF, 0x8F, 0xFF, 0},
      {4, 0xFF, 0xFF, 0xFF, 6 + 21 + 8 + 17 + 2817 + 18 + 14},  {5, 0xFF, 0xFF, 0xFF, 6 + 21 + 8 + 17 + 11 * 255 + 1 + 18 + 14},
      {255, 0xFF, 0xFF, 0xFF, 6 + 21 + 8 + 17 + 11 * 5 + 1 + 18 + 14},
  };
  for (const Case& k : cases)
    for (uint16_t high : {0x0000, 0xAB00}) {
      SCOPED_TRACE(testing::Message() << "n " << (int)k.n << " high " << high);
      reset_machine();
      rh_unpack_p(&g_cpu, 0x41);
      g_cpu.a = (uint16_t)(high | k.n), g_cpu.x = 0x1234, g_cpu.y = 0x5678;
      // 77 is not a possible result, so a missing store would show.
      g_ram[0x1032] = k.b32, g_ram[0x1033] = k.b33, g_ram[0x1031] = 0x77;
      ASSERT_EQ(call_jsr(bank_00_8DA8_M0X0), 0);
      EXPECT_EQ(g_ram[0x1031], k.result);
      EXPECT_EQ(g_cpu.y, k.result);
      EXPECT_EQ(g_cpu.x, 0);
      EXPECT_EQ(g_cpu.p, 0x41);
      EXPECT_EQ(g_cpu.s, 0x01F0);
      if (k.cycles) {
        EXPECT_EQ(g_cpu.cycles, k.cycles);
      }
    }
}

// A deadline inside the shift loop resumes at its head.
TEST_F(Unit8800, FlagGroupLoopYields) {
  // Group 4 runs the longest loop, 2817 cycles, which leaves ample room for a deadline to fall
  // inside it.
  g_cpu.a = 0x0004;
  g_fake->deadline_at = 40;
  ASSERT_EQ(call_jsr(bank_00_8DA8_M0X0), RECOMP_YIELD);
  long pc = yield_pc();
  EXPECT_TRUE(pc >= 0x8DC7 && pc <= 0x8DCB) << std::hex << pc;
}


// ---------------------------------------------------------------- $8DDF-$8FB4

// The tile streams run their openings natively and hand over at their first
// register store (D = $2100 set by the routine itself).
TEST_F(Unit8800, TileStreamsHandOverAtTheFirstRegisterStore) {
  // The first source word is read at X in bank DB. FFFF would wrap the bank, and 1FFF in bank 00
  // has its high byte at 2000, so both stop at the load at 8DE9. In bank 40 the same 1FFF is plain
  // memory, and the run gets past the load to the register store at 8DEC, six cycles later.
  struct Case {
    RecompFn fn;
    uint8_t p, db;
    uint16_t x;
    long tier;
    uint64_t cycles;
    uint16_t s;  // S at the hand-over
  } cases[] = {
      {bank_00_8DDF_M0X0, 0x00, 0x04, 0x8000, 0x8DEC, 27, 0x01E8},
      {bank_00_8DDF_M1X0, 0x20, 0x04, 0xFFFE, 0x8DEC, 27, 0x01E8},
      {bank_00_8DDF_M0X0, 0x00, 0x04, 0xFFFF, 0x8DE9, 21, 0x01E8},  // the word would wrap the bank
      {bank_00_8DDF_M0X0, 0x00, 0x00, 0x1FFE, 0x8DEC, 27, 0x01E8},
      {bank_00_8DDF_M0X0, 0x00, 0x00, 0x1FFF, 0x8DE9, 21, 0x01E8},  // the word's high byte at $2000
      {bank_00_8DDF_M0X0, 0x00, 0x40, 0x1FFF, 0x8DEC, 27, 0x01E8},
      {bank_00_8E54_M0X0, 0x00, 0x04, 0x8000, 0x8E5E, 22, 0x01EA},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.tier << " x " << k.x << " db " << (int)k.db);
    reset_machine();
    rh_unpack_p(&g_cpu, k.p);
    g_cpu.x = k.x, g_cpu.y = 1, g_cpu.d = 0x0420, g_cpu.db = k.db;
    g_fake->tier_down_returns = false;
    // Called as a long routine: three return bytes put the saved status at 01ED and the saved D at
    // 01EB. 8DDF has two more bytes on the stack by its hand-over than 8E54.
    ASSERT_EQ(call_jsl(k.fn), 0);
    EXPECT_EQ(tier_pc(), k.tier);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
    EXPECT_EQ(g_cpu.d, 0x2100);
    EXPECT_EQ(g_cpu.s, k.s);
    EXPECT_EQ(g_ram[0x01ED], k.p) << "the saved status byte";
    EXPECT_EQ(ram_word(0x01EB), 0x0420) << "the saved D";
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_TRUE(g_fake->regs.empty()) << "no register reached natively";
  }
}

TEST_F(Unit8800, PaletteLoad) {
  // The routine stores to D + 21 once and to D + 22 eight times. 1FDF puts the first at 2000, 1FDE
  // the second, 1FDD neither. 65 cycles is the plain total; 1FDD adds one for each of the nine
  // stores, and X = FF adds seven because all reads but the first cross a page.
  struct Case {
    uint16_t d;
    uint8_t x;
    long tier;
    uint64_t cycles;  // one more per direct-page store while D's low byte is not 0
  } cases[] = {
      {0x2100, 0x00, 0x8FB4, 0}, {0x1FDF, 0x00, 0x8FB4, 0}, {0x1FDE, 0x08, 0x8FB9, 8},
      {0x1FDD, 0x10, -1, 74},    {0x0000, 0x18, -1, 65},    {0x0000, 0xFF, -1, 72},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.d << " x " << (int)k.x);
    reset_machine();
    rh_unpack_p(&g_cpu, 0x30);
    g_cpu.a = 0x5A0C, g_cpu.x = k.x, g_cpu.y = 0x33, g_cpu.d = k.d, g_cpu.db = 0x07;
    ASSERT_EQ(call_jsr(bank_00_8FB4_M1X1), 0);
    EXPECT_EQ(tier_pc(), k.tier);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
    if (k.tier == 0x8FB9) {
      // The first store has already gone to 1FDE + 21 = 1FFF when the second one hands over.
      EXPECT_EQ(g_ram[0x1FFF], 0x0C);
    }
    if (k.tier != -1) continue;
    // The eighth and last byte copied, which also leaves its value in A and sets N and Z.
    uint8_t last = rom(0x078007 + k.x);
    EXPECT_EQ(g_ram[(uint16_t)(k.d + 0x21)], 0x0C);
    EXPECT_EQ(g_ram[(uint16_t)(k.d + 0x22)], last);
    EXPECT_EQ(g_cpu.a, 0x5A00 | last);
    EXPECT_EQ(g_cpu.flag_n, last >> 7);
    EXPECT_EQ(g_cpu.flag_z, last == 0);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.y, 0x33);
  }
}

// The set-up routine: the channel-5 stores are hardware stores only in an
// I/O bank; elsewhere they write that bank's memory and the routine hands
// over at its first direct-page store.
TEST_F(Unit8800, SetUpOpening) {
  // Banks 00-3F and 80-BF map the I/O registers, so the first channel store is handed over at
  // 8ED1. 3F/40 and BF/C0 are the limits. In the other banks the run goes on to 8EE8, where D =
  // 2100 leads to a hardware register.
  struct Case {
    uint8_t db;
    long tier;
    uint64_t cycles;
  } cases[] = {{0x00, 0x8ED1, 21}, {0x3F, 0x8ED1, 21}, {0x40, 0x8EE8, 51}, {0x7E, 0x8EE8, 51},
               {0xBF, 0x8ED1, 21}, {0xC0, 0x8EE8, 51}, {0x80, 0x8ED1, 21}};
  for (const Case& k : cases)
    for (RecompFn fn : {bank_00_8EC4_M0X0, bank_00_8EC4_M1X0}) {
      SCOPED_TRACE(testing::Message() << std::hex << "db " << (int)k.db);
      reset_machine();
      rh_unpack_p(&g_cpu, fn == bank_00_8EC4_M1X0 ? 0x21 : 0x01);
      g_cpu.d = 0x1234, g_cpu.db = k.db;
      g_fake->tier_down_returns = false;
      ASSERT_EQ(call_jsr(fn), 0);
      EXPECT_EQ(tier_pc(), k.tier);
      EXPECT_EQ(g_cpu.cycles, k.cycles);
      EXPECT_EQ(g_cpu.d, 0x2100);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_x, 0);
      // 01F0 less the return address, the status byte and D: 2 + 1 + 2 bytes.
      EXPECT_EQ(g_cpu.s, 0x01EB);
      EXPECT_EQ(g_ram[0x01EE], fn == bank_00_8EC4_M1X0 ? 0x21 : 0x01);
      EXPECT_EQ(ram_word(0x01EC), 0x1234);
      EXPECT_TRUE(g_fake->regs.empty());
      if (k.tier == 0x8ED1) {
        // The value about to be stored is already in X when the store is handed over.
        EXPECT_EQ(g_cpu.x, 0x1801);
      } else if (k.db == 0x7E) {
        // In bank 7E the stores are visible in work RAM. In DMA register order they are mode 1,
        // destination 2118, source 07:8030 and a length of 1000, with words stored low byte first.
        const uint8_t want[] = {0x01, 0x18, 0x30, 0x80, 0x07, 0x00, 0x10};
        for (int j = 0; j < 7; j++) EXPECT_EQ(g_ram[0x4350 + j], want[j]) << j;
        EXPECT_EQ(g_cpu.x, 0x3000);
      }
    }
}

// ---------------------------------------------------------------- every function

struct Fn {
  // A generated function with its entry address and the status it expects. p has to match the
  // widths in the function's name, since each variant is generated for one setting of M and X.
  RecompFn fn;
  uint16_t entry;
  uint8_t p;
};
const Fn kFunctions[] = {
    {bank_00_89C6_M0X0, 0x89C6, 0x00}, {bank_00_8A2A_M1X1, 0x8A2A, 0x30}, {bank_00_8A55_M1X1, 0x8A55, 0x30},
    {bank_00_8A59_M1X1, 0x8A59, 0x30}, {bank_00_8A5D_M1X1, 0x8A5D, 0x30}, {bank_00_8A61_M1X1, 0x8A61, 0x30},
    {bank_00_8B08_M0X0, 0x8B08, 0x00}, {bank_00_8B68_M1X1, 0x8B68, 0x30}, {bank_00_8B69_M0X0, 0x8B69, 0x00},
    {bank_00_8B88_M0X0, 0x8B88, 0x00}, {bank_00_8BFD_M0X0, 0x8BFD, 0x00}, {bank_00_8C1B_M1X0, 0x8C1B, 0x20},
    {bank_00_8D8A_M1X0, 0x8D8A, 0x20}, {bank_00_8C3D_M0X0, 0x8C3D, 0x00}, {bank_00_8C3D_M1X0, 0x8C3D, 0x20},
    {bank_00_8D29_M0X0, 0x8D29, 0x00}, {bank_00_8D29_M1X0, 0x8D29, 0x20}, {bank_00_8DA8_M0X0, 0x8DA8, 0x00},
    {bank_00_8DDF_M0X0, 0x8DDF, 0x00}, {bank_00_8DDF_M1X0, 0x8DDF, 0x20}, {bank_00_8E54_M0X0, 0x8E54, 0x00},
    {bank_00_8EC4_M0X0, 0x8EC4, 0x00}, {bank_00_8EC4_M1X0, 0x8EC4, 0x20}, {bank_00_8FB4_M1X1, 0x8FB4, 0x30},
};

// S in $1FFB-$6004 or E = 1 at entry: the interpreter runs the whole routine.
TEST_F(Unit8800, PrologueHandsOver) {
  // The caller's JSR takes two bytes, so 1FFD and 6006 become 1FFB and 6004 at entry, the two ends
  // of the window. The third case has an ordinary S and fails on E alone.
  for (const Fn& f : kFunctions)
    for (int k = 0; k < 3; k++) {
      SCOPED_TRACE(testing::Message() << std::hex << f.entry << " case " << k);
      reset_machine();
      rh_unpack_p(&g_cpu, f.p);
      if (k == 2) g_cpu.flag_e = 1;
      ASSERT_EQ(call_jsr(f.fn, k == 0 ? 0x1FFD : k == 1 ? 0x6006 : 0x01F0), 0);
      EXPECT_EQ(tier_pc(), f.entry);
      // No cycle may be counted: the interpreter starts at the entry and would otherwise charge
      // them twice.
      EXPECT_EQ(g_cpu.cycles, 0u);
    }
}

}  // namespace

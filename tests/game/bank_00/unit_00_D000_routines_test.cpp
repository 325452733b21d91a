// The battle-support routines of $00:D000-$D7FF and the stock-table and
// work-page area routines of $00:D800-$DFFF as generated, on the fake machine: results, the records
// and tables they change, the registers and flags given back, and the guard
// thresholds on both sides. The interpreted callees are stood in for by the
// fake's interpreter: they record A and Y and return; the native look-up
// $02:8AE0 hands its multiplier over, where the fake records it the same way.
#include <utility>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// What the interpreted callees were called with: (target, A's low byte, Y).
struct Called {
  uint32_t target;
  uint8_t a;
  uint16_t y;
  bool operator==(const Called&) const = default;
};
std::vector<Called> g_called;

// A fresh machine in M=1 X=0 with the game's mask table; interpreted callees
// return at once. $02:8AE0 (the look-up of $D513 and of the native row fill
// $9111, called with A at $043A) stops its range search at the first
// threshold and hands over at $8B24, where the identifier and Y are recorded
// and A and X changed. The row fill's copy path ends in the interpreter: its
// move and exit are done here.
void fresh() {
  reset_machine();
  rh_unpack_p(&g_cpu, 0x20);
  // The mask table of the bit routines at $00:97FB: bit b's word at
  // 2 * (7 - b), its low byte the bit itself.
  for (unsigned b = 0; b < 8; b++) rom_word(0x0097FB + 2 * (7 - b), (uint16_t)(1u << b | (0x80u >> b) << 8));
  g_called.clear();
  rom(0x028B06) = 0xFF;
  g_fake->on_interp_call = [](CpuState* c) {
    const BridgeCall& call = g_fake->calls.back();
    g_called.push_back({call.target, (uint8_t)c->a, c->y});
    c->s = (uint16_t)(c->s + call.extra);
  };
  g_fake->on_tier_down = [](CpuState* c) {
    if (g_fake->calls.back().target == 0x028B24) {
      g_called.push_back({0x028AE0, g_ram[0x043A], c->y});
      c->a = 0x77, c->x = 0x4444;
      return;
    }
    if (g_fake->calls.back().target != 0x00919F) return;
    for (uint16_t i = 0; i <= c->a; i++) g_ram[(uint16_t)(c->y + i)] = g_ram[(uint16_t)(c->x + i)];
    // The exit: the one-byte Y, the data bank, D and P of the row fill.
    auto pull = [c] { return g_ram[++c->s]; };
    c->y = pull();
    c->db = pull();
    c->d = pull();
    c->d |= (uint16_t)(pull() << 8);
    rh_unpack_p(c, pull());
  };
}

class BattleRoutines : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
};

struct Slot {
  uint8_t code, count;
};
void set_stock(std::initializer_list<Slot> slots) {
  int k = 0;
  for (const Slot& s : slots) {
    g_ram[0x0E9E + 2 * k] = s.code;
    g_ram[0x0E9F + 2 * k] = s.count;
    k++;
  }
}
std::vector<std::pair<uint8_t, uint8_t>> stock() {
  std::vector<std::pair<uint8_t, uint8_t>> out;
  for (int k = 0; k < 4; k++) out.push_back({g_ram[0x0E9E + 2 * k], g_ram[0x0E9F + 2 * k]});
  return out;
}
using Stock = std::vector<std::pair<uint8_t, uint8_t>>;

// ---------------------------------------------------------------- $D000

TEST_F(BattleRoutines, ReductionToZeroOrTwo) {
  struct Case {
    uint8_t in;
    bool n;
    uint8_t out;
  } cases[] = {{5, true, 5}, {1, false, 0}, {2, false, 2}, {0x80, false, 2}, {0, false, 0}};
  for (const Case& k : cases) {
    fresh();
    g_cpu.flag_n = k.n;
    g_cpu.a = 0x3300 | k.in;
    ASSERT_EQ(call_jsr(bank_00_D189_M1X0), 0);
    EXPECT_EQ(g_cpu.a, 0x3300 | k.out) << (int)k.in;
    if (!k.n) {
      EXPECT_EQ(g_cpu.flag_z, k.out == 0);
      EXPECT_EQ(g_cpu.flag_n, 0);
    }
  }
}

TEST_F(BattleRoutines, StatusBitsFromTheStates) {
  struct Case {
    uint8_t state0, state1;
    uint8_t status0, status1;  // bits 4-5 after
  } cases[] = {{0x11, 0x01, 0x00, 0x20}, {0x01, 0x00, 0x20, 0x00}, {0x00, 0x11, 0x30, 0x00},
               {0x00, 0x00, 0x00, 0x00}, {0x11, 0x11, 0x30, 0x20}};
  for (const Case& k : cases) {
    fresh();
    g_ram[0x1020] = 0xFF, g_ram[0x10A0] = 0xCF;
    g_ram[0x1050] = k.state0, g_ram[0x10D0] = k.state1;
    ASSERT_EQ(call_jsr(bank_00_D397_M1X0), 0);
    EXPECT_EQ(g_ram[0x1020], 0xCF | k.status0) << std::hex << (int)k.state0 << " " << (int)k.state1;
    EXPECT_EQ(g_ram[0x10A0], 0xCF | k.status1);
    EXPECT_TRUE(g_called.empty());
  }
}

// Both states $30: $DB3B runs natively for $1052's byte, then $10D2's (two
// stock codes: the first takes the first free slot).
TEST_F(BattleRoutines, StatusThirtyAcquiresBothParameters) {
  g_ram[0x1050] = 0x30, g_ram[0x10D0] = 0x30;
  g_ram[0x1052] = 0x10, g_ram[0x10D2] = 0x11;
  set_stock({{0xFF, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}});
  g_cpu.x = 0x1234, g_cpu.y = 0x5678;
  ASSERT_EQ(call_jsr(bank_00_D397_M1X0), 0);
  EXPECT_EQ(stock(), (Stock{{0x10, 1}, {0x11, 1}, {0xFF, 0}, {0xFF, 0}}));
  EXPECT_EQ(g_cpu.x, 0x1234);
  EXPECT_EQ(g_cpu.y, 0x5678);
  EXPECT_EQ(tier_pc(), -1);
}

TEST_F(BattleRoutines, MaskWordFromTheSelector) {
  struct Case {
    uint8_t dp14, state0;
    uint16_t flags, mask;
    uint8_t x;
  } cases[] = {{1, 2, 0x0000, 0xBFF0, 2}, {1, 0, 0x0040, 0xBFC0, 0}, {0, 5, 0x0000, 0xFFF0, 0},
               {0, 5, 0x0040, 0xFFC0, 0}, {0, 0, 0xFFBF, 0xFFF0, 0}};
  for (const Case& k : cases) {
    fresh();
    rh_unpack_p(&g_cpu, 0xE3);
    g_cpu.x = 0x4321, g_cpu.y = 0x8765;
    g_cpu.d = 0x0200;
    g_ram[0x0214] = k.dp14;
    g_ram[0x1050] = k.state0;
    set_ram_word(0x00D9, k.flags);
    ASSERT_EQ(call_jsr(bank_00_D3FC_M1X0), 0);
    EXPECT_EQ(ram_word(0x028E), k.mask);
    EXPECT_EQ(g_cpu.a, k.mask);
    EXPECT_EQ(g_cpu.x, k.dp14 ? k.x : 0) << "the byte last loaded";
    EXPECT_EQ(g_cpu.y, 0x0065);
    EXPECT_EQ(rh_pack_p(&g_cpu), 0xE3);
  }
}

TEST_F(BattleRoutines, MaskWordGuard) {
  struct Case {
    uint16_t d;
    long tier;
  } cases[] = {{0x1FEB, 0xD420}, {0x1FEC, 0xD401}};  // $1FEB: the read runs, the store at DP $8E hands over
  for (const Case& k : cases) {
    fresh();
    g_cpu.d = k.d;
    ASSERT_EQ(call_jsr(bank_00_D3FC_M1X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

TEST_F(BattleRoutines, CodeHandOff) {
  struct Case {
    uint8_t code, counter;
    bool call, mark;
  } cases[] = {{0xFF, 5, false, true}, {0x2C, 0, true, false}, {0x29, 0, true, true},
               {0x29, 1, true, false}, {0x28, 0, true, false}, {0x40, 0, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)k.code);
    fresh();
    g_cpu.x = 0x0080;  // record 1
    g_ram[0x10B1] = k.code, g_ram[0x10B0] = k.counter;
    g_ram[0x043A] = 0x99;
    ASSERT_EQ(call_jsr(bank_00_D513_M1X0), 0);
    EXPECT_EQ(g_ram[0x04E0], k.mark ? 0x81 : 0x00);
    EXPECT_EQ(g_ram[0x043A], k.call ? k.code : 0x99);
    const std::vector<Called> want = k.call ? std::vector<Called>{{0x028AE0, k.code, g_cpu.y}} : std::vector<Called>{};
    EXPECT_EQ(g_called, want);
    EXPECT_EQ(g_cpu.x, 0x0080) << "X kept across the call";
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// $1031 + X reaches $2000 with X = $0FCF when DB maps the registers; a
// read that runs finds code 0, whose look-up hands over at its multiplier.
TEST_F(BattleRoutines, CodeHandOffGuard) {
  struct Case {
    uint16_t x;
    uint8_t db;
    long tier;
  } cases[] = {{0x0FCE, 0x00, 0x8B24}, {0x0FCF, 0x00, 0xD513}, {0x0FCF, 0x7E, 0x8B24}};
  for (const Case& k : cases) {
    fresh();
    g_cpu.db = k.db;
    g_cpu.x = k.x;
    ASSERT_EQ(call_jsr(bank_00_D513_M1X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

TEST_F(BattleRoutines, ValueSlotStores) {
  for (uint8_t sel : {0, 1}) {
    fresh();
    const uint32_t slot = 0x365A + (sel ? 5 : 0);
    g_ram[0x14] = sel;
    set_ram_word(0x01, 0xBEEF);
    for (int i = 0; i < 10; i++) g_ram[0x365A + i] = 0x11;
    ASSERT_EQ(call_jsr(bank_00_D538_M1X0), 0);
    EXPECT_EQ(ram_word(slot), 0xBEEF);
    EXPECT_EQ(g_ram[slot + 2], 0x11) << "the rest kept";
    EXPECT_EQ(g_cpu.x, sel ? 5 : 0);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);

    // The changing store: the first call writes the word and clears the rest,
    // the second with the same word writes nothing.
    fresh();
    g_ram[0x14] = sel;
    set_ram_word(0x01, 0xBEEF);
    for (int i = 0; i < 10; i++) g_ram[0x365A + i] = 0x11;
    ASSERT_EQ(call_jsr(bank_00_D54D_M1X0), 0);
    EXPECT_EQ(ram_word(slot), 0xBEEF);
    EXPECT_EQ(ram_word(slot + 2), 0);
    EXPECT_EQ(g_ram[slot + 4], 0);
    EXPECT_EQ(g_cpu.a, 0);
    EXPECT_EQ(g_cpu.flag_z, 1);
    for (int i = 2; i < 5; i++) g_ram[slot + i] = 0x22;
    rh_unpack_p(&g_cpu, 0x20);
    ASSERT_EQ(call_jsr(bank_00_D54D_M1X0), 0);
    EXPECT_EQ(g_ram[slot + 2], 0x22) << "unchanged on the second call";
    EXPECT_EQ(g_cpu.a, 0xBEEF);
    EXPECT_EQ(g_cpu.flag_z, 1);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_m, 1);
  }
}

// ---------------------------------------------------------------- $DB3B

TEST_F(BattleRoutines, AcquisitionBranches) {
  struct Case {
    uint8_t code;
    uint32_t changed;  // the byte that changes
    uint8_t value;     // its value afterwards (from 0)
    bool record;       // $9111 (its look-up) called with Y = 0, $00D4 bit 2 set
  } cases[] = {
      {0x0F, 0x0EA7, 0x80, false}, {0x14, 0x1038, 0x01, false}, {0x1F, 0x1039, 0x08, false},
      {0x20, 0x1032, 0x01, true},  {0x2E, 0x1033, 0x40, true},  {0x2F, 0x1035, 0x01, true},
      {0xDC, 0x104A, 0x20, true},  {0xDD, 0x1030, 0x01, false}, {0xDE, 0x10B0, 0x01, false},
      {0xFF, 0x10B0, 0x01, false}, {0x10, 0x0E9F, 0x01, false}, {0x13, 0x0E9F, 0x01, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << (int)k.code);
    fresh();
    set_stock({{0xFF, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}});
    g_ram[0x1031] = 0x99;
    g_cpu.a = k.code;
    g_cpu.x = 0x1234, g_cpu.y = 0x5678, g_cpu.d = 0x0300;
    ASSERT_EQ(call_jsr(bank_00_DB3B_M1X0), 0);
    // A value below $2F in block 0 is copied by the row fill's block move,
    // after the look-up's multiplier.
    std::vector<uint32_t> tiers;
    for (const BridgeCall& c : calls_of("tier_down")) tiers.push_back(c.target);
    std::vector<uint32_t> want_tiers;
    if (k.record) want_tiers.push_back(0x028B24);
    if (k.record && k.code < 0x2F) want_tiers.push_back(0x00919F);
    EXPECT_EQ(tiers, want_tiers);
    EXPECT_EQ(g_ram[k.changed], k.value);
    for (uint32_t a : {0x0EA6u, 0x0EA7u, 0x1030u, 0x1032u, 0x1033u, 0x1035u, 0x1038u, 0x1039u, 0x104Au, 0x10B0u})
      if (a != k.changed) {
        EXPECT_EQ(g_ram[a], 0) << std::hex << a;
      }
    if (k.code >= 0x10 && k.code <= 0x13) {
      EXPECT_EQ(g_ram[0x0E9E], k.code);
    }
    EXPECT_EQ(g_ram[0x1031], k.code >= 0x20 && k.code <= 0x2E ? k.code : 0x99);
    const std::vector<Called> want = k.record ? std::vector<Called>{{0x028AE0, k.code, 0}} : std::vector<Called>{};
    EXPECT_EQ(g_called, want);
    EXPECT_EQ(g_ram[0x00D4], k.record ? 0x04 : 0x00);
    EXPECT_EQ(g_cpu.x, 0x1234);
    EXPECT_EQ(g_cpu.y, 0x5678);
    EXPECT_EQ(g_cpu.d, 0x0300);
    EXPECT_EQ(g_cpu.db, k.record ? 0x00 : 0x7E);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST_F(BattleRoutines, AcquisitionOfStockCodes) {
  struct Case {
    uint8_t code;
    Stock before, after;
  } cases[] = {
      {0x12, {{0x10, 3}, {0x11, 1}, {0x12, 98}, {0xFF, 0}}, {{0x10, 3}, {0x11, 1}, {0x12, 99}, {0xFF, 0}}},
      {0x12, {{0x10, 3}, {0x11, 1}, {0x12, 99}, {0xFF, 0}}, {{0x10, 3}, {0x11, 1}, {0x12, 99}, {0xFF, 0}}},
      {0x11, {{0xFF, 0}, {0x10, 5}, {0xFF, 0}, {0xFF, 0}}, {{0x11, 1}, {0x10, 5}, {0xFF, 0}, {0xFF, 0}}},
      {0x11, {{0xFF, 3}, {0x10, 5}, {0xFF, 0}, {0xFF, 0}}, {{0x11, 4}, {0x10, 5}, {0xFF, 0}, {0xFF, 0}}},
  };
  for (const Case& k : cases) {
    fresh();
    for (int i = 0; i < 4; i++) g_ram[0x0E9E + 2 * i] = k.before[i].first, g_ram[0x0E9F + 2 * i] = k.before[i].second;
    g_cpu.a = k.code;
    ASSERT_EQ(call_jsr(bank_00_DB3B_M1X0), 0);
    EXPECT_EQ(stock(), k.after);
  }
}

TEST_F(BattleRoutines, AcquisitionOfCode26ChangesRecordOne) {
  g_ram[0x10B2] = 0xFF, g_ram[0x10B3] = 0x00;
  g_cpu.a = 0x26;
  ASSERT_EQ(call_jsr(bank_00_DB3B_M1X0), 0);
  EXPECT_EQ(g_ram[0x10B2], 0xFD);
  EXPECT_EQ(g_ram[0x10B3], 0x04);
  EXPECT_EQ(g_ram[0x10B1], 0x2D);
  EXPECT_EQ(g_ram[0x1031], 0x26);
  EXPECT_EQ(g_ram[0x1032], 0x40) << "bit 6 of the array";
  EXPECT_EQ(g_called, (std::vector<Called>{{0x028AE0, 0x2D, 0x50}, {0x028AE0, 0x26, 0x00}}));
  EXPECT_EQ(g_ram[0x00D4], 0x04);
}

TEST_F(BattleRoutines, AcquisitionCountersStopAt99) {
  struct Case {
    uint8_t code;
    uint32_t counter;
    uint8_t before, after;
  } cases[] = {{0xDD, 0x1030, 99, 99}, {0xDD, 0x1030, 98, 99}, {0xFF, 0x10B0, 10, 11}, {0xE0, 0x10B0, 200, 200}};
  for (const Case& k : cases) {
    fresh();
    g_ram[k.counter] = k.before;
    g_cpu.a = k.code;
    ASSERT_EQ(call_jsr(bank_00_DB3B_M1X0), 0);
    EXPECT_EQ(g_ram[k.counter], k.after);
  }
}

// ---------------------------------------------------------------- $DA65, $DAA5

TEST_F(BattleRoutines, StockLookUp) {
  struct Case {
    uint8_t code;
    Stock slots;
    uint8_t a, x;
  } cases[] = {
      {0x12, {{0x10, 3}, {0x12, 7}, {0xFF, 0}, {0xFF, 0}}, 7, 2},
      {0x13, {{0x10, 3}, {0x12, 7}, {0xFF, 0}, {0xFF, 0}}, 0, 4},
      {0x13, {{0x10, 3}, {0x12, 7}, {0x11, 1}, {0x14, 2}}, 0, 8},
      {0xFF, {{0xFF, 3}, {0x12, 7}, {0xFF, 0}, {0xFF, 0}}, 0, 0x66},
      {0xDD, {{0xFF, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}}, 42, 0x92},
      {0xE0, {{0xFF, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}}, 5, 0x12},
  };
  for (RecompFn fn : {bank_00_DA65_M1X0, bank_00_DA65_M1X1}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << (int)k.code << (fn == bank_00_DA65_M1X1 ? " M1X1" : " M1X0"));
      fresh();
      const uint8_t p = fn == bank_00_DA65_M1X1 ? 0x31 : 0x21;  // C set, Z clear
      rh_unpack_p(&g_cpu, p);
      for (int i = 0; i < 4; i++) g_ram[0x0E9E + 2 * i] = k.slots[i].first, g_ram[0x0E9F + 2 * i] = k.slots[i].second;
      g_ram[0x1030] = 42, g_ram[0x10B0] = 5;
      g_cpu.a = 0x5500 | k.code;
      g_cpu.x = p & 0x10 ? 0x0066 : 0x1266;
      g_cpu.y = p & 0x10 ? 0x0034 : 0x1234;
      ASSERT_EQ(call_jsl(fn), 0);
      EXPECT_EQ(g_cpu.a, 0x5500 | k.a);
      EXPECT_EQ(g_cpu.x, k.x) << "high byte 0";
      EXPECT_EQ(g_cpu.y, 0x0034);
      EXPECT_EQ(rh_pack_p(&g_cpu), p);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
  }
}

TEST_F(BattleRoutines, StockRelease) {
  set_stock({{0x10, 0}, {0x11, 2}, {0xFF, 0}, {0x13, 0}});
  rh_unpack_p(&g_cpu, 0xA1);
  g_cpu.x = 0x1234;
  ASSERT_EQ(call_jsr(bank_00_DAA5_M1X0), 0);
  EXPECT_EQ(stock(), (Stock{{0xFF, 0}, {0x11, 2}, {0xFF, 0}, {0xFF, 0}}));
  EXPECT_EQ(g_cpu.x, 0x00FF);
  EXPECT_EQ(g_cpu.a & 0xFF, 0);
  EXPECT_EQ(rh_pack_p(&g_cpu), 0xA1);
}

// ---------------------------------------------------------------- $DBF4, $DBF8

TEST_F(BattleRoutines, TakeOne) {
  struct Case {
    uint8_t code;
    Stock before, after;
    uint8_t a;
    uint32_t counter;  // a counter byte that must change (0: none)
    uint8_t counter_after;
  } cases[] = {
      {0x12, {{0x10, 1}, {0xFF, 0}, {0x12, 3}, {0xFF, 0}}, {{0x10, 1}, {0xFF, 0}, {0x12, 2}, {0xFF, 0}}, 0xFF, 0, 0},
      {0x10, {{0x10, 1}, {0xFF, 0}, {0x12, 3}, {0xFF, 0}}, {{0x10, 0}, {0xFF, 0}, {0x12, 3}, {0xFF, 0}}, 0xFF, 0, 0},
      {0x11, {{0x10, 1}, {0xFF, 0}, {0x12, 3}, {0xFF, 0}}, {{0x10, 1}, {0xFF, 0}, {0x12, 3}, {0xFF, 0}}, 0x11, 0, 0},
      {0x13, {{0x13, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}}, {{0x13, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}}, 0x13, 0, 0},
      {0xFF, {{0xFF, 4}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}}, {{0xFF, 4}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}}, 0xFF, 0, 0},
      // The counters' distances have lost their high byte: the byte below
      // the counter's own page goes down, the counter stays.
      {0xDD, {{0xFF, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}}, {{0xFF, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}}, 0xFF,
       0x0F31, 0x4F},
      {0xE5, {{0xFF, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}}, {{0xFF, 0}, {0xFF, 0}, {0xFF, 0}, {0xFF, 0}}, 0xFF,
       0x0EB1, 0x4F},
  };
  for (bool long_entry : {false, true}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << (int)k.code << (long_entry ? " long" : ""));
      fresh();
      rh_unpack_p(&g_cpu, 0x22);  // Z set
      for (int i = 0; i < 4; i++) g_ram[0x0E9E + 2 * i] = k.before[i].first, g_ram[0x0E9F + 2 * i] = k.before[i].second;
      g_ram[0x1030] = 7, g_ram[0x10B0] = 9;
      g_ram[0x0F31] = 0x50, g_ram[0x0EB1] = 0x50;
      g_cpu.a = 0x6600 | k.code;
      g_cpu.x = 0x1234, g_cpu.y = 0x5678;
      ASSERT_EQ(long_entry ? call_jsl(bank_00_DBF4_M1X0) : call_jsr(bank_00_DBF8_M1X0), 0);
      EXPECT_EQ(stock(), k.after);
      EXPECT_EQ(g_cpu.a, 0x6600 | k.a);
      EXPECT_EQ(g_ram[0x1030], 7);
      EXPECT_EQ(g_ram[0x10B0], 9);
      EXPECT_EQ(g_ram[0x0F31], k.counter == 0x0F31 ? k.counter_after : 0x50);
      EXPECT_EQ(g_ram[0x0EB1], k.counter == 0x0EB1 ? k.counter_after : 0x50);
      EXPECT_EQ(g_cpu.x, 0x1234);
      EXPECT_EQ(g_cpu.y, 0x5678);
      EXPECT_EQ(rh_pack_p(&g_cpu), 0x22) << "the caller's flags";
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
  }
}

// ---------------------------------------------------------------- work-page areas

// Tier-down sites in order.
std::vector<uint32_t> tier_sites() {
  std::vector<uint32_t> out;
  for (const BridgeCall& c : calls_of("tier_down")) out.push_back(c.site);
  return out;
}

// The work page at $00B3: factors $00B3/$00B4, cursor $00B6, $00B8, start
// $00BA, end mark $00BC, second mark $00BE, $00C0.
void page(uint8_t f3, uint8_t f4, uint16_t cursor, uint16_t start, uint16_t end, uint16_t second, uint16_t c0) {
  g_ram[0xB3] = f3, g_ram[0xB4] = f4;
  set_ram_word(0xB6, cursor), set_ram_word(0xB8, 0x7777), set_ram_word(0xBA, start);
  set_ram_word(0xBC, end), set_ram_word(0xBE, second), set_ram_word(0xC0, c0);
}

TEST_F(BattleRoutines, AreaStartAtTheMarkSkipsTheClear) {
  rh_unpack_p(&g_cpu, 0x03);
  page(4, 5, 0x1111, 0x2222, 0x00C0, 0x4444, 0x00C0);
  g_cpu.d = 0x0100, g_cpu.db = 0x7E;
  ASSERT_EQ(call_jsr(bank_00_DDF5_M0X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(ram_word(0xBA), 0x00C0);
  EXPECT_EQ(ram_word(0xB6), 0x00C0);
  EXPECT_EQ(ram_word(0xB8), 0x0000);
  EXPECT_EQ(ram_word(0xBC), 0x00C0);
  EXPECT_EQ(ram_word(0xBE), 0x4444);
  EXPECT_EQ(g_cpu.a, 0x00C0);
  EXPECT_EQ(g_cpu.db, 0x7E);
  EXPECT_EQ(g_cpu.d, 0x0100);
  EXPECT_EQ(rh_pack_p(&g_cpu), 0x03);
  for (const Mark& m : g_marks) EXPECT_NE(m.func, "bank_00_DF43_M0X0") << "no call";
}

// With the registers in the data bank the clear hands over at its first
// multiplier access.
TEST_F(BattleRoutines, AreaClearHandsOverOnTheRegisters) {
  struct Case {
    uint8_t db;
    long tier;
  } cases[] = {{0x00, 0xDF4D}, {0x3F, 0xDF4D}, {0x80, 0xDF4D}, {0xBF, 0xDF4D}};
  for (const Case& k : cases) {
    fresh();
    rh_unpack_p(&g_cpu, 0x00);
    page(4, 5, 0, 0x1000, 0x3000, 0, 0x9999);
    g_cpu.db = k.db;
    ASSERT_EQ(call_jsr(bank_00_DDF5_M0X0), 0);
    EXPECT_EQ(tier_sites(), (std::vector<uint32_t>{(uint32_t)k.tier}));
    EXPECT_EQ(g_ram[0x4202], 0) << "nothing stored natively";
  }
}

// DB = $7E: the multiplier's addresses are plain memory; the first fill runs
// (its remainder handed over at $99BA) and the routine hands over at $DF77.
TEST_F(BattleRoutines, AreaClearOnPlainMemory) {
  struct Case {
    uint16_t start, count, second;
  } cases[] = {{0x1000, 0x0080, 0x3000}, {0xE100, 0x0040, 0x0100}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.start);
    fresh();
    g_fake->tier_down_returns = true;
    rh_unpack_p(&g_cpu, 0x00);
    page(0x10, 0x08, 0, k.start, 0, 0, 0);
    set_ram_word(0x4216, k.count);  // $7E:4216
    for (unsigned i = 0; i < 0x100; i++) g_ram[0x10000 + (uint16_t)(k.start + i)] = 0xEE;
    g_cpu.db = 0x7E;
    ASSERT_EQ(call_jsr(bank_00_DF43_M0X0), 0);
    EXPECT_EQ(g_ram[0x4202], 0x08);
    EXPECT_EQ(g_ram[0x4203], 0x10);
    EXPECT_EQ(tier_sites(), (std::vector<uint32_t>{0x99BA, 0xDF77}));
    for (unsigned i = 0; i < 0x100; i++)
      EXPECT_EQ(g_ram[0x10000 + (uint16_t)(k.start + i)], i < (k.count & ~0x3Fu) ? 0x00 : 0xEE) << i;
    EXPECT_EQ(g_cpu.y, k.second);
    EXPECT_EQ(g_cpu.x, 0x00FF);
    EXPECT_EQ(g_cpu.db, 0x00);
    EXPECT_EQ(g_cpu.d, 0x005E);
  }
}

TEST_F(BattleRoutines, IndexedSetUpHandsOverWithItsState) {
  struct Case {
    uint16_t cursor, start;
    uint32_t table;  // work-RAM offset of the word read (DB = $7E): $DDB3 + cursor - start
  } cases[] = {{0x0000, 0x0002, 0x1DDB1}, {0x0010, 0x0004, 0x0DDBF}};
  for (const Case& k : cases) {
    fresh();
    g_fake->tier_down_returns = false;
    rh_unpack_p(&g_cpu, 0xC3);
    page(0x9A, 0x05, k.cursor, k.start, 0, 0, 0);
    set_ram_word(k.table, 0xCAFE);
    g_cpu.d = 0x0300, g_cpu.db = 0x7E;
    call_jsr(bank_00_DC5E_M0X0);
    EXPECT_EQ(tier_pc(), 0xDC7E);
    EXPECT_EQ(ram_word(0xCC), 0xCAFE);
    EXPECT_EQ(g_cpu.a, 0x009A);
    EXPECT_EQ(g_cpu.y, 0x009A);
    EXPECT_EQ(g_cpu.x, k.start);
    EXPECT_EQ(g_cpu.d, 0x005E);
    EXPECT_EQ(g_cpu.db, 0x7F);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.flag_c, 0);
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.flag_z, 0);
    // From the top: $00, the caller's D, the caller's P.
    EXPECT_EQ(g_cpu.s, 0x01EE - 4);
    EXPECT_EQ(g_ram[0x01EB], 0x00);
    EXPECT_EQ(ram_word(0x01EC), 0x0300);
    EXPECT_EQ(g_ram[0x01EE], 0xC3);
  }
}

// ---------------------------------------------------------------- table-word set-ups

TEST_F(BattleRoutines, TableWordMask) {
  struct Case {
    uint16_t x, table, d09, a;
    uint32_t at;  // where the word is read: ROM (bank $07) or work RAM (bank $08)
    bool rom;
  } cases[] = {{0x0010, 0x12F0, 0xFF0F, 0x120F, 0x078040, true},
               {0x0010, 0x00FF, 0xFFFF, 0x0000, 0x078040, true},
               {0x7FCE, 0x8001, 0xFFFF, 0x80FE, 0x07FFFE, true},
               {0x8000, 0x3456, 0xFFFF, 0x34A9, 0x0030, false},
               {0xDFD0, 0x0102, 0x0F0F, 0x010D, 0x6000, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.x);
    fresh();
    g_fake->tier_down_returns = false;
    rh_unpack_p(&g_cpu, 0x01);
    g_cpu.d = 0x0400;
    set_ram_word(0x040D, k.x);
    set_ram_word(0x0409, k.d09);
    set_ram_word(0x0401, 0x5555);
    if (k.rom) {
      rom_word(k.at, k.table);
    } else if (k.at < 0x2000) {
      set_ram_word(k.at, k.table);
    }
    g_cpu.y = 0x7777;
    call_jsr(bank_00_DEB7_M0X0);
    EXPECT_EQ(tier_pc(), 0xDEC4);
    if (k.at >= 0x2000 && !k.rom) continue;  // $08:6000 is the cartridge's, not checked here
    EXPECT_EQ(g_cpu.a, k.a);
    EXPECT_EQ(g_cpu.flag_z, k.a == 0);
    EXPECT_EQ(g_cpu.flag_n, k.a >> 15);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.y, 0x7777);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(ram_word(0x0401), 0);
    EXPECT_EQ(g_cpu.s, 0x01EE);
  }
}

TEST_F(BattleRoutines, TableWordGuards) {
  struct Case {
    RecompFn fn;
    uint16_t d, x;
    long tier;
  } cases[] = {
      {bank_00_DEB7_M0X0, 0x0400, 0x7FCF, 0xDEBB}, {bank_00_DEB7_M0X0, 0x0400, 0x9FCF, 0xDEBB},
      {bank_00_DEB7_M0X0, 0x0400, 0xDFCF, 0xDEBB}, {bank_00_DEB7_M0X0, 0x0400, 0xDFD0, 0xDEC4},
      {bank_00_DEB7_M0X0, 0x0400, 0x7FCE, 0xDEC4}, {bank_00_DEB7_M0X0, 0x1FF5, 0x0000, 0xDEB7},
      {bank_00_DFFA_M0X0, 0x0400, 0x66AD, 0xDFFC}, {bank_00_DFFA_M0X0, 0x0400, 0x86AD, 0xDFFC},
      {bank_00_DFFA_M0X0, 0x0400, 0xC6AD, 0xDFFC}, {bank_00_DFFA_M0X0, 0x0400, 0x66AC, 0xE011},
      {bank_00_DFFA_M0X0, 0x0400, 0xC6AE, 0xE011}, {bank_00_DFFA_M0X0, 0x1FF5, 0x0000, 0xE011},
      {bank_00_DFFA_M0X0, 0x1FF9, 0x0000, 0xDFFA},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.d << " " << k.x);
    fresh();
    rh_unpack_p(&g_cpu, 0x00);
    g_cpu.d = k.d;
    set_ram_word((uint16_t)(k.d + 0x0D), k.x);
    set_ram_word((uint16_t)(k.d + 0x07), k.x);
    call_jsr(k.fn);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

TEST_F(BattleRoutines, TableWordSetUp) {
  g_fake->tier_down_returns = false;
  rh_unpack_p(&g_cpu, 0x01);
  g_cpu.d = 0x0400;
  g_cpu.db = 0x7E;
  set_ram_word(0x0407, 0x7000);
  set_ram_word(0x0403, 0x1357);
  set_ram_word(0x0405, 0x2468);
  set_ram_word(0x0952, 0xABCD);  // $01:0952, the low mirror
  call_jsr(bank_00_DFFA_M0X0);
  EXPECT_EQ(tier_pc(), 0xE011);
  EXPECT_EQ(ram_word(0x00CC), 0xABCD);
  EXPECT_EQ(g_cpu.a, 0x0008);
  EXPECT_EQ(g_cpu.x, 0x1357);
  EXPECT_EQ(g_cpu.y, 0x2468);
  EXPECT_EQ(g_cpu.flag_c, 0);
  EXPECT_EQ(g_cpu.flag_n, 0);
  EXPECT_EQ(g_cpu.flag_z, 0);
  EXPECT_EQ(ram_word(0x0409), 0x0008);
  EXPECT_EQ(g_cpu.s, 0x01EC);
  EXPECT_EQ(ram_word(0x01ED), 0xE013);
  EXPECT_EQ(g_cpu.d, 0x0400);
  EXPECT_EQ(g_cpu.db, 0x7E);
}

}  // namespace

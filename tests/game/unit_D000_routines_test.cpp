// The battle-support routines of $00:D000-$D7FF and the stock-table routines
// of $00:D800-$DFFF as generated, on the fake machine: results, the records
// and tables they change, the registers and flags given back, and the guard
// thresholds on both sides. The interpreted callees $00:9111 and $02:8AE0
// are stood in for by the fake's interpreter: they record A and Y and return.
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
  // Lets a test compare the whole list at once, so that the number and order of the calls count as
  // well as their arguments.
  bool operator==(const Called&) const = default;
};
std::vector<Called> g_called;

// A fresh machine in M=1 X=0 with the game's mask table; interpreted callees return at once, $9111
// with the data bank $00 as the real one leaves it, $02:8AE0 with A and X
// changed.
void fresh() {
  reset_machine();
  rh_unpack_p(&g_cpu, 0x20);
  // The mask table of the bit routines at $00:97FB: bit b's word at
  // 2 * (7 - b), its low byte the bit itself.
  for (unsigned b = 0; b < 8; b++) rom_word(0x0097FB + 2 * (7 - b), (uint16_t)(1u << b | (0x80u >> b) << 8));
  g_called.clear();
  g_fake->on_interp_call = [](CpuState* c) {
    const BridgeCall& call = g_fake->calls.back();
    g_called.push_back({call.target, (uint8_t)c->a, c->y});
    // Takes the return address off the stack, as the callee's own return would. Without this the
    // tests that expect S back at $01F0 would fail after an interpreted call.
    c->s = (uint16_t)(c->s + call.extra);
    if (call.target == 0x009111) c->db = 0x00;
    // Values no test passes in, so a caller that relies on A or X surviving the call shows up. The
    // arguments were recorded above, before this change.
    if (call.target == 0x028AE0) c->a = 0x77, c->x = 0x4444;
  };
}

// Each test starts on a fresh machine. Tests that loop over cases call fresh() again for each one,
// because memory, flags and g_called would otherwise carry over.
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
// Reads the four slots back as pairs, so that a test sees a change in a neighbouring slot too.
std::vector<std::pair<uint8_t, uint8_t>> stock() {
  std::vector<std::pair<uint8_t, uint8_t>> out;
  for (int k = 0; k < 4; k++) out.push_back({g_ram[0x0E9E + 2 * k], g_ram[0x0E9F + 2 * k]});
  return out;
}
using Stock = std::vector<std::pair<uint8_t, uint8_t>>;

// ---------------------------------------------------------------- $D000

TEST_F(BattleRoutines, ReductionToZeroOrTwo) {
  // With N set the byte comes back as it was. With N clear, 0 and 1 give 0, and 2 and $80 give 2.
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
    // The result's flags are checked only where the routine went through the reduction.
    if (!k.n) {
      EXPECT_EQ(g_cpu.flag_z, k.out == 0);
      EXPECT_EQ(g_cpu.flag_n, 0);
    }
  }
}

TEST_F(BattleRoutines, StatusBitsFromTheStates) {
  // Each state can act on the other record: $11 in state 1 sets bits 4 and 5 of status 0, and $11
  // in state 0 sets bit 5 of status 1. A $01 in state 0 sets bit 5 of its own status.
  struct Case {
    uint8_t state0, state1;
    uint8_t status0, status1;  // bits 4-5 after
  } cases[] = {{0x11, 0x01, 0x00, 0x20}, {0x01, 0x00, 0x20, 0x00}, {0x00, 0x11, 0x30, 0x00},
               {0x00, 0x00, 0x00, 0x00}, {0x11, 0x11, 0x30, 0x20}};
  for (const Case& k : cases) {
    fresh();
    // One status starts with bits 4-5 set and the other with them clear, so stale bits must be
    // removed; the remaining bits, $CF, must be kept in both.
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
  // The mask starts from $FFF0. A non-zero selector clears bit 14, giving $BFF0, and bit 6 of the
  // flags clears bits 4-5, turning $F0 into $C0. The row with $FFBF has every flag but bit 6 set
  // and leaves $FFF0, so no other flag counts.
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
    // With D = $0200 the selector is read at $0214 and the mask is stored at D + $8E = $028E.
    g_cpu.d = 0x0200;
    g_ram[0x0214] = k.dp14;
    g_ram[0x1050] = k.state0;
    set_ram_word(0x00D9, k.flags);
    ASSERT_EQ(call_jsr(bank_00_D3FC_M1X0), 0);
    EXPECT_EQ(ram_word(0x028E), k.mask);
    EXPECT_EQ(g_cpu.a, k.mask);
    EXPECT_EQ(g_cpu.x, k.dp14 ? k.x : 0) << "the byte last loaded";
    // $8765 comes back as $0065: the 65816 zeroes the high bytes of X and Y when the index
    // registers go to 8 bits, and restoring P does not bring them back.
    EXPECT_EQ(g_cpu.y, 0x0065);
    EXPECT_EQ(rh_pack_p(&g_cpu), 0xE3);
  }
}

TEST_F(BattleRoutines, MaskWordGuard) {
  // The selector at D + $14 lies at $1FFF in the first case and at $2000 in the second, the first
  // address beyond low RAM.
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
  // $FF is marked without a call. The other codes are handed over, and the mark then depends on
  // code and counter: $29 is marked with a counter of 0 but not 1, while $28 and $2C are not
  // marked even with 0.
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
    // A value that is none of the codes, to show that the $FF case leaves $043A alone.
    g_ram[0x043A] = 0x99;
    ASSERT_EQ(call_jsr(bank_00_D513_M1X0), 0);
    EXPECT_EQ(g_ram[0x04E0], k.mark ? 0x81 : 0x00);
    EXPECT_EQ(g_ram[0x043A], k.call ? k.code : 0x99);
    // The fake does not touch Y, so the Y left after the run is also the one the callee should
    // have received.
    const std::vector<Called> want = k.call ? std::vector<Called>{{0x028AE0, k.code, g_cpu.y}} : std::vector<Called>{};
    EXPECT_EQ(g_called, want);
    EXPECT_EQ(g_cpu.x, 0x0080) << "X kept across the call";
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// $1031 + X reaches $2000 with X = $0FCF when DB maps the registers.
TEST_F(BattleRoutines, CodeHandOffGuard) {
  // The last case repeats the failing X with DB = $7E, where $2000 is ordinary work RAM and
  // nothing is handed over.
  struct Case {
    uint16_t x;
    uint8_t db;
    long tier;
  } cases[] = {{0x0FCE, 0x00, -1}, {0x0FCF, 0x00, 0xD513}, {0x0FCF, 0x7E, -1}};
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
    // The selector picks one of two five-byte slots, $365A or $365F, and X comes back as the
    // slot's offset.
    const uint32_t slot = 0x365A + (sel ? 5 : 0);
    g_ram[0x14] = sel;
    set_ram_word(0x01, 0xBEEF);
    // Covers both slots with a known byte, so that a write past the word would be seen.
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
    // The three bytes after the word are cleared, two here and the last one below.
    EXPECT_EQ(ram_word(slot + 2), 0);
    EXPECT_EQ(g_ram[slot + 4], 0);
    EXPECT_EQ(g_cpu.a, 0);
    EXPECT_EQ(g_cpu.flag_z, 1);
    // Non-zero again, so that a second clearing would show. P is also reset to $20, because the
    // first call left its own result flags.
    for (int i = 2; i < 5; i++) g_ram[slot + i] = 0x22;
    rh_unpack_p(&g_cpu, 0x20);
    ASSERT_EQ(call_jsr(bank_00_D54D_M1X0), 0);
    EXPECT_EQ(g_ram[slot + 2], 0x22) << "unchanged on the second call";
    // The two paths can be told apart by A: 0 after a store, the compared word when nothing
    // changed. Z and C are both set, as a 65816 compare leaves them for equal values.
    EXPECT_EQ(g_cpu.a, 0xBEEF);
    EXPECT_EQ(g_cpu.flag_z, 1);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_m, 1);
  }
}

// ---------------------------------------------------------------- $DB3B

TEST_F(BattleRoutines, AcquisitionBranches) {
  // Most codes set one bit in an array, numbered from the first code of their range. $DC is $AD =
  // 173 past $2F: byte 21, bit 5, so $1035 + 21 = $104A becomes $20. $1F is 11 past $14: byte 1,
  // bit 3, so $1039 becomes $08.
  struct Case {
    uint8_t code;
    uint32_t changed;  // the byte that changes
    uint8_t value;     // its value afterwards (from 0)
    bool record;       // $9111 called with Y = 0, $00D4 bit 2 set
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
    // Not one of the codes tried, so the check below can tell a stored code from an untouched
    // byte.
    g_ram[0x1031] = 0x99;
    g_cpu.a = k.code;
    g_cpu.x = 0x1234, g_cpu.y = 0x5678, g_cpu.d = 0x0300;
    ASSERT_EQ(call_jsr(bank_00_DB3B_M1X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_ram[k.changed], k.value);
    for (uint32_t a : {0x0EA6u, 0x0EA7u, 0x1030u, 0x1032u, 0x1033u, 0x1035u, 0x1038u, 0x1039u, 0x104Au, 0x10B0u})
      if (a != k.changed) {
        EXPECT_EQ(g_ram[a], 0) << std::hex << a;
      }
    if (k.code >= 0x10 && k.code <= 0x13) {
      EXPECT_EQ(g_ram[0x0E9E], k.code);
    }
    // Of these ranges only $20-$2E leave their code in $1031; $2F and $DC call $9111 too but keep
    // the old byte.
    EXPECT_EQ(g_ram[0x1031], k.code >= 0x20 && k.code <= 0x2E ? k.code : 0x99);
    const std::vector<Called> want = k.record ? std::vector<Called>{{0x009111, k.code, 0}} : std::vector<Called>{};
    EXPECT_EQ(g_called, want);
    EXPECT_EQ(g_ram[0x00D4], k.record ? 0x04 : 0x00);
    EXPECT_EQ(g_cpu.x, 0x1234);
    EXPECT_EQ(g_cpu.y, 0x5678);
    EXPECT_EQ(g_cpu.d, 0x0300);
    // The routine does not restore DB: after a call of $9111 it stays at the $00 set by the
    // callee, otherwise at the $7E it had on entry.
    EXPECT_EQ(g_cpu.db, k.record ? 0x00 : 0x7E);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST_F(BattleRoutines, AcquisitionOfStockCodes) {
  // An existing code gains one up to 99. A new code takes the first $FF slot, even one ahead of
  // used slots, and its count goes up from what the slot held: {$FF, 3} becomes {$11, 4}, not
  // {$11, 1}.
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
  // Bit 1 of $10B2 is cleared and bit 2 of $10B3 is set, with the neighbouring bits kept.
  EXPECT_EQ(g_ram[0x10B2], 0xFD);
  EXPECT_EQ(g_ram[0x10B3], 0x04);
  EXPECT_EQ(g_ram[0x10B1], 0x2D);
  EXPECT_EQ(g_ram[0x1031], 0x26);
  EXPECT_EQ(g_ram[0x1032], 0x40) << "bit 6 of the array";
  // The order matters: record 1's new code $2D is reported first with Y = $50, then the acquired
  // $26 with Y = 0.
  EXPECT_EQ(g_called, (std::vector<Called>{{0x009111, 0x2D, 0x50}, {0x009111, 0x26, 0x00}}));
  EXPECT_EQ(g_ram[0x00D4], 0x04);
}

TEST_F(BattleRoutines, AcquisitionCountersStopAt99) {
  // A counter already above 99 is left as it is: 200 stays 200 and is not pulled down to 99.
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
  // A is the count and X the offset from $0E9E. A missing code gives 0 with X at the first free
  // slot, or 8 past a full table. $FF does not match a free slot, so its count of 3 is not
  // returned. For $DD, X is $92, the low byte of $1030 - $0E9E = $0192.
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
      // With 8-bit index registers the high byte is zero on entry, so that state gets only the low
      // bytes.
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
  // Slots with a code but a count of 0 are freed to $FF; the slot with 2 left and the one already
  // free stay.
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
  // A comes back as $FF when one was taken and as the code itself when there was none. Taking the
  // last one leaves the slot as {$10, 0}; freeing it is the work of $DAA5.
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
  // Both entries must give the same results. The long one returns over a three-byte address, and
  // the check of S at the end covers either kind of return.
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

}  // namespace

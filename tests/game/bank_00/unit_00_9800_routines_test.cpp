// The routines of $00:9800-$9FFF and $A7F9/$A06E as generated, on the fake
// machine: results, memory, cycle and clock totals, guard thresholds on both
// sides, yields and the state handed to the interpreter.
#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

class Routines : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
};

// ---------------------------------------------------------------- word copy

void fill_pattern(uint32_t off, uint32_t n, uint8_t seed) {
  for (uint32_t i = 0; i < n; i++) g_ram[(off + i) & 0x1FFFF] = (uint8_t)(seed + i * 7);
}

TEST_F(Routines, WordCopyGuards) {
  struct Case {
    RecompFn fn;
    uint8_t db;
    uint16_t x, y;
    long tier;  // -1: runs to its return
  } cases[] = {
      {bank_00_9891_M0X0, 0x7E, 0xFFC1, 0x1000, 0x9891},  // first word spans $7E:FFFF-$7F:0000
      {bank_00_9891_M0X0, 0x7E, 0xFFC2, 0x1000, -1},
      {bank_00_9891_M0X0, 0x7E, 0xFFFF, 0x0000, 0x994B},  // the last load straddles
      {bank_00_9891_M0X0, 0x00, 0x1FC1, 0x0100, 0x9891},  // second byte at $00:2000
      {bank_00_9891_M0X0, 0x00, 0x1FC0, 0x0100, -1},
      {bank_00_9891_M0X0, 0x00, 0x0000, 0x20C2, 0x9894},  // the store to $00:2100
      {bank_00_9891_M0X0, 0x80, 0x1FC1, 0x0100, 0x9891},  // $80 is an I/O bank too
      {bank_00_9891_M0X0, 0x40, 0x2000, 0x3000, -1},
      {bank_00_9891_M0X0, 0x7E, 0x2000, 0x3000, -1},
      {bank_00_9891_M0X0, 0xC0, 0x2000, 0x3000, -1},
      {bank_00_98F1_M0X0, 0x7E, 0xFFE1, 0x1000, 0x98F1},
      {bank_00_98F1_M0X0, 0x7E, 0xFFE2, 0x1000, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "db=" << (int)k.db << " x=" << k.x);
    reset_machine();
    g_cpu.db = k.db;
    g_cpu.x = k.x;
    g_cpu.y = k.y;
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), k.tier);
    if (k.tier == -1) {
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
  }
}

TEST_F(Routines, WordCopyCarriesIntoTheNextBank) {
  fill_pattern(0x0FFF0, 0x60, 0x11);  // $7E:FFF0 - $7F:004F
  g_cpu.x = 0xFFC2;
  g_cpu.y = 0x1000;
  ASSERT_EQ(call_jsr(bank_00_9891_M0X0), 0);
  EXPECT_EQ(ram_word(0x103E), ram_word(0x10000));  // $7F:0000
  EXPECT_EQ(ram_word(0x103C), ram_word(0x0FFFE));  // $7E:FFFE

  reset_machine();
  fill_pattern(0x10000, 0x40, 0x23);
  g_cpu.x = 0xFFFF;
  g_cpu.y = 0x0000;
  ASSERT_EQ(call_jsr(bank_00_9891_M0X0), 0);
  EXPECT_EQ(tier_pc(), 0x994B);
  for (uint32_t k = 0x02; k <= 0x3E; k += 2) EXPECT_EQ(ram_word(k), ram_word(0x10000 + k - 1)) << k;
  EXPECT_EQ(g_cpu.a, ram_word(0x10001));  // the word loaded last, from $7F:0001

  reset_machine();
  g_cpu.db = 0x00;
  set_ram_word(0x003E, 0xBEEF);
  g_cpu.x = 0x0000;
  g_cpu.y = 0x20C2;
  ASSERT_EQ(call_jsr(bank_00_9891_M0X0), 0);
  EXPECT_EQ(tier_pc(), 0x9894);
  EXPECT_EQ(g_cpu.a, 0xBEEF);
}

TEST_F(Routines, WordCopyOverlapsAndTotals) {
  struct Case {
    int dy;  // Y - X
    const char* what;
  } cases[] = {{2, "exact"}, {-2, "top word everywhere"}, {0, "unchanged"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    reset_machine();
    fill_pattern(0x1000, 0x80, 0x31);
    std::vector<uint16_t> src;
    for (uint32_t i = 0; i < 0x40; i += 2) src.push_back(ram_word(0x1100 + i));
    g_cpu.x = 0x1100;
    g_cpu.y = (uint16_t)(0x1100 + k.dy);
    ASSERT_EQ(call_jsr(bank_00_9891_M0X0), 0);
    for (uint32_t i = 0; i < 0x40; i += 2) {
      uint16_t want = k.dy == -2 ? src[31] : src[i / 2];
      EXPECT_EQ(ram_word(0x1100 + k.dy + i), want) << i;
    }
  }
  // A normal return: result 0, S back, A and N/Z from the word at offset 0.
  struct Total {
    RecompFn fn;
    uint64_t cycles;
    uint16_t word0;
    uint8_t n, z;
  } totals[] = {{bank_00_9891_M0X0, 390, 0x8001, 1, 0}, {bank_00_98F1_M0X0, 198, 0x0000, 0, 1}};
  for (const Total& t : totals) {
    reset_machine();
    set_ram_word(0x2000, t.word0);
    g_cpu.x = 0x2000;
    g_cpu.y = 0x3000;
    EXPECT_EQ(call_jsr(t.fn), 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_cpu.cycles, t.cycles);
    EXPECT_EQ(g_cpu.a, t.word0);
    EXPECT_EQ(g_cpu.flag_n, t.n);
    EXPECT_EQ(g_cpu.flag_z, t.z);
    EXPECT_EQ(g_cpu.p, (uint8_t)(t.n << 7 | t.z << 1));
  }
}

TEST_F(Routines, WordCopyYieldsAtTheSecondEntry) {
  // Deadline tests: prologue (0), before each instruction (1 + index).
  g_fake->deadline_at = 1 + 32;  // before instruction 32, after the 16th store
  g_cpu.x = 0x2000;
  g_cpu.y = 0x3000;
  EXPECT_EQ(call_jsr(bank_00_9891_M0X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x0098F1);
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// ---------------------------------------------------------------- store chain

TEST_F(Routines, StoreChainFillsAndCharges) {
  g_cpu.a = 0xABCD;
  g_cpu.y = 0x1000;
  ASSERT_EQ(call_jsr(bank_00_99BD_M0X0), 0);
  for (uint32_t i = 0; i < 0x40; i += 2) EXPECT_EQ(ram_word(0x1000 + i), 0xABCD) << i;
  EXPECT_EQ(g_ram[0x1040], 0);
  EXPECT_EQ(g_cpu.cycles, 198u);
  // Boundaries: after the prologue, then after each store. Fetches, WRAM and
  // internal cycles at 8, 8 and 6 clocks: 46 per word store.
  ASSERT_EQ(g_marks.size(), 33u);
  for (size_t i = 1; i < g_marks.size(); i++) EXPECT_EQ(g_marks[i].master - g_marks[i - 1].master, 46u);
  EXPECT_EQ(g_cpu.a, 0xABCD);
  EXPECT_EQ(g_cpu.p, 0x00);

  reset_machine();
  ASSERT_EQ(call_jsr(bank_00_9A1D_M0X0), 0);  // RTS only
  EXPECT_EQ(g_cpu.cycles, 6u);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_fake->insn_pcs, std::vector<uint16_t>{0x9A1D});
}

TEST_F(Routines, StoreChainGuards) {
  struct Case {
    RecompFn fn;
    uint8_t db;
    uint16_t y;
    long tier;
    int stores;  // instructions run before the tier-down or the RTS
  } cases[] = {
      {bank_00_99BD_M0X0, 0x7E, 0xFFC1, 0x99BD, 0},
      {bank_00_99BD_M0X0, 0x7E, 0xFFC3, 0x99C0, 1},
      {bank_00_99BD_M0X0, 0x00, 0x5FD0, 0x99D5, 8},
      {bank_00_99BD_M0X0, 0x00, 0x1FC1, 0x99BD, 0},
      {bank_00_99BD_M0X0, 0x00, 0x1FC0, -1, 32},
      {bank_00_99BD_M0X0, 0x7E, 0x2000, -1, 32},
      {bank_00_99BD_M0X0, 0x7F, 0x4000, -1, 32},
      {bank_00_99EA_M0X0, 0x00, 0x1FDF, 0x99EA, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "db=" << (int)k.db << " y=" << k.y);
    reset_machine();
    g_cpu.db = k.db;
    g_cpu.y = k.y;
    g_cpu.a = 0x1234;
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_pc(), k.tier);
    EXPECT_EQ(g_fake->insn_pcs.size(), (size_t)(k.stores + (k.tier == -1 ? 1 : 0)));
  }
  // Y = $FFC3 in bank $7E: the first word lands at $7F:0001-$7F:0002.
  reset_machine();
  g_cpu.y = 0xFFC3;
  g_cpu.a = 0x5AA5;
  call_jsr(bank_00_99BD_M0X0);
  EXPECT_EQ(ram_word(0x10001), 0x5AA5);
}

TEST_F(Routines, StoreChainWrapsBankFFIntoBank00) {
  g_cpu.db = 0xFF;
  g_cpu.y = 0xFFFE;
  g_cpu.a = 0x7788;
  ASSERT_EQ(call_jsr(bank_00_9A17_M0X0), 0);
  EXPECT_EQ(ram_word(0x0000), 0x7788);  // $00:0000 first
  // The second word, at $FF:FFFE-$FF:FFFF, is stored natively too.
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_fake->insn_pcs, (std::vector<uint16_t>{0x9A17, 0x9A1A, 0x9A1D}));
}

TEST_F(Routines, StoreChainEightBitVariant) {
  g_cpu.db = 0x00;
  g_cpu.y = 0x1FDF;
  g_cpu.a = 0x12C3;
  rh_unpack_p(&g_cpu, 0x20);
  fill_pattern(0x1FDF, 0x21, 0x40);
  std::vector<uint8_t> before(g_ram + 0x1FDF, g_ram + 0x2000);
  ASSERT_EQ(call_jsr(bank_00_99EA_M1X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  for (int i = 0; i <= 0x20; i++) {
    uint8_t want = (i % 2 == 0) ? 0xC3 : before[i];
    EXPECT_EQ(g_ram[0x1FDF + i], want) << i;
  }
  EXPECT_EQ(g_cpu.cycles, 17u * 5 + 6);
  EXPECT_EQ(g_cpu.a, 0x12C3);
}

TEST_F(Routines, StoreChainYieldAndDispatchReturn) {
  g_fake->deadline_at = 3;  // before $99C3: after the stores at $99BD and $99C0
  g_cpu.y = 0x1000;
  g_cpu.a = 0x4321;
  EXPECT_EQ(call_jsr(bank_00_99BD_M0X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x0099C3);
  EXPECT_EQ(ram_word(0x103E), 0x4321);
  EXPECT_EQ(ram_word(0x103C), 0x4321);
  EXPECT_EQ(ram_word(0x103A), 0);

  // Entered by dispatch: the return goes through dispatch_call to the pulled
  // address + 1 in PB (no row there: S = entry S + 2, result 0).
  reset_machine();
  g_ram[0x01F0] = 0x80;
  g_ram[0x01EF] = 0x02;
  g_cpu.s = 0x01EE;
  g_cpu.entry_kind = ENTRY_DISPATCH;
  EXPECT_EQ(bank_00_9A1D_M0X0(&g_cpu), 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// ---------------------------------------------------------------- block fill

struct Fill {
  uint16_t len, y;
  uint8_t db;
  uint16_t x_after, y_after;
  uint64_t cycles;  // 0: not checked
};

TEST_F(Routines, BlockFill) {
  Fill cases[] = {
      {0x0000, 0x1000, 0x7E, 0x0000, 0x1000, 17},
      {0x0040, 0x1000, 0x7E, 0x0000, 0x1040, 66 + 198},
      {0x0046, 0x1000, 0x7E, 0x0006, 0x1040, 0},
      {0x00C0, 0xFFE0, 0x7E, 0x0000, 0x00A1, 0},
  };
  for (const Fill& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "L=" << k.len << " y=" << k.y);
    reset_machine();
    g_cpu.db = k.db;
    g_cpu.a = k.len;
    g_cpu.x = 0xABCD;
    g_cpu.y = k.y;
    EXPECT_EQ(call_jsr(bank_00_9998_M0X0), 0);
    EXPECT_EQ(tier_pc(), 0x99BA);
    auto t = calls_of("tier_down");
    EXPECT_EQ(t[0].extra, 0x01EEu);  // entry S
    EXPECT_EQ(g_cpu.x, k.x_after);
    EXPECT_EQ(g_cpu.y, k.y_after);
    EXPECT_EQ(g_cpu.a, 0xABCD);
    if (k.cycles) {
      EXPECT_EQ(g_cpu.cycles, k.cycles);
    }
  }
  // Y = $FFE0 in bank $7E: $7E:FFE0-$7F:001F, then $7E:0020, then $7E:0061.
  EXPECT_EQ(ram_word(0x0FFE0), 0xABCD);
  EXPECT_EQ(ram_word(0x1001E), 0xABCD);
  EXPECT_EQ(ram_word(0x0020), 0xABCD);
  EXPECT_EQ(ram_word(0x005E), 0xABCD);
  EXPECT_EQ(g_ram[0x0060], 0);
  EXPECT_EQ(ram_word(0x0061), 0xABCD);
  EXPECT_EQ(ram_word(0x009F), 0xABCD);
  EXPECT_EQ(g_ram[0x00A1], 0);
}

TEST_F(Routines, BlockFillLongEntry) {
  g_cpu.db = 0x7F;
  g_cpu.a = 0x00C0;
  g_cpu.x = 0x4000;
  g_cpu.y = 0x001E;
  g_cpu.pb = 0x0C;
  // JSL from bank $0C: the native function runs in bank $00.
  g_ram[0x01F0] = 0x0C;
  g_ram[0x01EF] = 0x80;
  g_ram[0x01EE] = 0x03;
  g_cpu.s = 0x01ED;
  g_cpu.entry_kind = ENTRY_JSL;
  g_cpu.pb = 0x00;
  EXPECT_EQ(bank_00_9994_M0X0(&g_cpu), 0);  // the RTL matches the JSL
  EXPECT_EQ(tier_pc(), 0x99BA);
  EXPECT_EQ(g_cpu.x, 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  for (uint32_t base : {0x001Eu, 0x005Eu, 0x009Eu}) {
    EXPECT_EQ(ram_word(0x10000 + base), 0x4000) << base;
    EXPECT_EQ(ram_word(0x10000 + base + 0x3E), 0x4000) << base;
  }
  EXPECT_EQ(g_ram[0x1001D], 0);
  EXPECT_EQ(g_ram[0x100DE], 0);
}

// A yield two calls down ($9994 -> $9998 -> $99BD) comes out of the outermost
// frame decreased by one per call level.
TEST_F(Routines, YieldTwoCallsDown) {
  // Deadline tests: $9994 (0, 1), $9998 (2, 3-16), $99BD (17, 18), $99C0 (19).
  g_fake->deadline_at = 19;
  g_cpu.a = 0x0040;
  g_cpu.y = 0x1000;
  EXPECT_EQ(call_jsl(bank_00_9994_M0X0), RECOMP_YIELD - 2);
  EXPECT_EQ(yield_pc(), 0x0099C0);
  EXPECT_TRUE(yield_pending());
  EXPECT_EQ(recomp_stack_depth(), 0);
}

TEST_F(Routines, BlockFillYieldsAfterAPass) {
  // Deadline tests: 9998 prologue (0) and boundaries $9998-$99A9 (1-14), the
  // chain's prologue (15) and its 33 boundaries (16-48), then $99AC (49).
  g_fake->deadline_at = 49;
  g_cpu.a = 0x0080;
  g_cpu.x = 0x5555;
  g_cpu.y = 0x1000;
  EXPECT_EQ(call_jsr(bank_00_9998_M0X0), RECOMP_YIELD);
  EXPECT_EQ(yield_pc(), 0x0099AC);
  EXPECT_EQ(g_cpu.y, 0x1000);
  EXPECT_EQ(ram_word(0x1000), 0x5555);
  EXPECT_EQ(ram_word(0x103E), 0x5555);
  EXPECT_EQ(ram_word(0x1040), 0);
  EXPECT_EQ(g_cpu.s, 0x01EE - 4);
  EXPECT_EQ(ram_word(0x01EB), 0x0080);  // L at S+1
  EXPECT_EQ(ram_word(0x01ED), 0x5555);  // W at S+3
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// ---------------------------------------------------------------- script selection

TEST_F(Routines, ScriptSelection) {
  struct Case {
    uint16_t d, n;
    long tier;
    uint16_t x;
    uint8_t c;
    uint32_t table;  // the table word used
    uint64_t cycles;
  } cases[] = {
      {0x0000, 0x0000, -1, 0x0000, 0, 0x03D5E5, 35},
      {0x0000, 0x0005, -1, 0x000A, 0, 0x03D5EF, 35},
      {0x0000, 0x8001, -1, 0x0002, 1, 0x03D5E7, 35},
      {0x0010, 0x0003, -1, 0x0006, 0, 0x03D5EB, 38},
      {0x0100, 0x0003, -1, 0x0006, 0, 0x03D5EB, 35},
      {0x0000, 0x150D, 0x9B96, 0x2A1A, 0, 0, 0},  // the word would straddle $03:FFFF
      {0x0000, 0x150C, -1, 0x2A18, 0, 0x03FFFD, 35},
      {0x0000, 0x250D, 0x9B96, 0x4A1A, 0, 0, 0},  // second byte at $04:2000
      {0x0000, 0x250C, -1, 0x4A18, 0, 0, 35},
      {0x0000, 0x450D, 0x9B96, 0x8A1A, 0, 0, 0},  // $04:5FFF
      {0x0000, 0x450E, -1, 0x8A1C, 0, 0, 35},
      {0x1FE6, 0x0000, 0x9B92, 0x0000, 0, 0, 0},  // DP $20 word at $2006
      {0xFFE8, 0x0000, 0x9B9A, 0x0000, 0, 0, 0},  // DP $17 word would wrap past $FFFF
      {0xFFE9, 0x0000, -1, 0x0000, 0, 0x03D5E5, 38},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "d=" << k.d << " n=" << k.n);
    reset_machine();
    g_cpu.d = k.d;
    set_ram_word((uint16_t)(k.d + 0x20), k.n);
    if (k.table) rom_word(k.table, 0x8642);
    g_cpu.y = 0x7777;
    EXPECT_EQ(call_jsr(bank_00_9B8A_M0X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
    EXPECT_EQ(g_ram[(uint16_t)(k.d + 0x19)], 0x03);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    if (k.tier == 0x9B96) {
      EXPECT_EQ(g_cpu.x, k.x);
    }
    if (k.tier != -1) continue;
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.flag_c, k.c);
    if (k.table) {
      EXPECT_EQ(ram_word((uint16_t)(k.d + 0x17)), 0x8642);
    }
    EXPECT_EQ(g_cpu.a, ram_word((uint16_t)(k.d + 0x17)));
    EXPECT_EQ(g_cpu.y, 0x7777);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
    EXPECT_EQ(g_cpu.p & 0x30, 0);
  }
}

TEST_F(Routines, ScriptSelectionTiersDownBeforeWriting) {
  g_cpu.d = 0x1FE7;  // DP $19 would be $00:2000
  g_cpu.a = 0x5500;
  EXPECT_EQ(call_jsr(bank_00_9B8A_M0X0), 0);
  EXPECT_EQ(tier_pc(), 0x9B8E);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.a, 0x5503);
  EXPECT_EQ(g_cpu.p, 0x20);
  for (uint32_t i = 0; i < 0x20000; i++) {
    if (i < 0x01EE || i > 0x01F0) {
      ASSERT_EQ(g_ram[i], 0) << i;
    }
  }
}

// ---------------------------------------------------------------- register saving

TEST_F(Routines, EmptyRoutine) {
  g_cpu.a = 0x1111;
  g_cpu.x = 0x2222;
  rh_unpack_p(&g_cpu, 0x03);
  EXPECT_EQ(call_jsr(bank_00_9CEF_M0X0), 0);
  EXPECT_EQ(g_cpu.cycles, 6u);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_cpu.a, 0x1111);
  EXPECT_EQ(g_cpu.x, 0x2222);
  EXPECT_EQ(g_cpu.p, 0x03);
}

TEST_F(Routines, RegisterSavingEntry) {
  g_cpu.a = 0x1234;
  g_cpu.x = 0x5678;
  g_cpu.y = 0x9ABC;
  set_ram_word(0x3367, 0x4455);
  g_ram[0x01F1] = 0x02;
  g_ram[0x01F2] = 0x80;
  g_cpu.s = 0x01F0;
  g_cpu.entry_kind = ENTRY_JSR;
  g_fake->tier_down_returns = false;
  EXPECT_EQ(bank_00_9CF0_M0X0(&g_cpu), 0);
  EXPECT_EQ(tier_pc(), 0x9D03);
  const uint8_t want[] = {0x00, 0x7E, 0x12, 0x34, 0x00, 0x00, 0x56, 0x78, 0x9A, 0xBC};
  for (int i = 0; i < 10; i++) EXPECT_EQ(g_ram[0x01F0 - i], want[i]) << i;
  EXPECT_EQ(g_cpu.s, 0x01E6);
  EXPECT_EQ(g_cpu.x, 0x0017);
  EXPECT_EQ(g_cpu.a, 0x0025);
  EXPECT_EQ(g_cpu.y, 0x4455);
  EXPECT_EQ(g_cpu.cycles, 39u);
  EXPECT_EQ(g_cpu.flag_n | g_cpu.flag_z, 0);

  // PHP packs the flag bytes: N = Z = C = 1 gives $83.
  reset_machine();
  g_cpu.flag_n = g_cpu.flag_z = g_cpu.flag_c = 1;
  g_cpu.p = 0;
  g_cpu.flag_e = 0;
  call_jsr(bank_00_9CF0_M0X0);
  EXPECT_EQ(g_ram[0x01EE], 0x83);

  // S = $6006: status and DB pushed, the push of A tiers down with S = $6004.
  reset_machine();
  g_cpu.s = 0x6006;
  g_cpu.entry_kind = ENTRY_DISPATCH;
  g_fake->tier_down_returns = false;
  EXPECT_EQ(bank_00_9CF0_M0X0(&g_cpu), 0);
  EXPECT_EQ(tier_pc(), 0x9CF4);
  EXPECT_EQ(g_cpu.s, 0x6004);
}

// ---------------------------------------------------------------- script byte decoder

struct Decoder {
  uint16_t d = 0;
  uint32_t script = 0x7E2000;  // script pointer
  uint8_t byte = 0x85;
  uint16_t xor_word = 0x2400;
  uint32_t out = 0x7F1000;  // output pointer
};

void setup_decoder(const Decoder& k) {
  uint16_t d = k.d;
  g_cpu.d = d;
  g_ram[(uint16_t)(d + 0x17)] = (uint8_t)k.script;
  g_ram[(uint16_t)(d + 0x18)] = (uint8_t)(k.script >> 8);
  g_ram[(uint16_t)(d + 0x19)] = (uint8_t)(k.script >> 16);
  g_ram[(uint16_t)(d + 0x1A)] = (uint8_t)k.out;
  g_ram[(uint16_t)(d + 0x1B)] = (uint8_t)(k.out >> 8);
  g_ram[(uint16_t)(d + 0x1C)] = (uint8_t)(k.out >> 16);
  set_ram_word((uint16_t)(d + 0x1D), k.xor_word);
  uint8_t bank = (uint8_t)(k.script >> 16);
  if (bank == 0x7E || bank == 0x7F) g_ram[((bank & 1) << 16) | (k.script & 0xFFFF)] = k.byte;
}

TEST_F(Routines, DecoderOutputBytes) {
  struct Case {
    Decoder in;
    uint16_t word;
    uint64_t cycles;
  } cases[] = {
      {{}, 0x2485, 53},
      {{0, 0x7E2000, 0x80, 0x0080, 0x7F1000}, 0x0000, 53},
      {{0x1F10, 0x7E2000, 0x85, 0x2400, 0x7F1000}, 0x2485, 59},
  };
  uint64_t base_clocks = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "d=" << k.in.d << " byte=" << (int)k.in.byte);
    reset_machine();
    setup_decoder(k.in);
    EXPECT_EQ(call_jsr(bank_00_9DBD_M0X0), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(ram_word(0x11000), k.word);
    EXPECT_EQ(ram_word((uint16_t)(k.in.d + 0x17)), 0x2001);
    EXPECT_EQ(g_ram[(uint16_t)(k.in.d + 0x19)], 0x7E);
    EXPECT_EQ(ram_word((uint16_t)(k.in.d + 0x1A)), 0x1002);
    EXPECT_EQ(g_cpu.a, k.word);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    if (k.in.d == 0) {
      base_clocks = g_cpu.master;
    } else {
      EXPECT_EQ(g_cpu.master, base_clocks + 6 * 6);  // six direct-page instructions
    }
  }
}

TEST_F(Routines, DecoderCommandBytes) {
  for (uint8_t byte : {0x2F, 0x00}) {
    SCOPED_TRACE((int)byte);
    reset_machine();
    Decoder k;
    k.byte = byte;
    setup_decoder(k);
    EXPECT_EQ(call_jsr(bank_00_9DBD_M0X0), 0);
    EXPECT_EQ(tier_pc(), 0x9DD9);
    EXPECT_EQ(g_cpu.a, byte * 2);
    EXPECT_EQ(g_cpu.x, byte * 2);
    EXPECT_EQ(g_cpu.flag_c, 0);
    EXPECT_EQ(ram_word(0x17), 0x2001);
  }
}

TEST_F(Routines, DecoderStringBytes) {
  struct Case {
    uint8_t byte;
    uint16_t x;  // the string's data address
    uint16_t skipped;  // DP $64-$65 at the tail jump (0: untouched)
    uint64_t cycles;  // through $A7F9's four instructions
  } cases[] = {
      {0x30, 0xBA36, 0, 68 + 14},
      {0x32, 0xBA40, 5, 68 + 28 * 2 + 14},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.byte);
    // The string table: entries of lengths 3 and 5, then a third.
    reset_machine();
    const uint8_t table[] = {3, 1, 2, 3, 5, 1, 2, 3, 4, 5, 0x27, 9};
    for (int i = 0; i < (int)sizeof table; i++) rom(0x03BA35 + i) = table[i];
    Decoder in;
    in.byte = k.byte;
    setup_decoder(in);
    EXPECT_EQ(call_jsr(bank_00_9DBD_M0X0), 0);
    // $A7F9 ran its four instructions and handed over at $A801 with the
    // decoder's entry S and kind (a tail frame).
    auto t = calls_of("tier_down");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].site, 0xA801u);
    EXPECT_EQ(t[0].extra, 0x01EEu);
    EXPECT_EQ(t[0].kind, ENTRY_JSR);
    uint8_t len = table[k.x - 0xBA36];  // the length byte just before the string
    EXPECT_EQ(ram_word(0x62), k.x);
    EXPECT_EQ(g_ram[0x64], len);
    EXPECT_EQ(g_ram[0x65], 0x03);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 1);
    EXPECT_EQ(g_cpu.a, 0x0300 | len);
    EXPECT_EQ(g_cpu.x, k.x & 0xFF);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
    EXPECT_EQ(recomp_stack_depth(), 0);

    // The same run stopped at $A7F9's prologue shows DP $64-$65 as the walk left it.
    long total = g_fake->deadline_calls;
    reset_machine();
    for (int i = 0; i < (int)sizeof table; i++) rom(0x03BA35 + i) = table[i];
    setup_decoder(in);
    g_fake->deadline_at = total - 6;  // $A7F9: prologue and five boundaries
    EXPECT_EQ(call_jsr(bank_00_9DBD_M0X0), RECOMP_YIELD);
    EXPECT_EQ(yield_pc(), 0x00A7F9);
    EXPECT_EQ(ram_word(0x64), k.skipped);
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.y, k.x);
    EXPECT_EQ(g_cpu.a, 0x0300 | len);
    EXPECT_EQ(g_cpu.cycles, k.cycles - 14);
  }
}

TEST_F(Routines, DecoderGuards) {
  struct Case {
    Decoder in;
    long tier;
  } cases[] = {
      {{0, 0x7EFFFF, 0x85, 0x2400, 0x7F1000}, 0x9DBD},  // the word read would cross banks
      {{0x1FE7, 0x7E2000, 0x85, 0x2400, 0x7F1000}, 0x9DBD},  // pointer bytes at $1FFE-$2000
      {{0x1FE6, 0x7E2000, 0x85, 0x2400, 0x7F1000}, 0x9DC9},  // pointer at $1FFD-$1FFF; DP $1D at $2003
      {{0, 0x002000, 0x85, 0x2400, 0x7F1000}, 0x9DBD},  // the script in an I/O window
      {{0, 0x7E2000, 0x85, 0x2400, 0x002116}, 0x9DCB},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "d=" << k.in.d << " script=" << k.in.script);
    reset_machine();
    setup_decoder(k.in);
    EXPECT_EQ(call_jsr(bank_00_9DBD_M0X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
    if (k.tier == 0x9DCB) {
      EXPECT_EQ(g_cpu.a, 0x2485);  // after the exclusive or
    }
  }
  // Address $FFFE: the byte is taken, the pointer reaches $FFFF without a
  // carry into the bank, and the next call tiers down before reading.
  reset_machine();
  Decoder k;
  k.script = 0x7EFFFE;
  setup_decoder(k);
  EXPECT_EQ(call_jsr(bank_00_9DBD_M0X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(ram_word(0x17), 0xFFFF);
  EXPECT_EQ(g_ram[0x19], 0x7E);
  g_fake->calls.clear();
  EXPECT_EQ(call_jsr(bank_00_9DBD_M0X0), 0);
  EXPECT_EQ(tier_pc(), 0x9DBD);
}

// ---------------------------------------------------------------- $A7F9, $A06E

TEST_F(Routines, ParameterStore) {
  g_cpu.a = 0x0340;
  g_cpu.x = 0x1234;
  g_cpu.y = 0x1234;
  EXPECT_EQ(call_jsr(bank_00_A7F9_M0X0), 0);
  EXPECT_EQ(tier_pc(), 0xA801);
  const uint8_t want[] = {0x34, 0x12, 0x40, 0x03};
  for (int i = 0; i < 4; i++) EXPECT_EQ(g_ram[0x62 + i], want[i]);
  EXPECT_EQ(g_cpu.x, 0x0034);
  EXPECT_EQ(g_cpu.y, 0x0034);
  EXPECT_EQ(g_cpu.a, 0x0340);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.cycles, 14u);

  // As its other caller passes them: A = $7E05, X = $35D9.
  reset_machine();
  g_cpu.a = 0x7E05;
  g_cpu.x = 0x35D9;
  EXPECT_EQ(call_jsr(bank_00_A7F9_M0X0), 0);
  const uint8_t want2[] = {0xD9, 0x35, 0x05, 0x7E};
  for (int i = 0; i < 4; i++) EXPECT_EQ(g_ram[0x62 + i], want2[i]);
  EXPECT_EQ(g_cpu.x, 0x00D9);
  EXPECT_EQ(g_cpu.a, 0x7E05);

  struct Case {
    uint16_t d;
    long tier;
    uint64_t cycles;
  } cases[] = {
      {0x1F9A, 0xA801, 14 + 2}, {0x1F9B, 0xA7F9, 0}, {0x5F9B, 0xA7F9, 0}, {0x5F9C, 0xA7FB, 5},
      {0xFF9B, 0xA7F9, 0},      {0xFF9C, 0xA801, 16}, {0xFF9D, 0xA7FB, 5}, {0x5F9E, 0xA801, 16},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "d=" << k.d);
    reset_machine();
    g_cpu.d = k.d;
    EXPECT_EQ(call_jsr(bank_00_A7F9_M0X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
  }
  // Yields after each instruction, with the next PC.
  const uint32_t resume[] = {0xA7FB, 0xA7FD, 0xA7FF, 0xA801};
  for (int i = 0; i < 4; i++) {
    reset_machine();
    g_fake->deadline_at = 2 + i;
    EXPECT_EQ(call_jsr(bank_00_A7F9_M0X0), RECOMP_YIELD);
    EXPECT_EQ(yield_pc(), (long)resume[i]);
  }
}

TEST_F(Routines, WorkedExampleA06E) {
  struct Case {
    uint16_t d;
    uint64_t cycles, clocks;
  } cases[] = {{0x0000, 13, 98}, {0x0001, 14, 104}};
  for (const Case& k : cases) {
    reset_machine();
    g_cpu.d = k.d;
    EXPECT_EQ(call_jsr(bank_00_A06E_M0X0), 0);
    EXPECT_EQ(ram_word((uint16_t)(k.d + 0x2E)), 0x0EA6);
    EXPECT_EQ(g_cpu.cycles, k.cycles);
    EXPECT_EQ(g_cpu.master, k.clocks);
  }
}

// Entry tests of the prologue, on the smallest routine.
TEST_F(Routines, PrologueStackWindowAndEmulation) {
  struct Case {
    uint16_t s;
    uint8_t e;
    bool native;
  } cases[] = {{0x1FFA, 0, true}, {0x1FFB, 0, false}, {0x6004, 0, false}, {0x6005, 0, true},
               {0x01F0, 1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.s << " e=" << (int)k.e);
    reset_machine();
    g_cpu.flag_e = k.e;
    g_cpu.s = k.s;
    g_cpu.entry_kind = ENTRY_DISPATCH;
    bank_00_9CEF_M0X0(&g_cpu);
    EXPECT_EQ(tier_pc(), k.native ? -1 : 0x9CEF);
  }
}

}  // namespace

// The sound link of $0D:8000-$87FF as generated, called directly on the fake
// machine: the command $00 that returns natively, the command-table chain,
// the registers and work area at each hand-over to the interpreter, and the
// two local subroutines with their guards. The interpreter's side of the
// hand-overs is the differential test's business.
#include <initializer_list>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

constexpr uint8_t kM1X0 = 0x20, kM1X1 = 0x30;

class SoundLink : public ::testing::Test {
 protected:
  void SetUp() override { fresh(kM1X0); }

  // A clean machine in bank $0D with the caller's registers and flags.
  static void fresh(uint8_t p) {
    reset_machine();
    g_fake->tier_down_returns = false;  // the hand-over's registers stay for the test
    g_cpu.pb = 0x0D;
    rh_unpack_p(&g_cpu, p);
    uint16_t m = g_cpu.flag_x ? 0x00FF : 0xFFFF;
    g_cpu.a = 0xA55A;
    g_cpu.x = 0x1357 & m;
    g_cpu.y = 0x2468 & m;
    g_cpu.d = 0x0123;
    g_cpu.db = 0x7E;
    // The game's command table and number list, as the tests need them.
    const uint8_t table[16][4] = {
        {0x00, 0x11, 0x22, 0x33}, {0x72, 0x44, 0x55, 0x66}, {0x73, 0x12, 0x34, 0x56}, {0x00, 0x77, 0x88, 0x99},
        {0x80, 0x01, 0x02, 0x03}, {0x01, 0x0B, 0xCD, 0xAB}, {0x00, 0, 0, 0},          {0x00, 0, 0, 0},
        {0x00, 0, 0, 0},          {0x00, 0, 0, 0},          {0x00, 0, 0, 0},          {0x00, 0, 0, 0},
        {0x00, 0, 0, 0},          {0x00, 0, 0, 0},          {0x00, 0, 0, 0},          {0x00, 0xF1, 0xF2, 0xF3}};
    for (int n = 0; n < 16; n++)
      for (int i = 0; i < 4; i++) rom(0x0D8646 + 4 * n + i) = table[n][i];
    list({0x05, 0x0A, 0x21, 0xFF});
  }
  static void list(std::initializer_list<uint8_t> ids) {
    uint32_t a = 0x0D8686;
    for (uint8_t b : ids) rom(a++) = b;
  }
  static void block(uint8_t cmd, uint8_t p1, uint8_t p2, uint8_t p3) {
    g_ram[0x600] = cmd, g_ram[0x601] = p1, g_ram[0x602] = p2, g_ram[0x603] = p3;
  }
};

RecompFn variant(uint8_t p) { return p == kM1X1 ? bank_0D_8004_M1X1 : bank_0D_8004_M1X0; }

struct Regs {
  uint16_t a, x, y, d, s;
  uint8_t db, p;
};
Regs snap() { return {g_cpu.a, g_cpu.x, g_cpu.y, g_cpu.d, g_cpu.s, g_cpu.db, g_cpu.p}; }

// The frame the prologue pushed below a JSL's return at $01F0: DB, D, P,
// then A, X and Y as words.
void expect_frame(const Regs& r) {
  EXPECT_EQ(g_cpu.s, 0x01E3) << "10 bytes pushed";
  EXPECT_EQ(g_ram[0x01ED], r.db);
  EXPECT_EQ(ram_word(0x01EB), r.d);
  EXPECT_EQ(g_ram[0x01EA], r.p);
  EXPECT_EQ(ram_word(0x01E8), r.a);
  EXPECT_EQ(ram_word(0x01E6), r.x);
  EXPECT_EQ(ram_word(0x01E4), r.y);
}
void expect_inside(uint16_t a) {
  EXPECT_EQ(g_cpu.a, a) << "A";
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.d, 0x0600);
  EXPECT_EQ(g_cpu.db, 0x00);
}

// ---------------------------------------------------------------- command $00

TEST_F(SoundLink, CommandZeroReturnsNativelyWithEveryRegisterBack) {
  struct Case {
    uint8_t cmd;
    uint8_t params[3];  // $0601-$0603 afterwards
  } cases[] = {
      {0x00, {0xC1, 0xC2, 0xC3}},  // given: the block stays
      {0x70, {0x11, 0x22, 0x33}},  // table entry 0
      {0x7F, {0xF1, 0xF2, 0xF3}},  // entry 15
      {0x71, {0x77, 0x88, 0x99}},  // entry 1 -> 2 -> 3, expanded again each time
  };
  for (uint8_t p : {kM1X0, kM1X1})
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << "cmd " << +k.cmd << " p " << +p);
      fresh(p | 0xC3);
      block(k.cmd, 0xC1, 0xC2, 0xC3);
      Regs before = snap();
      ASSERT_EQ(call_jsl(variant(p)), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_cpu.a, before.a);
      EXPECT_EQ(g_cpu.x, before.x);
      EXPECT_EQ(g_cpu.y, before.y);
      EXPECT_EQ(g_cpu.d, before.d);
      EXPECT_EQ(g_cpu.db, before.db);
      // The exit pulls D and DB after P: N and Z are DB's.
      uint8_t p_back = (uint8_t)((before.p & 0x7D) | (before.db & 0x80) | (before.db ? 0 : 0x02));
      EXPECT_EQ(g_cpu.p, p_back);
      EXPECT_EQ(rh_pack_p(&g_cpu), p_back) << "flag bytes";
      EXPECT_EQ(g_cpu.s, 0x01F0);
      EXPECT_EQ(g_ram[0x600], 0);
      for (int i = 0; i < 3; i++) EXPECT_EQ(g_ram[0x601 + i], k.params[i]) << i;
      EXPECT_EQ(recomp_stack_depth(), 0);
    }
}

// The high byte of A at entry does not change the table index.
TEST_F(SoundLink, TheHighByteOfADoesNotChangeTheTableIndex) {
  for (uint16_t a : {0x0000, 0xFF00, 0x0F00}) {
    fresh(kM1X0);
    g_cpu.a = a;
    block(0x7F, 0, 0, 0);
    ASSERT_EQ(call_jsl(bank_0D_8004_M1X0), 0);
    EXPECT_EQ(g_ram[0x601], 0xF1);
    EXPECT_EQ(g_cpu.a, a);
  }
}

// ---------------------------------------------------------------- hand-overs

TEST_F(SoundLink, PlainCommandsHandOverAtPort3) {
  // Command $74's entry sends $80 after one expansion.
  struct Case {
    uint8_t cmd, sent;
  } cases[] = {{0x80, 0x80}, {0xF0, 0xF0}, {0xF1, 0xF1}, {0xFF, 0xFF},
               {0x02, 0x02}, {0x04, 0x04}, {0x6F, 0x6F}, {0x74, 0x80}};
  for (uint8_t p : {kM1X0, kM1X1})
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << "cmd " << +k.cmd << " p " << +p);
      fresh(p);
      block(k.cmd, 0x01, 0x02, 0x9C);
      g_ram[0x605] = 0x12;
      Regs before = snap();
      ASSERT_EQ(call_jsl(variant(p)), 0);
      EXPECT_EQ(tier_pc(), 0x85BF);
      EXPECT_EQ(calls_of("tier_down")[0].target, 0x0D85BFu);
      expect_inside((uint16_t)(k.sent << 8 | (k.cmd == 0x74 ? 0x03 : 0x9C)));
      expect_frame(before);
      EXPECT_EQ(g_ram[0x600], 0);
      EXPECT_EQ(g_ram[0x605], 0x12) << "the bookkeeping of $F0/$F1 is the interpreter's";
    }
}

TEST_F(SoundLink, TheSameNumberHandsOverAtPort1) {
  struct Case {
    uint8_t cmd, number;
  } cases[] = {{0x01, 0x12}, {0x03, 0x12}, {0x01, 0xFF}, {0x03, 0xFF}};
  for (uint8_t p : {kM1X0, kM1X1})
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << "cmd " << +k.cmd << " number " << +k.number);
      fresh(p);
      block(k.cmd, k.number, 0x34, 0x12);
      g_ram[0x605] = k.number;
      set_ram_word(0x606, 0xEEEE);
      Regs before = snap();
      ASSERT_EQ(call_jsl(variant(p)), 0);
      EXPECT_EQ(tier_pc(), 0x8193);
      expect_inside((uint16_t)(k.cmd << 8 | 0x04));
      EXPECT_EQ(g_cpu.x, 0x1234);
      EXPECT_EQ(ram_word(0x606), 0x1234);
      EXPECT_EQ(g_ram[0x602], 0x34) << "the masking comes later";
      expect_frame(before);
    }
}

TEST_F(SoundLink, ANewNumberChoosesItsKindNativelyAndHandsOverAtPort1) {
  struct Case {
    uint8_t cmd, number, current;
    bool list_empty;
    uint8_t kind;
    uint16_t x;  // where the scan stopped ($0600 from the prologue: no scan)
  } cases[] = {
      {0x03, 0x07, 0x12, false, 3, 0x0600}, {0x03, 0x07, 0xFF, false, 3, 0x0600}, {0x01, 0x0A, 0x12, false, 3, 1},
      {0x01, 0x21, 0xFF, false, 3, 2},      {0x01, 0x07, 0x80, false, 1, 3},
      {0x01, 0x05, 0x7F, true, 1, 0},       {0x01, 0xFF, 0x12, false, 1, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "cmd " << +k.cmd << " number " << +k.number << " current "
                                    << +k.current);
    fresh(kM1X0);
    if (k.list_empty) list({0x80, 0x05});
    block(k.cmd, k.number, 0xCD, 0xAB);
    g_ram[0x605] = k.current;
    set_ram_word(0x606, 0x4321);
    g_ram[0x609] = 0x99;
    set_ram_word(0x60A, 0x8888);
    Regs before = snap();
    ASSERT_EQ(call_jsl(bank_0D_8004_M1X0), 0);
    EXPECT_EQ(tier_pc(), 0x81FC);
    expect_inside((uint16_t)(k.kind << 8 | k.number));
    expect_frame(before);
    bool saved = k.current < 0x80;
    EXPECT_EQ(g_ram[0x609], saved ? k.current : 0x99);
    EXPECT_EQ(ram_word(0x60A), saved ? 0x4321 : 0x8888);
    EXPECT_EQ(g_cpu.x, saved ? 0x4321 : k.x);
    EXPECT_EQ(g_ram[0x605], k.current) << "the new number is stored after the port write";
    EXPECT_EQ(calls_of("tier_down").size(), 1u) << "the subroutine ran natively";
  }
}

TEST_F(SoundLink, TheInstallationHandsOverAtItsFirstPortRead) {
  for (uint8_t db : {0x7E, 0x00, 0x80}) {
    SCOPED_TRACE(testing::Message() << std::hex << "db " << +db);
    fresh(kM1X1);
    g_cpu.db = db;
    Regs before = snap();
    ASSERT_EQ(call_jsl(bank_0D_8000_M1X1), 0);
    EXPECT_EQ(tier_pc(), 0x8044);
    EXPECT_EQ(calls_of("tier_down")[0].target, 0x0D8044u);
    EXPECT_EQ(g_cpu.x, 0xBBAA);
    expect_inside((uint16_t)(before.a & 0xFF00));
    expect_frame(before);
  }
}

// A stack in $1FFB-$6004 at entry hands the whole call over at the entry.
TEST_F(SoundLink, AStackInTheWindowHandsOverAtTheEntry) {
  struct Case {
    uint16_t s;  // before the JSL's push
    long tier;
  } cases[] = {{0x1FFD, -1}, {0x1FFE, 0x8004}, {0x6007, 0x8004}};
  for (const Case& k : cases)
    for (uint8_t p : {kM1X0, kM1X1}) {
      SCOPED_TRACE(testing::Message() << std::hex << "s " << k.s);
      fresh(p);
      g_fake->tier_down_returns = true;
      block(0, 0, 0, 0);
      ASSERT_EQ(call_jsl(variant(p), k.s), 0);
      EXPECT_EQ(tier_pc(), k.tier);
      EXPECT_EQ(g_cpu.s, k.s);
    }
}

// ---------------------------------------------------------------- $85FA

TEST_F(SoundLink, FlatAddressesBecomeLoRomAddresses) {
  struct Case {
    uint32_t flat, lorom;
  } cases[] = {{0x0D9ABC, 0x0D9ABC}, {0x0E1234, 0x0E9234}, {0x0E9234, 0x0F9234}, {0x0F0000, 0x108000},
               {0x0D8000, 0x0D8000}, {0x0E0000, 0x0E8000}};
  for (uint8_t flags : {0x00, 0xC3}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << std::hex << k.flat << " flags " << +flags);
      fresh(kM1X0 | flags);
      g_cpu.d = 0x0600;
      set_ram_word(0x6FA, 0x0D80);
      g_ram[0x614] = (uint8_t)k.flat, g_ram[0x615] = (uint8_t)(k.flat >> 8), g_ram[0x616] = (uint8_t)(k.flat >> 16);
      Regs before = snap();
      ASSERT_EQ(call_jsr(bank_0D_85FA_M1X0), 0);
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_ram[0x614] | g_ram[0x615] << 8 | g_ram[0x616] << 16, (int)k.lorom);
      EXPECT_EQ(g_cpu.a, before.a);
      EXPECT_EQ(g_cpu.x, before.x);
      EXPECT_EQ(g_cpu.y, before.y);
      EXPECT_EQ(g_cpu.p, before.p);
      EXPECT_EQ(rh_pack_p(&g_cpu), before.p);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
  }
}

// With the decimal flag set, the subtraction and the addition are decimal:
// $1234 AND $FF80 = $1200; $1200 - $0080 = $1120; + $1234 = $2354 (binary:
// $23B4).
TEST_F(SoundLink, TheConversionFollowsTheDecimalFlag) {
  for (bool decimal : {false, true}) {
    fresh((uint8_t)(kM1X0 | (decimal ? 0x08 : 0)));
    g_cpu.d = 0x0600;
    set_ram_word(0x6FA, 0x0080);
    set_ram_word(0x615, 0x1234);
    ASSERT_EQ(call_jsr(bank_0D_85FA_M1X0), 0);
    EXPECT_EQ(ram_word(0x615), decimal ? 0x2354 : 0x23B4);
    EXPECT_EQ(g_cpu.flag_d, decimal);
  }
}

TEST_F(SoundLink, TheConversionsGuardsOnTheDirectPage) {
  struct Case {
    uint16_t d;
    long tier;
  } cases[] = {{0x1F04, -1}, {0x1F05, 0x8604}, {0xFFEA, 0x85FE}, {0xFFE9, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "d " << k.d);
    fresh(kM1X0);
    g_fake->tier_down_returns = true;
    g_cpu.d = k.d;
    ASSERT_EQ(call_jsr(bank_0D_85FA_M1X0), 0);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

// ---------------------------------------------------------------- $8625

TEST_F(SoundLink, TheCommandKindScansTheList) {
  struct Case {
    uint8_t cmd, number;
    std::initializer_list<uint8_t> ids;
    uint8_t kind;
    uint16_t x;
  } cases[] = {
      {0x03, 0x07, {0x05, 0xFF}, 3, 0x1357},  // already 3: no scan
      {0x01, 0x0A, {0x05, 0x0A, 0xFF}, 3, 1},
      {0x01, 0x07, {0x05, 0x0A, 0xFF}, 1, 2},
      {0x01, 0x05, {0x80, 0x05}, 1, 0},  // the end byte comes first
      {0x01, 0x90, {0x05, 0x90, 0x05}, 1, 1},  // a number with bit 7 set never matches
      {0x02, 0x05, {0x05, 0xFF}, 3, 0},  // any command but 3 takes the scan's answer
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "cmd " << +k.cmd << " number " << +k.number);
    fresh(kM1X0 | 0x41);
    list(k.ids);
    g_cpu.d = 0x0600;
    g_cpu.a = (uint16_t)(k.cmd << 8 | 0x5C);
    g_ram[0x601] = k.number;
    uint8_t p = g_cpu.p;
    ASSERT_EQ(call_jsr(bank_0D_8625_M1X0), 0);
    EXPECT_EQ(g_cpu.a, (uint16_t)(k.kind << 8 | 0x5C));
    EXPECT_EQ(g_cpu.x, k.x);
    EXPECT_EQ(g_cpu.p, p);
    EXPECT_EQ(rh_pack_p(&g_cpu), p);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// The scan has no bound but its end byte: with non-matching bytes from
// $0D:8686 on, it reaches the low work-RAM mirror of bank $0E ($0E:1FFF at X =
// $9979) natively and hands over at the read of $0E:2000 (X = $997A).
TEST_F(SoundLink, TheScanHandsOverWhereTheListReachesIoSpace) {
  for (bool end_in_ram : {true, false}) {
    SCOPED_TRACE(end_in_ram ? "end byte at $0E:1FFF" : "no end byte");
    fresh(kM1X0);
    g_fake->tier_down_returns = true;
    g_fake->record_insns = false;
    for (uint32_t a = 0x0D8686; a <= 0x0DFFFF; a++) rom(a) = 0x00;
    for (uint32_t i = 0; i < 0x2000; i++) g_ram[i] = 0x01;
    g_ram[0x1FFF] = end_in_ram ? 0xFF : 0x01;
    // The number looked up lies outside the list's bytes ($00 in ROM, $01 in
    // work RAM): D+$01 in bank $00's ROM.
    g_cpu.d = 0x8000;
    rom(0x008001) = 0x42;
    g_cpu.a = 0x0100;
    // The stack lies in the scanned RAM: a return address $7F02 keeps it
    // free of end bytes.
    g_ram[0x01F0] = 0x7F;
    g_ram[0x01EF] = 0x02;
    g_cpu.s = 0x01EE;
    g_cpu.entry_kind = ENTRY_JSR;
    ASSERT_EQ(bank_0D_8625_M1X0(&g_cpu), 0);
    if (end_in_ram) {
      EXPECT_EQ(tier_pc(), -1);
      EXPECT_EQ(g_cpu.x, 0x9979);
      EXPECT_EQ(g_cpu.a, 0x0100);
    } else {
      EXPECT_EQ(tier_pc(), 0x8630);
      EXPECT_EQ(g_cpu.x, 0x997A);
    }
  }
}

TEST_F(SoundLink, TheKindsCompareGuardsOnTheDirectPage) {
  for (uint16_t d : {0x1FFE, 0x1FFF}) {
    SCOPED_TRACE(testing::Message() << std::hex << "d " << d);
    fresh(kM1X0);
    g_fake->tier_down_returns = true;
    list({0x05, 0xFF});
    g_cpu.d = d;
    g_cpu.a = 0x0100;
    g_ram[0x1FFF] = 0x05;
    ASSERT_EQ(call_jsr(bank_0D_8625_M1X0), 0);
    EXPECT_EQ(tier_pc(), d == 0x1FFF ? 0x8636 : -1);
    if (d == 0x1FFE) {
      EXPECT_EQ(g_cpu.a, 0x0300);
    }
  }
}

}  // namespace

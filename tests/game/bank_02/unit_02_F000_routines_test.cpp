// The object sprite routines of $02:F000-$F7FF ($F483 with $F4AB, $F583 and
// $F5A3, the park $F541, the stream step $F1FE) and the hand-overs of the
// transfer start $F0C0 and the display load $F0F5 on the execution core's
// fake machine. The mask tables and the record data are written into the
// fake cartridge.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Bit 5 of P makes A 8 bits wide and bit 4 does the same for X and Y, so kM1X0 keeps 16-bit index
// registers.
constexpr uint8_t kM1X1 = 0x30, kM1X0 = 0x20;
// Byte x of the object array at $7E:array.
uint8_t& obj(uint16_t array, uint8_t x) { return g_ram[array + x]; }

// S when the routine handed over (the fake interpreter then returns).
uint16_t g_tier_s;

// The reset comes first because the lines after it fill in the registers of the fresh machine. The
// hook saves S at the moment of the hand-over, since S has moved on once the fake interpreter
// returns. g_tier_s is not cleared here, so it means something only after a run that handed over.
void enter(uint8_t p, uint8_t db = 0x02) {
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  g_cpu.d = 0x0400;
  rh_unpack_p(&g_cpu, p);
  g_fake->on_tier_down = [](CpuState* c) { g_tier_s = c->s; };
}

// Mask byte i of the tables after $F4AB, $F541, $F583 and $F5A3.
uint8_t mask_byte(uint32_t table, int i) { return (uint8_t)((table >> 4) ^ (0x11 << i)); }
// The sixteen bytes all differ: entry 1 is $71 at $F53D, $75 at $F57F, $7B at $F59F and $79 at
// $F5BF. A read from the wrong table or index therefore yields a different mask.
void mask_tables() {
  for (uint32_t t : {0xF53Du, 0xF57Fu, 0xF59Fu, 0xF5BFu})
    for (int i = 0; i < 4; i++) rom(0x020000 | (t + i)) = mask_byte(t, i);
}

// The native functions that ran, in order, each once per stretch.
std::vector<std::string> functions_run() {
  // Only neighbouring marks with the same name are merged, so a caller is listed again each time
  // control returns to it. That is why $F483 appears three times around its two calls.
  std::vector<std::string> out;
  for (const Mark& m : g_marks)
    if (out.empty() || out.back() != m.func) out.push_back(m.func);
  return out;
}

// ---------------------------------------------------------------- $F483

TEST(Unit02_F000Routines, TheFlagByteChoosesTheEntryAndTheHighTableRoutine) {
  // Bit 6 of the flags picks $F4AB when set and the park $F541 when clear. $F583 runs only with
  // bit 6 set and bit 5 clear ($40); the other three combinations end in $F5A3.
  struct Case {
    uint8_t flags;
    std::vector<std::string> run;
  } cases[] = {
      {0x00, {"bank_02_F483_M1X1", "bank_02_F541_M1X1", "bank_02_F483_M1X1", "bank_02_F5A3_M1X1", "bank_02_F483_M1X1"}},
      {0x20, {"bank_02_F483_M1X1", "bank_02_F541_M1X1", "bank_02_F483_M1X1", "bank_02_F5A3_M1X1", "bank_02_F483_M1X1"}},
      {0x60, {"bank_02_F483_M1X1", "bank_02_F4AB_M1X1", "bank_02_F483_M1X1", "bank_02_F5A3_M1X1", "bank_02_F483_M1X1"}},
      {0x40, {"bank_02_F483_M1X1", "bank_02_F4AB_M1X1", "bank_02_F483_M1X1", "bank_02_F583_M1X1", "bank_02_F483_M1X1"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.flags));
    enter(kM1X1);
    mask_tables();
    obj(0xC240, 4) = k.flags;
    // Slot 200 needs more than 8 bits once multiplied by 4: 800 is $0320, and its high byte 3 is
    // what B holds at the end.
    obj(0xC260, 4) = 200;
    g_cpu.a = 0x5AA5;
    g_cpu.x = 4;
    g_cpu.y = 0x77;
    g_cpu.flag_v = 1;
    g_cpu.flag_c = 1;
    EXPECT_EQ(call_jsr(bank_02_F483_M1X1), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(functions_run(), k.run);
    EXPECT_EQ(g_cpu.a, 0x03A5) << "B holds the slot shifted right six";
    EXPECT_EQ(g_cpu.x, 4);
    EXPECT_EQ(g_cpu.y, 0x77);
    // N agrees with bit 7 of the low byte $A5, which comes back unchanged, while V and C keep the
    // values set before the call.
    EXPECT_EQ(g_cpu.flag_n, 1);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.flag_v, 1);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- $F4AB

TEST(Unit02_F000Routines, TheTileOffsetFollowsTheFrameSelectorAndTheLayout) {
  // Selector 3 gives offset 68, 6 or 0 under layouts 1, 2 and 0. With bit 5 of the flags set the
  // offset is the expected 7 for selector 3 and 4 for selector 4, even where the layout byte is
  // not 0.
  struct Case {
    uint8_t v, flags, layout, tile;
  } cases[] = {
      {3, 0x40, 1, 68}, {3, 0x40, 2, 6}, {3, 0x40, 0, 0}, {3, 0x60, 0, 7},
      {4, 0x40, 1, 0},  {4, 0x40, 7, 32}, {4, 0x40, 0, 0}, {4, 0x60, 1, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.v) << " " << int(k.flags) << " " << int(k.layout));
    enter(kM1X1);
    mask_tables();
    obj(0xC240, 1) = k.flags;
    obj(0xC260, 1) = 5;
    // A base of 0 leaves the offset alone in the tile byte. Slot 5 puts that byte at $0C00 + 4 * 5
    // + 2 = $0C16.
    obj(0xC2C0, 1) = 0;
    obj(0xC2E0, 1) = k.v;
    g_ram[0x0AF0] = k.layout;
    g_cpu.x = 1;
    EXPECT_EQ(call_jsr(bank_02_F4AB_M1X1), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_ram[0x0C16], k.tile);
  }
}

TEST(Unit02_F000Routines, TheEntryBytesComeFromTheObjectSpriteTable) {
  // The expected attr equals the low byte of c300 << 4 | c320 << 1 | 1: $12 and $80 give $20, 0
  // and 1, hence $21, with the bits above bit 7 dropped. The tile is base plus 4 in 8 bits, so $FE
  // wraps to $02.
  struct Case {
    uint8_t slot, c300, c320, base, attr, tile;
    uint32_t high;
    int mask;
  } cases[] = {
      {5, 0x0F, 0x07, 0xFE, 0xFF, 0x02, 0x0E01, 1},
      {5, 0x00, 0x00, 0x10, 0x01, 0x14, 0x0E01, 1},
      {127, 0x12, 0x80, 0x00, 0x21, 0x04, 0x0E1F, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.slot));
    enter(kM1X1, 0x7E);
    obj(0xC240, 2) = 0x60;
    obj(0xC260, 2) = k.slot;
    obj(0xC280, 2) = 0x9A;
    obj(0xC2A0, 2) = 0x3C;
    obj(0xC300, 2) = k.c300;
    obj(0xC320, 2) = k.c320;
    obj(0xC2C0, 2) = k.base;
    obj(0xC2E0, 2) = 4;
    g_ram[0x0AF0] = 2;
    // The fill spans the 512 bytes of entries and the 32 bytes of the high table, so a stray write
    // into a neighbouring high-table byte shows up below.
    for (uint32_t a = 0x0C00; a < 0x0E20; a++) g_ram[a] = 0xEE;
    // DB $7E: the mask table is read from work RAM.
    for (int i = 0; i < 4; i++) g_ram[0xF53D + i] = mask_byte(0xF53D, i);
    g_cpu.a = 0x1122;
    g_cpu.x = 2;
    g_cpu.y = 0x33;
    EXPECT_EQ(call_jsr(bank_02_F4AB_M1X1), 0);
    const uint32_t e = 0x0C00 + 4u * k.slot;
    EXPECT_EQ(g_ram[e], 0x9A);
    EXPECT_EQ(g_ram[e + 1], 0x3C);
    EXPECT_EQ(g_ram[e + 2], k.tile);
    EXPECT_EQ(g_ram[e + 3], k.attr);
    // The high-table byte is slot >> 2 and the mask index slot & 3: slot 127 uses byte $0E1F and
    // mask 3, leaving $EE & $DB = $CA.
    EXPECT_EQ(g_ram[k.high], (uint8_t)(0xEE & mask_byte(0xF53D, k.mask)));
    for (uint32_t a = 0x0E00; a < 0x0E20; a++) {
      if (a != k.high) {
        EXPECT_EQ(g_ram[a], 0xEE) << std::hex << a;
      }
    }
    // B ends as the high byte of 4 * slot, so slot 127 (offset $01FC) returns $0122, with only the
    // low byte of A preserved.
    EXPECT_EQ(g_cpu.a, (uint16_t)((k.slot >> 6) << 8 | 0x22));
    EXPECT_EQ(g_cpu.x, 2);
    EXPECT_EQ(g_cpu.y, 0x33);
    EXPECT_EQ(g_cpu.flag_x, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- $F583, $F5A3

TEST(Unit02_F000Routines, TheHighTableHelpersOrOrAndTheirMaskAndKeepA) {
  // For slot 5 both helpers work on $0E01 with mask 1: $F583 makes $5A | $7B = $7B, and $F5A3
  // makes $5A & $79 = $58.
  struct Case {
    bool set;  // $F583
    uint8_t slot;
    uint32_t byte;
    int mask;
  } cases[] = {{true, 5, 0x0E01, 1}, {false, 5, 0x0E01, 1}, {true, 0x7E, 0x0E1F, 2}, {false, 0x03, 0x0E00, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.set << " " << int(k.slot));
    enter(kM1X1);
    mask_tables();
    obj(0xC260, 9) = k.slot;
    g_ram[k.byte] = 0x5A;
    g_cpu.a = 0xC3D4;
    g_cpu.x = 9;
    g_cpu.y = 0x10;
    EXPECT_EQ(call_jsr(k.set ? bank_02_F583_M1X1 : bank_02_F5A3_M1X1), 0);
    const uint32_t table = k.set ? 0xF59F : 0xF5BF;
    const uint8_t m = mask_byte(table, k.mask);
    EXPECT_EQ(g_ram[k.byte], k.set ? (uint8_t)(0x5A | m) : (uint8_t)(0x5A & m));
    EXPECT_EQ(g_cpu.a, 0xC3D4);
    EXPECT_EQ(g_cpu.x, 9);
    EXPECT_EQ(g_cpu.y, 0x10);
    EXPECT_EQ(g_cpu.flag_c, (k.slot >> 1) & 1) << "C holds bit 1 of the slot";
    EXPECT_EQ(g_cpu.flag_n, 1);
  }
}

// ---------------------------------------------------------------- $F541

TEST(Unit02_F000Routines, TheParkMovesTheEntryOffTheScreen) {
  // Slot $0D is 13, so its entry starts at $0C00 + 52 = $0C34 and its high bits sit in byte 13 >>
  // 2 = 3, with mask 13 & 3 = 1. B is the high byte of 4 * slot.
  struct Case {
    uint8_t slot;
    uint32_t high, entry;
    int mask;
    uint8_t b;
  } cases[] = {{0x0D, 0x0E03, 0x0C34, 1, 0}, {0x7F, 0x0E1F, 0x0DFC, 3, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.slot));
    enter(kM1X1);
    mask_tables();
    obj(0xC260, 2) = k.slot;
    g_ram[k.high] = 0x20;
    g_cpu.a = 0x0044;
    g_cpu.x = 2;
    g_cpu.y = 0x09;
    EXPECT_EQ(call_jsr(bank_02_F541_M1X1), 0);
    EXPECT_EQ(g_ram[k.high], (uint8_t)(0x20 | mask_byte(0xF57F, k.mask)));
    // The first two bytes of an OAM entry are X and Y, so the park writes X $80 and Y $FF,
    // followed by $FF and $00.
    EXPECT_EQ(std::vector<uint8_t>(g_ram + k.entry, g_ram + k.entry + 4), (std::vector<uint8_t>{0x80, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(g_cpu.a, (uint16_t)(k.b << 8 | 0x44));
    EXPECT_EQ(g_cpu.x, 2);
    EXPECT_EQ(g_cpu.y, 0x09);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- $F1FE

TEST(Unit02_F000Routines, TheStreamStepStoresTheRecordAndItsCount) {
  // With bit 7 of b0 set the count is its low seven bits, $85 giving 5, except that $FF gives 10;
  // with bit 7 clear it is 0. The record lies at $0B:EB4C plus the offset with the carry going
  // into the bank, so $FFFE reaches $0C:EB4A, while the stored offset wraps in 16 bits to 0.
  struct Case {
    uint16_t offset;
    uint8_t b0, b1, count;
    uint32_t at;  // LoROM address of the record
    uint16_t next;
  } cases[] = {
      {0x0010, 0x85, 0x21, 0x05, 0x0BEB5C, 0x0012},
      {0x0010, 0xFF, 0x21, 0x0A, 0x0BEB5C, 0x0012},
      {0x0010, 0x7F, 0x00, 0x00, 0x0BEB5C, 0x0012},
      {0xFFFE, 0x80, 0x44, 0x00, 0x0CEB4A, 0x0000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.offset << " " << int(k.b0));
    enter(kM1X1);
    rom(k.at) = k.b0;
    rom(k.at + 1) = k.b1;
    obj(0xC3C0, 3) = (uint8_t)k.offset;
    obj(0xC3E0, 3) = (uint8_t)(k.offset >> 8);
    // Neither $99 is an expected result, so a count or a $C360 byte left unwritten fails the
    // checks, even where the value due is 0.
    obj(0xC360, 3) = 0x99;
    obj(0xC380, 3) = 0x99;
    g_cpu.x = 3;
    g_cpu.y = 0x44;
    EXPECT_EQ(call_jsr(bank_02_F1FE_M1X1), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(obj(0xC400, 3), k.b0);
    EXPECT_EQ(obj(0xC420, 3), k.b1);
    EXPECT_EQ(obj(0xC380, 3), k.count);
    EXPECT_EQ(obj(0xC360, 3), 0);
    EXPECT_EQ(obj(0xC3C0, 3), (uint8_t)k.next);
    EXPECT_EQ(obj(0xC3E0, 3), (uint8_t)(k.next >> 8));
    // A returns b0 in its low byte and the low byte of the advanced offset in B: the first case
    // leaves $1285.
    EXPECT_EQ(g_cpu.a, (uint16_t)((k.next & 0xFF) << 8 | k.b0));
    EXPECT_EQ(g_cpu.x, 3);
    EXPECT_EQ(g_cpu.y, 0x44);
    EXPECT_EQ(g_cpu.flag_z, 0) << "N and Z follow X";
    EXPECT_EQ(g_cpu.flag_x, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST(Unit02_F000Routines, TheStreamReadHandsOverInTheIoWindowOfBankC) {
  // Offset $34B3 puts the record at $0C:1FFF, so the first byte is read natively and the second,
  // at $2000, hands over at $F21C. Offsets $34B4 and $74B3 start at $2000 and $5FFF, both inside
  // the window, and hand over at $F216. $74B4 starts at $6000, just past it.
  struct Case {
    uint16_t offset;
    long tier;
  } cases[] = {{0x34B3, 0xF21C}, {0x34B4, 0xF216}, {0x74B3, 0xF216}, {0x74B4, -1}, {0x34B2, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.offset);
    enter(kM1X1);
    obj(0xC3C0, 0) = (uint8_t)k.offset;
    obj(0xC3E0, 0) = (uint8_t)(k.offset >> 8);
    g_cpu.x = 0;
    call_jsr(bank_02_F1FE_M1X1);
    EXPECT_EQ(tier_pc(), k.tier);
  }
}

// ---------------------------------------------------------------- $F0C0, $F0F5

TEST(Unit02_F000Routines, TheTransferStartHandsOverAtTheRegisterStoreOrTheBlockMove) {
  for (uint8_t db : {0x02, 0x3F, 0x40, 0x7E}) {
    SCOPED_TRACE(int(db));
    enter(kM1X1, db);
    g_cpu.a = 0x0011;
    g_cpu.x = 0x22;
    g_cpu.y = 0x33;
    g_ram[0x2102] = g_ram[0x2103] = 0x55;
    call_jsr(bank_02_F0C0_M1X1);
    // Banks $02 and $3F show the PPU registers at $2102, so the store itself hands over. Banks $40
    // and $7E do not, and the routine runs on to the block move.
    const bool io = (db & 0x40) == 0;
    EXPECT_EQ(tier_pc(), io ? 0xF0C5 : 0xF0D1);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
    // The JSR return address takes S from $01F0 to $01EE; the three one-byte pushes then fill
    // $01EE down to $01EC.
    EXPECT_EQ(g_tier_s, 0x01EE - 3) << "X, Y and P pushed";
    EXPECT_EQ(g_ram[0x01EE], 0x22);
    EXPECT_EQ(g_ram[0x01ED], 0x33);
    EXPECT_EQ(g_ram[0x01EC], kM1X1);
    if (io) {
      EXPECT_EQ(g_cpu.a, 0x0011);
      EXPECT_EQ(g_cpu.x, 0x22);
      EXPECT_EQ(g_cpu.y, 0x33);
    } else {
      // A block move takes its length minus one in A, so 6 moves the seven bytes $F0EE-$F0F4 to
      // $4300.
      EXPECT_EQ(g_cpu.a, 0x0006);
      EXPECT_EQ(g_cpu.x, 0xF0EE);
      EXPECT_EQ(g_cpu.y, 0x4300);
      EXPECT_EQ(g_cpu.flag_n, 0);
      EXPECT_EQ(g_cpu.flag_z, 0);
    }
    // Only DB $7E sends the store to work RAM, so with $40 these two bytes prove nothing.
    if (db == 0x7E) {
      EXPECT_EQ(g_ram[0x2102], 0);
      EXPECT_EQ(g_ram[0x2103], 0);
    }
  }
}

// With the enable byte 0 the routine returns without a hand-over: the low byte of A is 0, and X
// and Y come back without their high bytes. N and Z are set beforehand to show that the caller's
// values do not survive.
TEST(Unit02_F000Routines, TheDisplayLoadSetsBankAndPageAndHandsOverAtTheScrollStore) {
  enter(kM1X0, 0x7E);
  g_ram[0x0AE2] = 0;
  g_cpu.a = 0xABCD;
  g_cpu.x = 0x1234;
  g_cpu.y = 0x5678;
  g_cpu.flag_z = 1;
  g_cpu.flag_n = 1;
  EXPECT_EQ(call_jsl(bank_02_F0F5_M1X0), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_cpu.a, 0xAB00);
  EXPECT_EQ(g_cpu.x, 0x0034);
  EXPECT_EQ(g_cpu.y, 0x0078);
  EXPECT_EQ(g_cpu.d, 0x0A00);
  EXPECT_EQ(g_cpu.db, 0x02);
  EXPECT_EQ(g_cpu.flag_n, 0);
  EXPECT_EQ(g_cpu.flag_z, 0);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);

  // With the enable byte 1 the load goes on and stops with the byte of $0AF1 in A. D and DB are
  // already switched at that point.
  enter(kM1X0, 0x7E);
  g_ram[0x0AE2] = 1;
  g_ram[0x0AF1] = 0x9C;
  call_jsl(bank_02_F0F5_M1X0);
  EXPECT_EQ(tier_pc(), 0xF105);
  EXPECT_EQ(g_cpu.a & 0xFF, 0x9C);
  EXPECT_EQ(g_cpu.d, 0x0A00);
  EXPECT_EQ(g_cpu.db, 0x02);
  EXPECT_EQ(g_tier_s, 0x01F0 - 3 - 1) << "the pushed P stays on the stack";
  EXPECT_EQ(g_ram[0x01ED], kM1X0);
}

// ---------------------------------------------------------------- entry guards

TEST(Unit02_F000Routines, TheEntryGuardSendsEachRoutineToTheInterpreter) {
  // The setup's P selects 8-bit A and index registers, so the list holds M1X1 variants only; the
  // display load, an M1X0 routine, is not among them.
  const std::pair<RecompFn, uint32_t> fns[] = {{bank_02_F0C0_M1X1, 0xF0C0}, {bank_02_F1FE_M1X1, 0xF1FE},
                                              {bank_02_F483_M1X1, 0xF483}, {bank_02_F4AB_M1X1, 0xF4AB},
                                              {bank_02_F541_M1X1, 0xF541}, {bank_02_F583_M1X1, 0xF583},
                                              {bank_02_F5A3_M1X1, 0xF5A3}, {bank_02_F5C3_M1X1, 0xF5C3}};
  for (const auto& [fn, entry] : fns)
    expect_entry_hand_overs(fn, entry, [] {
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      rh_unpack_p(&g_cpu, kM1X1);
    });
}

// S = $6005 at entry runs natively; the first push takes it into the guard's
// window, so the second hands over.
TEST(Unit02_F000Routines, ALaterStackAccessInTheWindowHandsOverThere) {
  enter(kM1X1);
  // The second argument is the caller's S: the return address takes it from $6007 to $6005, and
  // the push at $F483 takes it to $6004.
  call_jsr(bank_02_F483_M1X1, 0x6007);
  EXPECT_EQ(tier_pc(), 0xF484);
  EXPECT_EQ(g_tier_s, 0x6004);
}

}  // namespace

// The slot object routines ($02:E8CD-$E992), the object sprite creation and
// OAM slot allocation ($02:E9F7, $EA60, $EA7F, $EB00, $EB14) and the OAM slot
// search and entry reset ($02:EA9F, $EACA) on the execution core's fake
// machine, their tables in work RAM (DB $7E) or the fake cartridge.
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Bit 5 of P is M and bit 4 is X: $30 makes A and the index registers 8 bits wide, $20 leaves X
// and Y at 16 bits. The suffix of a bank_02 function names the widths it is entered with, so the P
// a test enters with must match it.
constexpr uint8_t kM1X1 = 0x30, kM1X0 = 0x20;

// Call this before seeding memory or registers, because it begins with a reset. With the default
// DB of $7E the routines' absolute reads, their own tables included, come from g_ram; a nonzero d
// shifts every direct page address a test has to seed.
void enter(uint8_t p, uint8_t db = 0x7E, uint16_t d = 0) {
  reset_machine();
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  g_cpu.d = d;
  rh_unpack_p(&g_cpu, p);
}

// The bit routines' mask words ($00:97FB + 2 * (7 - b)): bit b in the low
// byte, so that bit n of the bitmap is bit n & 7 of byte n >> 3.
void bit_masks() {
  // Each word holds two mirrored masks. For b = 0 it is $8001 at $00:9809, for b = 7 it is $0180
  // at $00:97FB.
  for (int b = 0; b < 8; b++) rom_word(0x0097FB + 2 * (7 - b), (uint16_t)(1 << b | (0x80 >> b) << 8));
}

// The bitmap at $0B00 with bits 0 to last - 1 set, the rest of $0B00-$0B1F clear.
void bitmap_set_below(int last) {
  for (int i = 0; i < 0x20; i++) g_ram[0x0B00 + i] = 0;
  // Bits fill upwards from the low end of each byte: last = 5 leaves $1F in $0B00, and last = $7D
  // leaves $1F in $0B0F after fifteen bytes of $FF.
  for (int n = 0; n < last; n++) g_ram[0x0B00 + (n >> 3)] |= (uint8_t)(1 << (n & 7));
}

// The four mask tables that follow the code, in the work RAM that DB $7E reads.
void masks() {
  for (int i = 0; i < 4; i++) {
    // The high table packs four entries into a byte, two bits each, so the entry number's low two
    // bits pick the mask. $EB10 gets $03, $0C, $30, $C0 for the whole pair and $EB2C gets $01,
    // $04, $10, $40 for its lower bit.
    g_ram[0xEB10 + i] = (uint8_t)(0x03 << (2 * i));
    g_ram[0xEB2C + i] = (uint8_t)(0x01 << (2 * i));
  }
}

// Filled by the hand-over hook in the $E992 test, so that the registers can be checked as they
// stood at that moment.
CpuState g_handed;

// ---------------------------------------------------------------- $E8CD

TEST(Unit02_E800Routines, TheSetUpGivesTheObjectItsStreamOffsetAndTheSlotItsWord) {
  enter(kM1X1 | 0x41);  // V and C set as well
  const uint8_t a = 0x21;
  // The records are four bytes long: for A = $21 the offset is $84, so the two words lie at
  // $06:FC45 and $06:FC47.
  rom_word(0x06FBC1 + 4 * a, 0x1234);
  rom_word(0x06FBC3 + 4 * a, 0xBEEF);
  // Objects 4 to 7 get a marker in all four arrays. Only 5 and 6 may change, so a store that
  // reaches too far on either side shows up.
  for (uint32_t o : {0xC3C0u, 0xC3E0u, 0xC400u, 0xC420u})
    for (int i = 4; i < 8; i++) g_ram[o + i] = 0x77;
  // The nonzero B ($99) shows that the routine preserves all 16 bits of A, not just the half it
  // uses.
  g_cpu.a = 0x9900 | a;
  g_cpu.x = 5;
  g_cpu.y = 3;
  const uint8_t p = rh_pack_p(&g_cpu);
  EXPECT_EQ(call_jsr(bank_02_E8CD_M1X1), 0);
  EXPECT_EQ(tier_pc(), -1);
  // The offset $1234 is stored as a word at $C3C5 and byte-swapped at $C3E5, so each array has its
  // own half at object 5 and the other half at object 6.
  EXPECT_EQ(g_ram[0xC3C5], 0x34);
  EXPECT_EQ(g_ram[0xC3E5], 0x12);
  EXPECT_EQ(g_ram[0xC3C6], 0x12) << "the word store's second byte lands in object 6";
  EXPECT_EQ(g_ram[0xC3E6], 0x34);
  for (uint32_t o : {0xC400u, 0xC420u}) {
    EXPECT_EQ(g_ram[o + 5], 0);
    EXPECT_EQ(g_ram[o + 6], 0);
    EXPECT_EQ(g_ram[o + 4], 0x77);
    EXPECT_EQ(g_ram[o + 7], 0x77);
  }
  EXPECT_EQ(g_ram[0xC3C4], 0x77);
  EXPECT_EQ(g_ram[0xC3E7], 0x77);
  EXPECT_EQ(ram_word(0x0AB7 + 6), 0xBEEF);
  EXPECT_EQ(g_cpu.a, 0x9900 | a);
  EXPECT_EQ(g_cpu.x, 5);
  EXPECT_EQ(g_cpu.y, 3);
  EXPECT_EQ(g_cpu.p, p);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// ---------------------------------------------------------------- $E905, $E930

// Slots 0-4: keys $07, $FF, $07, $03, $07 at DP $B2, objects 10-14 at DP $C1.
void slots(uint16_t d = 0) {
  // Key $07 is there three times, so the direction of the search matters, and $FF sits in slot 1
  // to show that a search for $FF finds nothing.
  const uint8_t keys[5] = {0x07, 0xFF, 0x07, 0x03, 0x07};
  for (int i = 0; i < 5; i++) {
    g_ram[(uint16_t)(d + 0xB2 + i)] = keys[i];
    g_ram[(uint16_t)(d + 0xC1 + i)] = (uint8_t)(10 + i);
  }
  for (int n = 10; n < 15; n++) {
    // Each array has its own base value, so a byte found later tells both which array and which
    // object it came from: $2E can only be object 14's entry in $C2C0.
    g_ram[0xC2C0 + n] = (uint8_t)(0x20 + n);
    g_ram[0xC2E0 + n] = (uint8_t)(0x40 + n);
    g_ram[0xC300 + n] = (uint8_t)(0x60 + n);
    g_ram[0xC320 + n] = (uint8_t)(0x80 + n);
  }
}

TEST(Unit02_E800Routines, TheSearchTakesTheFirstMatchFromSlotFourDown) {
  // A match in slot 4 answers $08 and one in slot 3 answers $04. The first match ends the search
  // even when it is slot Y itself: key $07 with Y = 4 answers 0 and copies nothing, although slots
  // 2 and 0 hold $07 too.
  struct Case {
    uint8_t key, y, result;
    int from;  // the slot whose appearance slot Y's object gets, -1 none
  } cases[] = {{0x07, 0, 0x08, 4}, {0x07, 4, 0x00, -1}, {0xFF, 0, 0x00, -1}, {0x03, 0, 0x04, 3}, {0x03, 3, 0x00, -1},
               {0x07, 3, 0x08, 4}, {0x05, 0, 0x00, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.key) << " " << int(k.y));
    enter(kM1X1 | 0x48);  // V and D set
    slots();
    g_cpu.a = 0x6600 | k.key;
    g_cpu.x = 0x33;
    g_cpu.y = k.y;
    EXPECT_EQ(call_jsr(bank_02_E905_M1X1), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.a, 0x6600 | k.result);
    EXPECT_EQ(g_cpu.x, 0x33);
    EXPECT_EQ(g_cpu.y, k.y);
    EXPECT_EQ(g_cpu.flag_z, k.result == 0);
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_v, 1);
    EXPECT_EQ(g_cpu.flag_d, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    const int d = 10 + k.y;
    // Without a source the object is compared with its own seeded values, which proves that
    // nothing was copied. With one, three arrays take the source's bytes while $C2E0 is cleared
    // instead of copied.
    const int s = k.from < 0 ? d : 10 + k.from;
    EXPECT_EQ(g_ram[0xC2C0 + d], 0x20 + s);
    EXPECT_EQ(g_ram[0xC300 + d], 0x60 + s);
    EXPECT_EQ(g_ram[0xC320 + d], 0x80 + s);
    EXPECT_EQ(g_ram[0xC2E0 + d], k.from < 0 ? 0x40 + d : 0);
  }
}

TEST(Unit02_E800Routines, TheCopyToItsOwnSlotOnlyClearsTheFrameSelector) {
  enter(kM1X1);
  slots();
  g_cpu.a = 0x1234;
  g_cpu.x = 2;
  g_cpu.y = 2;
  EXPECT_EQ(call_jsr(bank_02_E930_M1X1), 0);
  EXPECT_EQ(g_ram[0xC2C0 + 12], 0x2C);
  EXPECT_EQ(g_ram[0xC300 + 12], 0x6C);
  EXPECT_EQ(g_ram[0xC320 + 12], 0x8C);
  EXPECT_EQ(g_ram[0xC2E0 + 12], 0);
  EXPECT_EQ(g_cpu.a, 0x1234);
  EXPECT_EQ(g_cpu.x, 2);
  EXPECT_EQ(g_cpu.y, 2);
}

// A callee answer of 1 ends the caller with 0: the copy hands over where its
// slot object lies in the I/O window ($C1 + Y with D = $1F40).
TEST(Unit02_E800Routines, ACalleeResultOfOneMakesTheSearchReturnZero) {
  // $1F40 + $C1 is $2001, just past the low RAM mirror that ends at $1FFF. The keys at $1FF2-$1FF6
  // are still in RAM, so the search finds slot 4 as usual and only the copy meets the I/O window.
  enter(kM1X1, 0x7E, 0x1F40);
  slots(0x1F40);
  g_fake->tier_down_returns = false;
  g_fake->tier_down_result = 1;
  g_cpu.a = 0x07;
  g_cpu.y = 0;
  EXPECT_EQ(call_jsr(bank_02_E905_M1X1), 0);
  EXPECT_EQ(tier_pc(), 0xE939);
  // Both the copy and the search that called it must have left the host-side stack, or the depth
  // would not be back at 0.
  EXPECT_EQ(recomp_stack_depth(), 0);
}

// ---------------------------------------------------------------- $E969

TEST(Unit02_E800Routines, TheClaimSetsTheFirstFreeBitAndAnswersItsTableByte) {
  // The lowest clear bit wins: $F5 is 11110101, so bit 1 is set, giving $F7, and the answer is
  // table byte 1, $A1. A full mask of $FF stays as it is and answers $FF.
  struct Case {
    uint8_t mask, after, a;
  } cases[] = {{0x00, 0x01, 0xA0}, {0x7F, 0xFF, 0xA7}, {0xFF, 0xFF, 0xFF}, {0xF5, 0xF7, 0xA1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.mask));
    enter(kM1X1 | 0x41, 0x7E, 0x0100);
    for (int i = 0; i < 8; i++) g_ram[0xE98A + i] = (uint8_t)(0xA0 + i);
    // The mask is a direct page byte at $C9, so D = $0100 puts it at $01C9.
    g_ram[0x01C9] = k.mask;
    g_cpu.a = 0x5500;
    g_cpu.x = 0x12;
    g_cpu.y = 0x34;
    EXPECT_EQ(call_jsr(bank_02_E969_M1X1), 0);
    EXPECT_EQ(g_ram[0x01C9], k.after);
    EXPECT_EQ(g_cpu.a, 0x5500 | k.a);
    EXPECT_EQ(g_cpu.x, 0x12);
    EXPECT_EQ(g_cpu.y, 0x34);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_v, 1);
    // X is $12 in every case, so N and Z are clear even for the answers from $A0 to $FF, which
    // would set N if the flags came from A.
    EXPECT_EQ(g_cpu.flag_z, 0) << "N and Z from X";
    EXPECT_EQ(g_cpu.flag_n, 0);
  }
}

// With D = $0B01 each pass's test-and-set costs one cycle and 6 master
// clocks more than with D = $0B00.
TEST(Unit02_E800Routines, ADirectPageOffTheLowByteCostsACycleAPass) {
  uint64_t cycles[2], master[2];
  for (int i = 0; i < 2; i++) {
    const uint16_t d = (uint16_t)(0x0B00 + i);
    enter(kM1X1, 0x7E, d);
    // Bits 0 to 2 are taken and bit 3 is free, so the loop makes three failing passes and one that
    // succeeds. The differences below are therefore 4 * 1 cycles and 4 * 6 master clocks.
    g_ram[d + 0xC9] = 0x07;  // four passes
    call_jsr(bank_02_E969_M1X1);
    cycles[i] = g_cpu.cycles;
    master[i] = g_cpu.master;
  }
  EXPECT_EQ(cycles[1] - cycles[0], 4u);
  EXPECT_EQ(master[1] - master[0], 24u);
}

// ---------------------------------------------------------------- $E992

TEST(Unit02_E800Routines, TheMoveSetUpHandsOverAtE9C9WithItsRegisters) {
  enter(kM1X1, 0x7E);
  // Y = 5 selects the word at $0AB7 + 2 * 5.
  g_ram[0x0AB7 + 10] = 2;
  g_ram[0x0AB7 + 11] = 0x99;
  g_cpu.a = 0x4403;
  g_cpu.x = 0x21;
  g_cpu.y = 5;
  const uint8_t p = rh_pack_p(&g_cpu);
  g_fake->tier_down_returns = false;
  g_fake->on_tier_down = [](CpuState* c) { g_handed = *c; };
  EXPECT_EQ(call_jsr(bank_02_E992_M1X1), 0);
  EXPECT_EQ(tier_pc(), 0xE9C9);
  EXPECT_EQ(g_handed.a, 0x000F);
  EXPECT_EQ(g_handed.x, 0x82E0);
  EXPECT_EQ(g_handed.y, 0xC1A0);
  EXPECT_EQ(g_handed.flag_m, 0);
  EXPECT_EQ(g_handed.flag_x, 0);
  // Eight bytes are pushed from the entry S of $01EE: P, A, X, Y, P again, the word 2j and DB.
  // That leaves S at $01E6, and the checks below read them from the last push back to the first.
  EXPECT_EQ(g_handed.s, 0x01E6);
  EXPECT_EQ(g_ram[0x01E7], 0x7E) << "DB on top";
  EXPECT_EQ(ram_word(0x01E8), 10) << "the word 2j";
  EXPECT_EQ(g_ram[0x01EA], p) << "the P pushed with M = X = 1";
  EXPECT_EQ(g_ram[0x01EB], 5);
  EXPECT_EQ(g_ram[0x01EC], 0x21);
  EXPECT_EQ(g_ram[0x01ED], 0x03);
  EXPECT_EQ(g_ram[0x01EE], p);
}

// ---------------------------------------------------------------- $EA9F

TEST(Unit02_E800Routines, TheSlotSearchFindsTheFirstRunEndingBelowSlot7F) {
  // Slot $7F is never handed out: with $7D to $7F free, a run of 3 fails, while a run of 1 at $7E
  // succeeds. A length of 0 matches nothing and answers $FF. The limit counts only at a clear bit:
  // with $85 bits set the search runs on past $7F and stops at the clear bit $85, after $86 tests.
  struct Case {
    int set_below;  // bits 0 to set_below - 1 set
    uint8_t y, a;
    int tests;  // bits tested, 0 on
  } cases[] = {{0, 3, 0x00, 3},      {5, 2, 0x05, 7},      {0x7D, 3, 0xFF, 0x80}, {0x7F, 1, 0xFF, 0x80},
               {0, 0, 0xFF, 0x80},   {0x85, 1, 0xFF, 0x86}, {0x7E, 1, 0x7E, 0x7F}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.set_below << " " << int(k.y));
    enter(kM1X1, 0x7E, 0x1234);
    bit_masks();
    bitmap_set_below(k.set_below);
    g_cpu.a = 0x7788;
    g_cpu.x = 0x56;
    g_cpu.y = k.y;
    EXPECT_EQ(call_jsr(bank_02_EA9F_M1X1), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.a, k.a) << "B left 0 by the bit test";
    EXPECT_EQ(g_cpu.y, k.y);
    EXPECT_EQ(g_cpu.x, 0x56);
    EXPECT_EQ(g_cpu.d, 0x1234);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    size_t tests = 0;
    // The instruction at $EAA8 runs once for each bit tested, so its count in the trace shows how
    // far the search went.
    for (uint16_t pc : g_fake->insn_pcs) tests += pc == 0xEAA8;
    EXPECT_EQ(tests, (size_t)k.tests) << "calls of the bit test";
  }
}

// ---------------------------------------------------------------- $EACA, $EB00

TEST(Unit02_E800Routines, TheEntryResetWritesTheEntryAndTogglesItsHighBits) {
  enter(kM1X1 | 0x01);
  masks();
  g_ram[0x0E01] = 0x5A;
  // Slot 5 has its entry at $0C00 + 4 * 5 = $0C14. Its high bits are in byte 5 >> 2 = 1 of the
  // table at $0E00, under mask 5 & 3 = 1, which is $0C.
  g_cpu.a = 0x7705;
  g_cpu.x = 0x12;
  g_cpu.y = 0x34;
  EXPECT_EQ(call_jsr(bank_02_EACA_M1X1), 0);
  EXPECT_EQ(tier_pc(), -1);
  EXPECT_EQ(g_ram[0x0C14], 0xFF);
  EXPECT_EQ(g_ram[0x0C15], 0xC0);
  EXPECT_EQ(g_ram[0x0C16], 0xFE);
  EXPECT_EQ(g_ram[0x0C17], 0x01);
  EXPECT_EQ(g_ram[0x0E01], 0x5A ^ 0x0C);
  EXPECT_EQ(g_cpu.a, 0x0005) << "B cleared";
  EXPECT_EQ(g_cpu.x, 0x12);
  EXPECT_EQ(g_cpu.y, 0x34);
  EXPECT_EQ(g_cpu.flag_c, 1);
  EXPECT_EQ(g_cpu.flag_n, 0);
  EXPECT_EQ(g_cpu.flag_z, 0);
  EXPECT_EQ(g_cpu.flag_x, 1);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  // The second call for the same slot restores the byte.
  EXPECT_EQ(call_jsr(bank_02_EACA_M1X1), 0);
  // This works without reloading A because the first call leaves the slot number in it. The high
  // bits are toggled, not set, so their result depends on what the byte held before the reset.
  EXPECT_EQ(g_ram[0x0E01], 0x5A);
}

TEST(Unit02_E800Routines, TheSixteenBitEntryResetKeepsItsIndexes) {
  enter(kM1X0);
  masks();
  g_ram[0x0E1F] = 0x00;
  // The last slot: the entry is at $0C00 + 4 * $7F = $0DFC and the high bits are the top pair,
  // $C0, of $0E1F.
  g_cpu.a = 0x007F;
  g_cpu.x = 0x1234;
  g_cpu.y = 0x5678;
  EXPECT_EQ(call_jsr(bank_02_EACA_M1X0), 0);
  EXPECT_EQ(g_cpu.x, 0x1234);
  EXPECT_EQ(g_cpu.y, 0x5678);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_ram[0x0DFC], 0xFF);
  EXPECT_EQ(g_ram[0x0E1F], 0xC0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// Entered on its own, $EB00 pulls 16-bit Y and X when the pulled P byte
// keeps X = 0; one with X = 1 hands the pulls over at $EB0C, where the
// interpreter pulls bytes as the console does.
TEST(Unit02_E800Routines, TheClosingInstructionsPullAtThePulledWidths) {
  for (uint8_t pulled : {uint8_t(0x20), uint8_t(0x30)}) {
    SCOPED_TRACE(int(pulled));
    enter(kM1X0);
    masks();
    g_ram[0x0E05] = 0x0F;
    // Above the return address: A, X, Y and P as the routine's start pushed them.
    g_ram[0x01EE] = 0x44;
    set_ram_word(0x01EC, 0x0102);
    set_ram_word(0x01EA, 0x0304);
    g_ram[0x01E9] = pulled;
    // At this point X is the high table's byte offset and Y the mask index, so $0E05 is toggled
    // with mask 2, $30.
    g_cpu.x = 5;
    g_cpu.y = 2;
    g_ram[0x01F0] = 0x80;
    g_ram[0x01EF] = 0x02;
    // Pulling starts at $01E9: one byte of P, two each of Y and X, one of A, then the return
    // address at $01EF. The frame is laid out by hand, so the function is called directly and not
    // through call_jsr.
    g_cpu.s = 0x01E8;
    g_cpu.entry_kind = 0;
    bank_02_EB00_M1X0(&g_cpu);
    EXPECT_EQ(g_ram[0x0E05], 0x0F ^ 0x30);
    if (pulled & 0x10) {
      EXPECT_EQ(tier_pc(), 0xEB0C);
      EXPECT_EQ(g_cpu.flag_x, 1);
      // Y, X and A have not been pulled at the hand-over, so there is nothing more to compare.
      continue;
    }
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.y, 0x0304);
    EXPECT_EQ(g_cpu.x, 0x0102);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x44);
    EXPECT_EQ(g_cpu.flag_x, pulled >> 4 & 1);
  }
}

// ---------------------------------------------------------------- $EB14

TEST(Unit02_E800Routines, TheHighTableToggleUsesTheMaskAfterItsCode) {
  // Nothing limits the number to 128 slots: $FF reaches byte $FF >> 2 = $3F with mask 3, so it
  // toggles $0E3F. The seeded range runs to $0E3F for that reason.
  struct Case {
    uint8_t n;
    uint32_t byte;
    uint8_t mask;
  } cases[] = {{5, 0x0E01, 0x04}, {0, 0x0E00, 0x01}, {0x7F, 0x0E1F, 0x40}, {0xFF, 0x0E3F, 0x40}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.n));
    enter(kM1X1);
    masks();
    for (uint32_t a = 0x0E00; a < 0x0E40; a++) g_ram[a] = 0x99;
    g_cpu.a = 0x3300 | k.n;
    g_cpu.x = 0x21;
    g_cpu.y = 0x43;
    EXPECT_EQ(call_jsr(bank_02_EB14_M1X1), 0);
    for (uint32_t a = 0x0E00; a < 0x0E40; a++) EXPECT_EQ(g_ram[a], a == k.byte ? 0x99 ^ k.mask : 0x99) << std::hex << a;
    EXPECT_EQ(g_cpu.a, 0x3300 | k.n);
    EXPECT_EQ(g_cpu.x, 0x21);
    EXPECT_EQ(g_cpu.y, 0x43);
  }
}

// ---------------------------------------------------------------- $EA7F

TEST(Unit02_E800Routines, TheAllocatorClaimsARunOrAnswersFFUntouched) {
  // Y counts down to 0 while the run's slots are claimed, but keeps its value when no run is
  // found.
  struct Case {
    int set_below;
    uint8_t y, a, y_after;
  } cases[] = {{5, 2, 0x05, 0x00}, {5, 1, 0x05, 0x00}, {0x80, 1, 0xFF, 0x01}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.set_below << " " << int(k.y));
    enter(kM1X1, 0x7E, 0x0A00);
    bit_masks();
    masks();
    bitmap_set_below(k.set_below);
    for (uint32_t a = 0x0C00; a < 0x0E20; a++) g_ram[a] = 0x11;
    g_cpu.x = 0x66;
    g_cpu.y = k.y;
    EXPECT_EQ(call_jsr(bank_02_EA7F_M1X1), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.a & 0xFF, k.a);
    EXPECT_EQ(g_cpu.y, k.y_after);
    EXPECT_EQ(g_cpu.x, 0x66);
    EXPECT_EQ(g_cpu.d, 0x0A00);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    if (k.a == 0xFF) {
      for (uint32_t a = 0x0C00; a < 0x0E20; a++) ASSERT_EQ(g_ram[a], 0x11) << std::hex << a;
      EXPECT_EQ(g_ram[0x0B0F], 0xFF);
      continue;
    }
    for (int n = 5; n < 5 + k.y; n++) {
      EXPECT_EQ(g_ram[0x0C00 + 4 * n], 0xFF);
      EXPECT_EQ(g_ram[0x0C01 + 4 * n], 0xC0);
      EXPECT_EQ(g_ram[0x0C02 + 4 * n], 0xFE);
      EXPECT_EQ(g_ram[0x0C03 + 4 * n], 0x01);
    }
    EXPECT_EQ(g_ram[0x0C00 + 4 * (5 + k.y)], 0x11);
    // For a run of 2 the bitmap byte goes from $1F to $7F, for a run of 1 to $3F.
    EXPECT_EQ(g_ram[0x0B00], (uint8_t)((1 << (5 + k.y)) - 1));
    // Slots 5 and 6 share this byte, so a run of 2 toggles two pairs of it: $11 ^ $0C ^ $30 is
    // $2D.
    EXPECT_EQ(g_ram[0x0E01], k.y == 2 ? (0x11 ^ 0x0C ^ 0x30) : (0x11 ^ 0x0C));
  }
}

// ---------------------------------------------------------------- $E9F7, $EA60

struct Rect {
  uint8_t column, row, width, height;
};
void rect(uint8_t y, Rect r) {
  // The offset is kept to 8 bits, so Y = $81 uses the same rectangle as Y = 1, and $82 the same as
  // 2.
  const uint16_t at = (uint16_t)(0x0A25 + (uint8_t)(4 * y));
  g_ram[at] = r.column;
  g_ram[at + 1] = r.row;
  g_ram[at + 2] = r.width;
  g_ram[at + 3] = r.height;
}

TEST(Unit02_E800Routines, TheCreationPlacesTheObjectAndClaimsOneSlot) {
  // The X values agree with 8 * (column + width / 2 - 4) in a byte: 5 + 9 - 4 is 10, giving $50,
  // and in decimal mode $14 - 4 is $10, giving $80. The Y values agree with 8 * (row + height -
  // 8), or - 4 where the byte Y - 2 is negative. That is why $82 (difference $80) goes with 0 and
  // 1, and $81 (difference $7F) with 2.
  struct Case {
    uint8_t y;
    Rect r;
    bool decimal;
    uint8_t xpos, ypos;
  } cases[] = {
      {2, {0, 3, 8, 10}, false, 0x00, 0x28},     {0, {0, 3, 8, 10}, false, 0x00, 0x48},
      {1, {0, 3, 8, 10}, false, 0x00, 0x48},     {0x81, {0, 3, 8, 10}, false, 0x00, 0x28},
      {0x82, {0, 3, 8, 10}, false, 0x00, 0x48},  {7, {0, 0, 0, 8}, false, 0xE0, 0x00},
      {7, {5, 0, 0x12, 8}, false, 0x50, 0x00},   {7, {5, 0, 0x12, 8}, true, 0x80, 0x00},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << int(k.y) << (k.decimal ? " decimal" : ""));
    enter(kM1X1 | (k.decimal ? 0x08 : 0), 0x7E, 0x0300);
    bit_masks();
    masks();
    bitmap_set_below(5);
    // Objects 0 to 2 are in use, so the creation must take object 3.
    for (int n = 0; n < 32; n++) g_ram[0xC240 + 32 * 0 + n] = n < 3 ? 0x80 : 0x00;
    // The marker makes the zeros expected below count as stores, not as memory that was clear
    // anyway.
    for (uint32_t a : {0xC260u, 0xC280u, 0xC2A0u, 0xC2C0u, 0xC2E0u, 0xC300u, 0xC360u, 0xC380u}) g_ram[a + 3] = 0x77;
    g_ram[0x0E01] = 0x00;
    rect(k.y, k.r);
    g_cpu.a = 0x5566;
    g_cpu.x = 0x12;
    g_cpu.y = k.y;
    const uint8_t p = rh_pack_p(&g_cpu);
    EXPECT_EQ(call_jsr(bank_02_E9F7_M1X1), 0);
    EXPECT_EQ(tier_pc(), -1);
    EXPECT_EQ(g_cpu.a, 0x0003) << "object 3, B left 0";
    EXPECT_EQ(g_cpu.x, 0x12);
    EXPECT_EQ(g_cpu.y, k.y);
    EXPECT_EQ(g_cpu.p, p);
    EXPECT_EQ(g_cpu.d, 0x0300);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(g_ram[0xC240 + 3], 0xC0);
    EXPECT_EQ(g_ram[0xC280 + 3], k.xpos);
    EXPECT_EQ(g_ram[0xC2A0 + 3], k.ypos);
    EXPECT_EQ(g_ram[0xC2C0 + 3], 0xFF);
    EXPECT_EQ(g_ram[0xC2E0 + 3], 0);
    EXPECT_EQ(g_ram[0xC300 + 3], 0);
    EXPECT_EQ(g_ram[0xC360 + 3], 0);
    EXPECT_EQ(g_ram[0xC380 + 3], 0);
    // The bit routines' own arithmetic follows the decimal flag too.
    if (k.decimal) continue;
    EXPECT_EQ(g_ram[0xC260 + 3], 5);
    EXPECT_EQ(g_ram[0x0B00], 0x3F);
    EXPECT_EQ(g_ram[0x0C14], 0xFF);
    EXPECT_EQ(g_ram[0x0C17], 0x01);
    // The reset turns on both bits of slot 5's pair and $EB14 turns the lower one off again,
    // leaving $08. In the OAM high table the lower bit is bit 8 of the X position and the upper
    // one the size.
    EXPECT_EQ(g_ram[0x0E01], 0x0C ^ 0x04) << "toggled by the reset and by $EB14";
  }
}

// No free run: the slot is $FF, the bitmap and the buffer stay, and $EB14
// toggles $0E3F with its last mask.
TEST(Unit02_E800Routines, WithoutAFreeSlotTheObjectGetsSlotFF) {
  enter(kM1X1);
  bit_masks();
  masks();
  bitmap_set_below(0x80);
  for (uint32_t a = 0x0C00; a < 0x0E40; a++) g_ram[a] = 0x22;
  rect(0, {1, 1, 2, 9});
  EXPECT_EQ(call_jsr(bank_02_E9F7_M1X1), 0);
  EXPECT_EQ(g_cpu.a & 0xFF, 0);
  EXPECT_EQ(g_ram[0xC260], 0xFF);
  EXPECT_EQ(g_ram[0xC240], 0xC0);
  // The loop stops before $0E3F, the one byte that slot number $FF reaches: $FF >> 2 is $3F, and
  // $FF & 3 picks mask $40.
  for (uint32_t a = 0x0C00; a < 0x0E3F; a++) ASSERT_EQ(g_ram[a], 0x22) << std::hex << a;
  EXPECT_EQ(g_ram[0x0E3F], 0x22 ^ 0x40);
}

TEST(Unit02_E800Routines, TheFreeObjectSearchAnswersFFWhenAllAreInUse) {
  for (bool full : {false, true}) {
    enter(kM1X1 | 0x80);
    // Free objects hold $40 here, not 0, which shows that bit 7 alone marks an object as in use.
    for (int n = 0; n < 32; n++) g_ram[0xC240 + n] = (full || n < 9) ? 0x80 : 0x40;
    // The two clears at $C2E0 + X and $C360 + X happen in either case. X = 9 gives $C2E9 and
    // $C369; X = $FF gives $C3DF and $C45F.
    g_ram[0xC3DF] = g_ram[0xC45F] = g_ram[0xC2E9] = g_ram[0xC369] = 0x55;
    g_cpu.a = 0x1280;
    g_cpu.y = 0x34;
    EXPECT_EQ(call_jsr(bank_02_EA60_M1X1), 0);
    EXPECT_EQ(g_cpu.x, full ? 0xFF : 9);
    EXPECT_EQ(g_cpu.a, 0x1280);
    EXPECT_EQ(g_cpu.y, 0x34);
    // A is $80, so N is set. The found index 9 would have left it clear.
    EXPECT_EQ(g_cpu.flag_n, 1) << "N and Z from A";
    EXPECT_EQ(g_ram[full ? 0xC3DF : 0xC2E9], 0);
    EXPECT_EQ(g_ram[full ? 0xC45F : 0xC369], 0);
  }
}

// ---------------------------------------------------------------- the frame

struct Fn {
  RecompFn fn;
  uint32_t entry;
  uint8_t p;
};
// Each row's P must have the widths its variant was generated for, which is why $EACA appears once
// with kM1X0 and once with kM1X1.
const Fn kFns[] = {{bank_02_E8CD_M1X1, 0xE8CD, kM1X1}, {bank_02_E905_M1X1, 0xE905, kM1X1},
                   {bank_02_E930_M1X1, 0xE930, kM1X1}, {bank_02_E969_M1X1, 0xE969, kM1X1},
                   {bank_02_E992_M1X1, 0xE992, kM1X1}, {bank_02_E9F7_M1X1, 0xE9F7, kM1X1},
                   {bank_02_EA60_M1X1, 0xEA60, kM1X1}, {bank_02_EA7F_M1X1, 0xEA7F, kM1X1},
                   {bank_02_EA9F_M1X1, 0xEA9F, kM1X1}, {bank_02_EACA_M1X0, 0xEACA, kM1X0},
                   {bank_02_EACA_M1X1, 0xEACA, kM1X1}, {bank_02_EB00_M1X0, 0xEB00, kM1X0},
                   {bank_02_EB14_M1X1, 0xEB14, kM1X1}};

// E = 1 or an entry S of $1FFB or $6004 hands the whole routine over at its
// entry; $1FFA and $6005 run past it.
TEST(Unit02_E800Routines, EveryFunctionHandsOverAtItsEntryInsideTheStackWindow) {
  for (const Fn& f : kFns) {
    // This is a lambda because every run starts from a reset machine and needs the registers and
    // bit masks set again.
    auto setup = [&f] {
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      g_cpu.d = 0x0300;
      rh_unpack_p(&g_cpu, f.p);
      bit_masks();
    };
    expect_entry_hand_overs(f.fn, f.entry, setup);
    reset_machine();
    setup();
    g_fake->deadline_at = 2;  // the entry instruction only
    // The JSR's return address takes two bytes, so a caller's S of $6007 becomes an entry S of
    // $6005.
    call_jsr(f.fn, 0x6007);
    EXPECT_TRUE(calls_of("tier_down").empty()) << std::hex << f.entry << " entry S $6005";
    ASSERT_FALSE(g_fake->insn_pcs.empty());
    EXPECT_EQ(g_fake->insn_pcs[0], (uint16_t)f.entry);
  }
}

// A deadline already due yields at the entry before a pending host return
// is taken: the entry kind stays the JSR's.
TEST(Unit02_E800Routines, ADueDeadlineYieldsAtTheEntryBeforeTheHostReturn) {
  for (const Fn& f : kFns) {
    SCOPED_TRACE(testing::Message() << std::hex << f.entry);
    enter(f.p);
    host_return_set(0x0123, ENTRY_JSL);
    g_fake->deadline_at = 0;
    EXPECT_EQ(call_jsr(f.fn), RECOMP_YIELD);
    EXPECT_EQ(yield_pc(), (long)(0x020000 | f.entry));
    // The pending host return was set with ENTRY_JSL, so a kind that is still ENTRY_JSR shows it
    // was not taken. The empty instruction trace shows that the yield came before any of the
    // routine ran.
    EXPECT_EQ(g_cpu.entry_kind, ENTRY_JSR);
    EXPECT_TRUE(g_fake->insn_pcs.empty());
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
}

}  // namespace

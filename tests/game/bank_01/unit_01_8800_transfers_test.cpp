// The vertical-blank transfer step ($01:8E07, $8E1E, $8EA7, $8EB9) and the
// channel-1 set-ups ($8F50, $8F6F, $8F8E) on the execution core's fake
// machine. With DB $7E the registers are work RAM at $7E:2115-$4316, so what
// the routines store can be read back; with DB $01 (as $01:8337 sets it)
// they hand over at their first register store, and the fake hand-over
// returns at once as if the interpreter had finished the routine.
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// Calls the native routines directly on a reset fake machine and checks the flags, registers, work
// RAM and hand-over addresses they leave. A test calls enter first and transfer_state second, then
// overwrites the inputs its case varies, because both helpers lay down defaults. transfer_state
// also empties g_starts and installs note_starts, which records the DMA start values while the
// routine runs. Filler bytes in the register area show afterwards which registers were not
// written.
constexpr uint8_t kM1X0 = 0x20;

// Begins with the reset, so tests set their own registers and RAM after this call. P is unpacked
// into the separate flag fields; writing the packed byte alone would not set them.
void enter(uint8_t p, uint8_t db) {
  reset_machine();
  g_cpu.pb = 0x01;
  g_cpu.db = db;
  rh_unpack_p(&g_cpu, p);
}

bool entered(const char* name) {
  // Searches the recorded marks by function name, which tells whether a routine was reached
  // without depending on what it stored.
  for (const Mark& m : g_marks)
    if (m.func == name) return true;
  return false;
}

// The value MDMAEN ($7E:420B) holds after each of its stores.
std::vector<uint8_t> g_starts;
void note_starts(CpuState* c) {
  // This callback takes the place of the plain one, so it has to pass the boundary on itself. It
  // comes first because the program counter read below is taken from the recorded list.
  mark_boundary(c);
  const uint16_t pc = g_fake->insn_pcs.empty() ? 0 : g_fake->insn_pcs.back();
  // These are the addresses of the MDMAEN stores themselves. The callback sees a store's address
  // once it has run, so the byte read is the value just written.
  for (uint16_t at : {0x8E3B, 0x8E52, 0x8EAC, 0x8EB4, 0x8EFF, 0x8F08})
    if (pc == at) g_starts.push_back(g_ram[0x420B]);
}

// The colour-maths inputs and the list of tile blocks.
void transfer_state(uint8_t phase) {
  g_ram[0x19AC] = phase;
  g_ram[0x19CB] = 0x00;
  g_ram[0x1A50] = 0x02;
  g_ram[0x1A51] = 0x41;
  g_ram[0x19AB] = 0x00;
  g_ram[0x19DF] = 0x00;
  g_ram[0x19E1] = 0x00;
  set_ram_word(0x19DA, 0x1234);
  set_ram_word(0x19DC, 0x5678);
  // Recognisable words: if they are still there after a run, the tile step did not load its source
  // and offset.
  set_ram_word(0x1CC3, 0xAAAA);
  set_ram_word(0x1CC5, 0xBBBB);
  // A different value in each byte, so that a changed neighbour or a wrong stride shows up.
  for (uint32_t i = 0; i < 0x2C; i++) g_ram[0x1CEC8 + i] = (uint8_t)(0x10 + i);
  // $99 marks the PPU and DMA registers as unwritten. Several tests read it back to prove that a
  // set-up did not run.
  for (uint32_t a = 0x2115; a < 0x2140; a++) g_ram[a] = 0x99;
  for (uint32_t a = 0x4300; a < 0x4320; a++) g_ram[a] = 0x99;
  g_ram[0x420B] = 0x99;
  g_starts.clear();
  // Installed last, after the list is empty, so that g_starts holds starts of the coming call
  // alone.
  cpu_insn_callback = note_starts;
}

// ----------------------------------------------------------------

TEST(Unit01_8800Transfers, TheStepHandsThePhaseTransferToTheInterpreter) {
  struct Case {
    uint8_t phase;
    // The index is the doubled phase cut to a byte, and c is the bit shifted out: $83 gives $06
    // with carry set, $81 gives $02 with carry set.
    uint16_t x;
    uint8_t c, z;
  } cases[] = {{0x02, 0x0004, 0, 0}, {0x83, 0x0006, 1, 0}, {0x00, 0x0000, 0, 1}, {0x81, 0x0002, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.phase);
    // N is set on entry, so finding it clear at the hand-over proves that the routine's own
    // arithmetic set the flags.
    enter(kM1X0 | 0x80, 0x01);
    transfer_state(k.phase);
    g_ram[0x19A5] = 0x00;
    // A non-zero high byte shows that the routine widens the phase cleanly: A must be $0004 and
    // not $7F04, since it is moved into a 16-bit X.
    g_cpu.a = 0x7F7F;
    g_cpu.y = 0x4444;
    // The state is checked at the moment of the hand-over. If that never came these checks would
    // not run, which the comparison of tier_targets below rules out.
    g_fake->on_tier_down = [k](CpuState* c) {
      EXPECT_EQ(c->a, k.x);
      EXPECT_EQ(c->x, k.x);
      EXPECT_EQ(c->y, 0x4444);
      EXPECT_EQ(c->flag_c, k.c);
      EXPECT_EQ(c->flag_n, 0);
      EXPECT_EQ(c->flag_z, k.z);
      EXPECT_EQ(c->flag_m, 1);
      EXPECT_EQ(c->flag_x, 0);
    };
    EXPECT_EQ(call_jsr(bank_01_8E07_M1X0), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018E1B});
    // The step itself does not move the phase on; that is the work of the transfer it jumps to.
    EXPECT_EQ(g_ram[0x19AC], k.phase);
  }
  // With DB $7E too: the transfer is never native.
  enter(kM1X0, 0x7E);
  transfer_state(0x01);
  g_ram[0x19A5] = 0x00;
  EXPECT_EQ(call_jsr(bank_01_8E07_M1X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018E1B});
}

TEST(Unit01_8800Transfers, AModeOtherThanZeroSendsOnlyTheSpriteTable) {
  for (uint8_t mode : {0x05, 0x7F}) {
    SCOPED_TRACE((int)mode);
    enter(kM1X0, 0x7E);
    transfer_state(0x02);
    g_ram[0x19A5] = mode;
    g_ram[0x19CB] = 0x70;
    EXPECT_EQ(call_jsr(bank_01_8E07_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_TRUE(entered("bank_01_8EA7_M1X0"));
    // Two starts of channel 0, one for the main sprite table and one for the high table. Channel 1
    // stays out.
    EXPECT_EQ(g_starts, (std::vector<uint8_t>{0x01, 0x01}));
    EXPECT_EQ(g_ram[0x19AC], 0x02);
    // $0E04 skips four bytes of the high table at $0E00. At four sprites a byte that is sprites
    // 0-15, the same ones the main table leaves out.
    EXPECT_EQ(ram_word(0x4302), 0x0E04) << "the high-table set-up last";
    // [$19CB] has its three colour bits set, so $41 gains bit 4 and becomes $51.
    EXPECT_EQ(g_ram[0x2131], 0x51);
    EXPECT_EQ(g_ram[0x2130], 0x02);
    // The high-table size: $20 bytes less the four skipped.
    EXPECT_EQ(g_cpu.x, 0x001C);
    EXPECT_EQ(g_cpu.y, 0x0070);
    EXPECT_EQ(g_cpu.a, 0x0002);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
}

TEST(Unit01_8800Transfers, ThePhaseMovesOnModuloFour) {
  struct Case {
    uint8_t before, after;
  } cases[] = {{0x00, 0x01}, {0x03, 0x00}, {0xFF, 0x00}, {0x86, 0x03}};
  for (RecompFn fn : {bank_01_8E1E_M1X0, bank_01_8EB9_M1X0})
    for (const Case& k : cases) {
      SCOPED_TRACE((int)k.before);
      enter(kM1X0, 0x7E);
      transfer_state(k.before);
      EXPECT_EQ(call_jsr(fn), 0);
      EXPECT_EQ(g_ram[0x19AC], k.after);
    }
}

TEST(Unit01_8800Transfers, TheColourGroupsFollowTheirHighBytes) {
  struct Case {
    uint8_t first, second;
    std::vector<uint8_t> starts;
    // $FF alone switches a group off; $FE and $7F still send. The two bytes are independent, and a
    // start of $03 instead of $01 means channel 1 carries colours with the sprite data.
    bool colours_70, colours_d0;
  } cases[] = {{0xFF, 0xFF, {0x01, 0x01}, false, false},
               {0xFE, 0xFF, {0x03, 0x01}, true, false},
               {0xFF, 0x00, {0x01, 0x03}, false, true},
               {0x00, 0x7F, {0x03, 0x03}, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.first << " " << (int)k.second);
    enter(kM1X0, 0x7E);
    transfer_state(0x00);
    g_ram[0x19DF] = k.first;
    g_ram[0x19E1] = k.second;
    EXPECT_EQ(call_jsr(bank_01_8E1E_M1X0), 0);
    EXPECT_EQ(g_starts, k.starts);
    EXPECT_EQ(entered("bank_01_8F50_M1X0"), k.colours_70);
    EXPECT_EQ(entered("bank_01_8F6F_M1X0"), k.colours_d0);
    // X holds the last MDMAEN value, which belongs to the second group, so the first group has no
    // influence on it.
    EXPECT_EQ(g_cpu.x, k.second == 0xFF ? 0x0001 : 0x0003);
    // The last set-up on channel 1 is the one left in its registers.
    if (k.colours_d0) {
      EXPECT_EQ(g_ram[0x2121], 0xD0);
    } else if (k.colours_70) {
      EXPECT_EQ(g_ram[0x2121], 0x70);
    } else {
      EXPECT_EQ(g_ram[0x2121], 0x99);
    }
    // The routine works on bank $7F data in between and must give the caller's DB back.
    EXPECT_EQ(g_cpu.db, 0x7E);
  }
}

TEST(Unit01_8800Transfers, TheRunCountersStepTheirLowBytes) {
  enter(kM1X0, 0x7E);
  transfer_state(0x00);
  // A low byte of $FF tells an 8-bit increment from a 16-bit one: $12FF has to become $1200, not
  // $1300.
  set_ram_word(0x1CED8, 0x12FF);
  // $1CEF2 is the last counter of the area, so the upper end of the loop is covered as well.
  set_ram_word(0x1CEF2, 0x00FF);
  EXPECT_EQ(call_jsr(bank_01_8E1E_M1X0), 0);
  for (uint32_t i = 0; i < 0x2C; i++) {
    const uint32_t a = 0x1CEC8 + i;
    uint8_t want = (uint8_t)(0x10 + i);
    // The colour step increments the even bytes from $1CED8 to the end and skips the odd ones. At
    // offset $12 the seed $22 becomes $23, and $23 at offset $13 stays.
    if (a >= 0x1CED8 && !(i & 1)) want++;
    // These bytes were seeded separately above, so their expected values replace the pattern.
    if (a == 0x1CED8 || a == 0x1CEF2) want = 0x00;
    if (a == 0x1CED9) want = 0x12;
    if (a == 0x1CEF3) want = 0x00;
    EXPECT_EQ(g_ram[a], want) << std::hex << a;
  }

  enter(kM1X0, 0x7E);
  transfer_state(0x00);
  set_ram_word(0x1CEC8, 0x34FF);
  EXPECT_EQ(call_jsr(bank_01_8EB9_M1X0), 0);
  for (uint32_t i = 0; i < 0x2C; i++) {
    const uint32_t a = 0x1CEC8 + i;
    uint8_t want = (uint8_t)(0x10 + i);
    // The tile step takes the other part of the area, the even bytes below $1CED8. Together the
    // two steps cover the $2C bytes without overlap.
    if (a < 0x1CED8 && !(i & 1)) want++;
    if (a == 0x1CEC8) want = 0x00;
    if (a == 0x1CEC9) want = 0x34;
    EXPECT_EQ(g_ram[a], want) << std::hex << a;
  }
  EXPECT_EQ(g_cpu.db, 0x7E);
}

TEST(Unit01_8800Transfers, TheTileBlocksGoThroughTheListEntries) {
  enter(kM1X0, 0x7E);
  transfer_state(0x00);
  g_cpu.y = 0x7777;
  EXPECT_EQ(call_jsr(bank_01_8EB9_M1X0), 0);
  EXPECT_TRUE(tier_targets().empty());
  // Both starts carry a tile block on channel 1 beside the sprite data on channel 0.
  EXPECT_EQ(g_starts, (std::vector<uint8_t>{0x03, 0x03}));
  EXPECT_EQ(ram_word(0x2116), 0x5678) << "the second entry";
  EXPECT_EQ(ram_word(0x4312), 0xCE48);
  // The word is $CE48 after two set-ups, and after a single one too, so it must not be taken for a
  // cursor that gains $80 per block.
  EXPECT_EQ(ram_word(0x1CC3), 0xCE48);
  EXPECT_EQ(ram_word(0x1CC5), 0x0004);
  EXPECT_EQ(g_cpu.x, 0xCE48);
  EXPECT_EQ(g_cpu.y, 0x0000) << "the tail's TAY of [$19CB] AND $70";
  EXPECT_EQ(g_cpu.flag_m, 1);

  // No first block: the second call meets the same entry.
  enter(kM1X0, 0x7E);
  transfer_state(0x00);
  set_ram_word(0x19DA, 0xFFFF);
  EXPECT_EQ(call_jsr(bank_01_8EB9_M1X0), 0);
  // With no block set up, channel 1 is left out of both starts, while the sprite table still goes
  // out.
  EXPECT_EQ(g_starts, (std::vector<uint8_t>{0x01, 0x01}));
  // $CDC8 is the start value the step loads itself; without an entry to send it is not moved on.
  EXPECT_EQ(ram_word(0x1CC3), 0xCDC8);
  EXPECT_EQ(ram_word(0x1CC5), 0x0000);
  EXPECT_EQ(g_cpu.x, 0x0000);
  EXPECT_EQ(g_ram[0x2115], 0x99);
}

TEST(Unit01_8800Transfers, TileBlocksSwitchedOffGiveWayToTheSpriteTable) {
  enter(kM1X0, 0x7E);
  transfer_state(0x01);
  g_ram[0x19AB] = 0xFF;
  EXPECT_EQ(call_jsr(bank_01_8EB9_M1X0), 0);
  // The phase advances even though the blocks are off, so the rotation of transfers does not
  // stall.
  EXPECT_EQ(g_ram[0x19AC], 0x02);
  EXPECT_TRUE(entered("bank_01_8EA7_M1X0"));
  EXPECT_EQ(g_starts, (std::vector<uint8_t>{0x01, 0x01}));
  EXPECT_EQ(ram_word(0x1CC3), 0xAAAA);
  EXPECT_EQ(ram_word(0x1CC5), 0xBBBB);
  // The fallback to the sprite-only routine comes before the counters are stepped.
  for (uint32_t i = 0; i < 0x2C; i++) EXPECT_EQ(g_ram[0x1CEC8 + i], 0x10 + i) << i;
  EXPECT_EQ(g_cpu.x, 0x001C);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(recomp_stack_depth(), 0);
}

TEST(Unit01_8800Transfers, TheColourMathsAddsBitFourForAllThreeColourBits) {
  struct Case {
    // Bit 4 is set, not added: $13 already has it and stays $13, where an addition would give $23.
    // $F5 counts as all three colour bits because the test masks with $70, while $60 and $30 lack
    // one bit.
    uint8_t cb, sub, want;
  } cases[] = {{0x70, 0x41, 0x51}, {0xF5, 0x41, 0x51}, {0x60, 0x41, 0x41},
               {0x30, 0x41, 0x41}, {0x70, 0x13, 0x13}, {0x30, 0x13, 0x13}};
  for (RecompFn fn : {bank_01_8E1E_M1X0, bank_01_8EA7_M1X0, bank_01_8EB9_M1X0})
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << (int)k.cb << " " << (int)k.sub);
      enter(kM1X0, 0x7E);
      transfer_state(0x00);
      g_ram[0x19CB] = k.cb;
      g_ram[0x1A51] = k.sub;
      g_ram[0x1A50] = 0x80;
      EXPECT_EQ(call_jsr(fn), 0);
      EXPECT_EQ(g_ram[0x2131], k.want);
      EXPECT_EQ(g_ram[0x2130], 0x80);
      EXPECT_EQ(g_cpu.a, 0x0080);
      EXPECT_EQ(g_cpu.y, k.cb & 0x70);
      // Carry comes from comparing the masked colour bits with $70, which is the largest value
      // they can have, so it is set on equality alone.
      EXPECT_EQ(g_cpu.flag_c, (k.cb & 0x70) == 0x70);
      // N follows the last load, the $80 taken from $1A50.
      EXPECT_EQ(g_cpu.flag_n, 1);
    }
}

// With DB $01 the first MDMAEN store is where native code ends; the
// set-ups called before it hand over in their own frames.
TEST(Unit01_8800Transfers, WithBankOneNativeCodeEndsAtTheFirstStart) {
  struct Case {
    RecompFn fn;
    // The order of hand-overs is the sprite set-up, then the channel-1 set-up where there is one,
    // then the routine's own MDMAEN store. $8EA7 has no channel-1 part and so lists two.
    std::vector<uint32_t> tiers;
    uint16_t last;
  } cases[] = {{bank_01_8E1E_M1X0, {0x018F10, 0x018F52, 0x018E3B}, 0x8E3A},
               {bank_01_8EA7_M1X0, {0x018F10, 0x018EAC}, 0x8EAA},
               {bank_01_8EB9_M1X0, {0x018F10, 0x018F9D, 0x018EFF}, 0x8EFC}};
  for (const Case& k : cases) {
    enter(kM1X0, 0x01);
    transfer_state(0x00);
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_targets(), k.tiers);
    // Finds the last instruction the routine ran in its own code. The set-ups lie from $8F0E on,
    // so their instructions are passed over.
    size_t own = 0;
    for (size_t i = 0; i < g_fake->insn_pcs.size(); i++)
      if (g_fake->insn_pcs[i] < 0x8F0E) own = i;
    EXPECT_EQ(g_fake->insn_pcs[own], k.last);
    EXPECT_EQ(g_cpu.s, 0x01F0);
    EXPECT_EQ(recomp_stack_depth(), 0);
  }
}

TEST(Unit01_8800Transfers, TheTransferRoutinesHandOverWithEOrTheStackInTheIoWindow) {
  for (RecompFn fn : {bank_01_8E07_M1X0, bank_01_8E1E_M1X0, bank_01_8EA7_M1X0, bank_01_8EB9_M1X0,
                      bank_01_8F50_M1X0, bank_01_8F6F_M1X0, bank_01_8F8E_M1X0}) {
    const DispatchEntry* row = nullptr;
    // Looks up the entry address through the dispatch table, where slot 2 holds the variant for
    // 8-bit A and 16-bit index registers.
    for (uint32_t i = 0; i < recomp_main_dispatch_count && !row; i++)
      if (recomp_main_dispatch[i].variants[2] == fn) row = &recomp_main_dispatch[i];
    // Stops here if no row has the function, since the next line reads through the pointer.
    ASSERT_NE(row, nullptr);
    expect_entry_hand_overs(fn, row->address & 0xFFFF, [] {
      g_cpu.pb = 0x01;
      g_cpu.db = 0x7E;
      rh_unpack_p(&g_cpu, kM1X0);
      // A non-zero mode sends $8E07 down its sprite-only path; otherwise it would add the table
      // jump's hand-over to the ones under test.
      g_ram[0x19A5] = 0x01;
    });
  }
}

// ----------------------------------------------------------------

TEST(Unit01_8800Transfers, TheColourSetUps) {
  struct Case {
    RecompFn fn;
    uint8_t colour;
    uint16_t source;
    uint32_t io_tier;
  } cases[] = {{bank_01_8F50_M1X0, 0x70, 0xC5F8, 0x018F52}, {bank_01_8F6F_M1X0, 0xD0, 0xC528, 0x018F71}};
  for (const Case& k : cases) {
    // N, V, Z and C all start set, so the checks below can tell the flags the loads clear (N and
    // Z) from those that must be left alone (C and V).
    enter(kM1X0 | 0xC3, 0x7E);
    transfer_state(0x00);
    g_cpu.a = 0x5A00;
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(g_ram[0x2121], k.colour);
    EXPECT_EQ(g_ram[0x4310], 0x00);
    // The channel's target is $2122, the CGRAM data port, and the $10 bytes below make eight
    // colours.
    EXPECT_EQ(g_ram[0x4311], 0x22);
    EXPECT_EQ(ram_word(0x4312), k.source);
    EXPECT_EQ(g_ram[0x4314], 0x7F);
    EXPECT_EQ(ram_word(0x4315), 0x0010);
    EXPECT_EQ(g_ram[0x420B], 0x99) << "not started";
    EXPECT_EQ(g_cpu.a, 0x5A7F) << "B kept";
    EXPECT_EQ(g_cpu.x, 0x0010);
    EXPECT_EQ(g_cpu.flag_n, 0);
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_v, 1);

    enter(kM1X0, 0x01);
    EXPECT_EQ(call_jsr(k.fn), 0);
    EXPECT_EQ(tier_targets(), std::vector<uint32_t>{k.io_tier});
  }
}

TEST(Unit01_8800Transfers, TheTileSetUpTakesTheNextListEntry) {
  struct Case {
    uint16_t offset, entry, after;
  } cases[] = {{0x0000, 0x1234, 0x0002}, {0x0002, 0x0000, 0x0004}, {0xFFFF, 0x4321, 0x0001}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.offset);
    enter(kM1X0 | 0x41, 0x7E);
    transfer_state(0x00);
    set_ram_word(0x1CC5, k.offset);
    set_ram_word(0x1CC3, 0xCDC8);
    set_ram_word((uint16_t)(0x19DA + k.offset), k.entry);  // $01:19D9 for $FFFF: the low mirror
    g_cpu.y = 0x2468;
    EXPECT_EQ(call_jsr(bank_01_8F8E_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty());
    EXPECT_EQ(ram_word(0x2116), k.entry);
    EXPECT_EQ(ram_word(0x4312), 0xCDC8);
    EXPECT_EQ(ram_word(0x4315), 0x0080);
    EXPECT_EQ(g_ram[0x2115], 0x80);
    EXPECT_EQ(g_ram[0x4310], 0x01);
    EXPECT_EQ(g_ram[0x4311], 0x18);
    EXPECT_EQ(g_ram[0x4314], 0x7F);
    EXPECT_EQ(ram_word(0x1CC3), 0xCE48);
    EXPECT_EQ(ram_word(0x1CC5), k.after);
    // A returns the MDMAEN value for the caller, 3 for channels 0 and 1. It is 1 when there was no
    // block to set up.
    EXPECT_EQ(g_cpu.a, 0x0003);
    EXPECT_EQ(g_cpu.x, 0xCE48);
    EXPECT_EQ(g_cpu.y, 0x2468);
    // The whole P comes back as it was on entry, although the routine switches to 16-bit A on the
    // way.
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
  }
}

TEST(Unit01_8800Transfers, AnEntryOfFFFFSetsUpNothing) {
  // The three values share 8-bit A and 16-bit index registers but differ in N, V, Z and C, so a
  // flag that is not restored fails at least one of them.
  for (uint8_t p : {0x20, 0x23, 0xE2}) {
    SCOPED_TRACE((int)p);
    enter(p, 0x01);
    transfer_state(0x00);
    set_ram_word(0x1CC5, 0x0002);
    set_ram_word(0x19DC, 0xFFFF);
    g_cpu.a = 0xABCD;
    EXPECT_EQ(call_jsr(bank_01_8F8E_M1X0), 0);
    EXPECT_TRUE(tier_targets().empty()) << "no register store, so no hand-over with DB $01";
    // Channel 0 alone, so the caller's next start sends just the sprite data.
    EXPECT_EQ(g_cpu.a, 0x0001);
    EXPECT_EQ(g_cpu.x, 0x0002);
    EXPECT_EQ(g_cpu.p, p);
    EXPECT_EQ(ram_word(0x1CC3), 0xAAAA);
    EXPECT_EQ(ram_word(0x1CC5), 0x0002);
  }
}

// The list read is long indexed: it hands over where a byte of the word
// lies in $2000-$5FFF of bank $00 or $01, or where the word would cross
// into the next bank.
TEST(Unit01_8800Transfers, TheListReadHandsOverWhereItReachesTheIoWindow) {
  struct Case {
    uint16_t offset;
    // The word starts at $00:19DA + offset. $0624 ends at $1FFF and $0625 touches $2000; $4625
    // still touches $5FFF. $E625 starts at $FFFF and would cross the bank, while $E626 is
    // $01:0000, work RAM again.
    bool io;
  } cases[] = {{0x0624, false}, {0x0625, true}, {0x4625, true}, {0x4626, false},
               {0xE624, false}, {0xE625, true}, {0xE626, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.offset);
    enter(kM1X0, 0x7E);
    transfer_state(0x00);
    set_ram_word(0x1CC5, k.offset);
    EXPECT_EQ(call_jsr(bank_01_8F8E_M1X0), 0);
    // With DB $7E the register stores cannot hand over, so an address in the list can come from
    // the long read alone.
    EXPECT_EQ(tier_targets(), k.io ? std::vector<uint32_t>{0x018F94} : std::vector<uint32_t>{});
  }
}

TEST(Unit01_8800Transfers, WithBankOneTheTileSetUpHandsOverAtItsFirstRegister) {
  enter(kM1X0, 0x01);
  transfer_state(0x00);
  set_ram_word(0x1CC5, 0x0000);
  EXPECT_EQ(call_jsr(bank_01_8F8E_M1X0), 0);
  EXPECT_EQ(tier_targets(), std::vector<uint32_t>{0x018F9D});
  // The hand-over comes after the entry was read with 16-bit A but before the offset moves on, so
  // the interpreter must find the entry in A, M clear and $1CC5 unchanged.
  EXPECT_EQ(g_cpu.a, 0x1234);
  EXPECT_EQ(g_cpu.x, 0x0000);
  EXPECT_EQ(g_cpu.flag_m, 0);
  EXPECT_EQ(ram_word(0x1CC5), 0x0000);
}

}  // namespace

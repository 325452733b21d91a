// The unit $02:E000-$E7FF on the execution core's fake machine: the tile
// expansion step ($02:E1C3) and its tile writers up to their WRAM-port
// hand-overs, the bitplane-3 rewrite, the block offset and block entries,
// the slot update and the registers each block-move set-up hands over with.
// The interpreter is not run: a hand-over returns as the routine's return
// would.
#include <cstdint>
#include <vector>

#include "tests/game/game_test_util.h"

using namespace gametest;

namespace {

// M is bit 5 and X is bit 4 of P. Each generated function is translated for one setting of the
// two, so the P given to enter() must match the suffix of the function called.
constexpr uint8_t kM0X0 = 0x00, kM1X0 = 0x20, kM1X1 = 0x30;

// The state at each hand-over, in order.
std::vector<CpuState> g_at_hand_over;

// Must come first in every case, before memory is planted, because it resets the machine. The list
// of states is global and has to be emptied as well, or g_at_hand_over[0] would still be the state
// of an earlier case.
void enter(uint8_t p, uint8_t db, uint16_t d = 0x0A00) {
  reset_machine();
  g_at_hand_over.clear();
  // The state is copied, since the routine goes on after the hand-over returns and changes g_cpu.
  g_fake->on_tier_down = [](CpuState* c) { g_at_hand_over.push_back(*c); };
  g_cpu.pb = 0x02;
  g_cpu.db = db;
  g_cpu.d = d;
  rh_unpack_p(&g_cpu, p);
}

std::vector<uint32_t> tier_sites() {
  std::vector<uint32_t> t;
  for (auto& c : calls_of("tier_down")) t.push_back(c.target);
  return t;
}

using Sites = std::vector<uint32_t>;

// The 24-bit PC of the only hand-over, or -1 when none happened.
long tier_at() {
  // More than one hand-over fails the test here, but the first one is still returned, so the
  // caller's own check reports a PC as well.
  auto t = tier_sites();
  EXPECT_LE(t.size(), 1u);
  return t.empty() ? -1 : (long)t[0];
}

// ---------------------------------------------------------------- $E1C3

// The parameter block in low work RAM (the caller's DB $7E and the source
// bank $7E show the same page).
void parameters(uint8_t control, uint16_t source = 0x4000, uint16_t tile = 0x6000, uint8_t wram_bank = 0x00) {
  g_ram[0x0A8A] = 0x7E;
  set_ram_word(0x0A8B, source);
  g_ram[0x0A8D] = wram_bank;
  set_ram_word(0x0A8E, tile);
  g_ram[0x0A90] = control;
}

TEST(Unit02_E000Routines, TheExpansionStepPicksItsTileWriterByTheControlBits) {
  struct Case {
    uint8_t control;
    Sites sites;
  } cases[] = {
      {0x00, {0x02E351}},  // blank tile
      {0x18, {0x02E351}},  // bit 1 clear: blank whatever bits 3 and 4 say
      {0x02, {0x02E460}},  // plain expansion
      {0x0A, {0x02E3F9}},  // translated expansion
      {0x12, {0x02E460}},  // plain, then bitplane 3 natively
      {0x1A, {0x02E3F9}},  // translated, then bitplane 3 natively
      {0x06, {0x02E1E3}},  // bit 2: the port address first
      {0x1F, {0x02E1E3}},
  };
  for (RecompFn fn : {bank_02_E1C3_M0X0, bank_02_E1C3_M1X0})
    for (const Case& k : cases) {
      // The width is derived from the function so that the entry P always fits the variant under
      // test.
      const bool m16 = fn == bank_02_E1C3_M0X0;
      SCOPED_TRACE(testing::Message() << m16 << " control " << (int)k.control);
      enter(m16 ? kM0X0 : kM1X0, 0x7E);
      // The bank byte $5D is there to be recognised: with bit 2 set it must be in A at $E1E3.
      parameters(k.control, 0x4000, 0x6000, 0x5D);
      EXPECT_EQ(call_jsl(fn), 0);
      EXPECT_EQ(tier_sites(), k.sites);
      ASSERT_EQ(g_at_hand_over.size(), 1u);
      const CpuState& h = g_at_hand_over[0];
      EXPECT_EQ(g_ram[0x0A90], k.control & ~0x04) << "bit 2 is cleared before any hand-over";
      // A hand-over counts as the return of the whole routine here. At $E1E3 the step has not
      // advanced its addresses yet, so both words must still hold their entry values.
      if (k.control & 0x04) {
        EXPECT_EQ(h.a & 0xFF, 0x5D) << "A = [$0A8D] at $E1E3";
        EXPECT_EQ(ram_word(0x0A8E), 0x6000) << "nothing of the rest ran natively";
        EXPECT_EQ(ram_word(0x0A8B), 0x4000);
        continue;
      }
      // D $2100 lets the tile writers reach the port $2180 as direct address $80.
      EXPECT_EQ(h.d, 0x2100);
      EXPECT_EQ(h.db, 0x7E) << "the source bank";
      EXPECT_EQ(h.flag_m, 1);
      // These sums come after the tile writer. They show that the step went on natively once the
      // writer's hand-over had returned: + $20 for the tile, + $18 for the source.
      EXPECT_EQ(ram_word(0x0A8E), 0x6020);
      EXPECT_EQ(ram_word(0x0A8B), 0x4018);
      EXPECT_EQ(g_cpu.s, 0x01F0);
    }
}

// Bits 1 and 4: the bitplane-3 rewrite runs natively on the tile just
// written, in bank $7E or $7F by bit 0 of $0A8D.
TEST(Unit02_E000Routines, TheBitplane3RewriteRunsInTheBankOfTheWramBankBit) {
  for (uint8_t bank : {0x00, 0x01, 0x7E, 0x7F}) {
    SCOPED_TRACE((int)bank);
    enter(kM1X0, 0x7E);
    parameters(0x12, 0x4000, 0x6000, bank);
    // The expansion hands over without writing anything, so the rewrite works on whatever is
    // planted here. Both banks get the same byte, and only the bank picked may change.
    g_ram[0x6000] = 0x81;
    g_ram[0x16000] = 0x81;
    call_jsl(bank_02_E1C3_M1X0);
    // Only bit 0 counts: $00 and $7E pick bank $7E, $01 and $7F pick bank $7F.
    const uint32_t in = (bank & 1) ? 0x16000 : 0x6000, other = (bank & 1) ? 0x6000 : 0x16000;
    // Byte 17 is bitplane 3 of row 0. With only bitplane 0 set it becomes $81 | 0 | 0 = $81.
    EXPECT_EQ(g_ram[in + 17], 0x81);
    EXPECT_EQ(g_ram[other + 17], 0x00);
    EXPECT_EQ(g_cpu.db, 0x7E) << "the caller's DB again";
  }
}

TEST(Unit02_E000Routines, TheExpansionStepGivesTheRegistersBack) {
  for (RecompFn fn : {bank_02_E1C3_M0X0, bank_02_E1C3_M1X0}) {
    const bool m16 = fn == bank_02_E1C3_M0X0;
    SCOPED_TRACE(m16);
    // The carry is set at entry, and both sums of this case overflow or wrap, so its return
    // depends on the saved P.
    enter((uint8_t)((m16 ? kM0X0 : kM1X0) | 0x01), 0x7E, 0x1234);
    parameters(0x00, 0xFFF0, 0xFFF0);
    g_cpu.a = 0xABCD;
    g_cpu.x = 0x1111;
    g_cpu.y = 0x2222;
    EXPECT_EQ(call_jsl(fn), 0);
    // $FFF0 + $20 = $10010 and, for the source, $FFF0 + $18 = $10008; both are stored without the
    // carry.
    EXPECT_EQ(ram_word(0x0A8E), 0x0010) << "16-bit wrap";
    EXPECT_EQ(ram_word(0x0A8B), 0x0008);
    // The low byte $CD is given back in both variants. The high byte survives only with a 16-bit
    // accumulator; otherwise it is the $00 of $0008.
    EXPECT_EQ(g_cpu.a, m16 ? 0xABCD : 0x00CD) << "M1X0: B is the high byte of the new [$0A8B]";
    EXPECT_EQ(g_cpu.x, 0x1111);
    EXPECT_EQ(g_cpu.y, 0x2222);
    EXPECT_EQ(g_cpu.d, 0x1234);
    EXPECT_EQ(g_cpu.db, 0x7E);
    EXPECT_EQ(g_cpu.flag_c, 1) << "the carry of the sums is dropped by PLP";
    EXPECT_EQ(g_cpu.flag_m, m16 ? 0 : 1);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- $E056

TEST(Unit02_E000Routines, TheFourTileExpansionHandsOverAtTheMultiplierInAnIoBank) {
  // Banks $00-$3F and $80-$BF show the I/O registers at $4202; these four lie in the two ranges,
  // $BF being the last bank of the upper one.
  for (uint8_t db : {0x00, 0x02, 0x80, 0xBF}) {
    SCOPED_TRACE((int)db);
    enter(kM1X0, db);
    g_cpu.a = 0x0007;
    call_jsr(bank_02_E056_M1X0);
    EXPECT_EQ(tier_sites(), Sites{0x02E05D});
    ASSERT_EQ(g_at_hand_over.size(), 1u);
    // $01EE is $01F0 less the two return bytes. X and Y take two bytes each and P one, which makes
    // the five.
    EXPECT_EQ(g_at_hand_over[0].s, 0x01EE - 5) << "X, Y and P pushed";
  }
}

// With DB $7E the multiplier's registers are work RAM: the product word
// read is what $7E:4216 holds, the tile numbers go to $7E:4202.
TEST(Unit02_E000Routines, TheFourTileExpansionReadsTheRecordsTileNumbers) {
  enter(kM1X0, 0x7E);
  // 255 x 6 = $5FA, the offset of record 255 from $0C:EF85. It has to be planted because nothing
  // multiplies in bank $7E.
  set_ram_word(0x4216, 255 * 6);
  const uint8_t tiles[] = {0x11, 0x22, 0x33, 0x44};
  for (int i = 0; i < 4; i++) rom(0x0CF57F + i) = tiles[i];
  // The byte after the four tile numbers has a value of its own, so a fifth pass would show in the
  // list of numbers seen.
  rom(0x0CF583) = 0x55;
  parameters(0x00, 0x0000, 0x6000);
  std::vector<uint8_t> seen;
  // This replaces the hook set by enter() and so has to record the state itself. It also notes the
  // number last written to $4202, which at each hand-over is that of the tile being expanded.
  g_fake->on_tier_down = [&](CpuState* c) {
    g_at_hand_over.push_back(*c);
    seen.push_back(g_ram[0x4202]);
  };
  g_cpu.a = 0x00FF;
  g_cpu.x = 0x1234;
  g_cpu.y = 0x5678;
  EXPECT_EQ(call_jsr(bank_02_E056_M1X0), 0);
  EXPECT_EQ(tier_sites(), (Sites{0x02E351, 0x02E351, 0x02E351, 0x02E351})) << "four blank tiles";
  EXPECT_EQ(seen, std::vector<uint8_t>(tiles, tiles + 4));
  // $18 = 24, the source bytes of one tile, is the second factor.
  EXPECT_EQ(g_ram[0x4203], 0x18);
  EXPECT_EQ(ram_word(0x0A8E), 0x6080);
  // The planted product never changes, so all four passes compute the same source, $D785 + $5FA =
  // $DD7F, and the last step leaves it 24 further on.
  EXPECT_EQ(ram_word(0x0A8B), 0xD785 + 255 * 6 + 24);
  EXPECT_EQ(g_cpu.a, 0xD785 + 255 * 6);
  EXPECT_EQ(g_cpu.x, 0x1234);
  EXPECT_EQ(g_cpu.y, 0x5678);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// ---------------------------------------------------------------- tile writers

TEST(Unit02_E000Routines, TheBlankTileWritesItsZerosNativelyOutsideTheIoWindow) {
  struct Case {
    uint16_t d;
    long site;
  } cases[] = {{0x0A00, -1}, {0x1F7F, -1}, {0x1F80, 0x02E351}, {0x5F7F, 0x02E351}, {0x5F80, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.d);
    enter(kM1X0, 0x7E, k.d);
    // The store goes to D + $80: $1F80 and $5F7F reach $2000 and $5FFF, both ends of the I/O
    // window, and $1F7F and $5F80 lie one address outside it.
    const uint32_t at = (uint16_t)(k.d + 0x80);
    if (at < 0x2000) g_ram[at] = 0x99;
    // $A1 sets N, M and C. M has to stay set for the M1X0 function; N set and Z clear are the
    // opposite of what loading a zero would leave.
    rh_unpack_p(&g_cpu, 0xA1);
    EXPECT_EQ(call_jsr(bank_02_E34E_M1X0), 0);
    EXPECT_EQ(tier_at(), k.site);
    if (k.site < 0) {
      // Only addresses below $2000 are work RAM in bank $00, so the zero can be checked only
      // there.
      if (at < 0x2000) {
        EXPECT_EQ(g_ram[at], 0x00);
      }
      EXPECT_EQ(g_cpu.flag_n, 1) << "P as at entry";
      EXPECT_EQ(g_cpu.flag_c, 1);
      EXPECT_EQ(g_cpu.flag_z, 0);
    }
  }
}

TEST(Unit02_E000Routines, TheTranslatedExpansionHandsOverAtItsFirstPortWrite) {
  struct Case {
    uint8_t byte0;
    // The table entry of byte0: $E236 + $FF = $E335 and $E236 + $80 = $E2B6. Byte $FF shows that
    // the index is not taken as signed.
    uint32_t table;
  } cases[] = {{0x00, 0x02E236}, {0xFF, 0x02E335}, {0x80, 0x02E2B6}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.byte0);
    enter(kM1X0, 0x7E, 0x0000);
    rom(k.table) = 0xC6;
    g_ram[0x4100] = k.byte0;
    g_cpu.x = 0x3344;
    g_cpu.y = 0x4100;
    call_jsr(bank_02_E3E4_M1X0);
    EXPECT_EQ(tier_sites(), Sites{0x02E3F9});
    ASSERT_EQ(g_at_hand_over.size(), 1u);
    const CpuState& h = g_at_hand_over[0];
    EXPECT_EQ(h.d, 0x2100);
    // Y is moved on before the port write, so whoever resumes at $E3F9 must not count the byte
    // again.
    EXPECT_EQ(h.y, 0x4101);
    // The source byte serves as a 16-bit index with a zero high byte; nothing of the caller's
    // $3344 may remain in it.
    EXPECT_EQ(h.x, k.byte0);
    EXPECT_EQ(h.a, 0x00C6) << "the translation, high byte 0";
    EXPECT_EQ(h.s, 0x01EE - 4);
    // S is $01EA here, so the last word pushed, the counter, is at $01EB and the caller's X above
    // it at $01ED. The counter $0010 stands for the first 16 bytes, those of bitplanes 0 and 1.
    EXPECT_EQ(ram_word(0x01EB), 0x0010) << "the counter";
    EXPECT_EQ(ram_word(0x01ED), 0x3344) << "the caller's X";
  }
}

TEST(Unit02_E000Routines, ThePlainExpansionHandsOverBeforeAnIoSourceOrAtThePort) {
  struct Case {
    uint8_t db;
    uint16_t y;
    uint32_t site;
  } cases[] = {{0x00, 0x2000, 0x02E45C}, {0x00, 0x5FFF, 0x02E45C}, {0x00, 0x1FFF, 0x02E460},
               {0x00, 0x6000, 0x02E460}, {0x7E, 0x4000, 0x02E460}, {0x40, 0x2000, 0x02E460}};
  // The source is checked before it is read: $2000 and $5FFF stop at $E45C, $1FFF and $6000 do
  // not. Bank $40 has no I/O window, so $2000 there is read natively.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << (int)k.db << " " << k.y);
    enter(kM1X0, k.db);
    g_cpu.y = k.y;
    call_jsr(bank_02_E454_M1X0);
    EXPECT_EQ(tier_sites(), Sites{k.site});
    if (k.site == 0x02E460) {
      // At the port write the first byte has been fetched and Y moved on, while X still holds the
      // full count of 16.
      EXPECT_EQ(g_at_hand_over[0].y, (uint16_t)(k.y + 1));
      EXPECT_EQ(g_at_hand_over[0].x, 0x0010);
    }
    EXPECT_EQ(g_at_hand_over[0].d, 0x2100);
  }
}

// ---------------------------------------------------------------- $E475

TEST(Unit02_E000Routines, TheBitplane3RewriteIsTheUnionOfTheOtherPlanes) {
  struct Case {
    // $81 | $42 | $24 = $E7. The same result from an old bitplane 3 of $00 and of $FF shows that
    // the old content is replaced and not merged.
    uint8_t p0, p1, p2, old3, want;
  } cases[] = {{0x81, 0x42, 0x24, 0x00, 0xE7},
               {0x81, 0x42, 0x24, 0xFF, 0xE7},
               {0, 0, 0, 0xFF, 0x00},
               {0x00, 0x00, 0x01, 0x00, 0x01}};
  for (const Case& k : cases) {
    enter(kM1X0, 0x7E);
    for (int r = 0; r < 8; r++) {
      g_ram[0x5000 + 2 * r] = k.p0;
      g_ram[0x5001 + 2 * r] = k.p1;
      g_ram[0x5010 + 2 * r] = k.p2;
      g_ram[0x5011 + 2 * r] = k.old3;
    }
    g_cpu.x = 0x7777;
    g_cpu.y = 0x5000;
    EXPECT_EQ(call_jsr(bank_02_E475_M1X0), 0);
    EXPECT_TRUE(tier_sites().empty());
    for (int r = 0; r < 8; r++) EXPECT_EQ(g_ram[0x5011 + 2 * r], k.want) << r;
    // Two bytes for each of the 8 rows: Y ends 16 above its start, not at the end of the tile.
    EXPECT_EQ(g_cpu.y, 0x5010);
    EXPECT_EQ(g_cpu.x, 0x7777);
  }
  struct Io {
    uint16_t y;
    long site;
  } io[] = {{0x2000, 0x02E479}, {0x5FF0, 0x02E479}, {0x1FF0, 0x02E47C}, {0x1FEF, 0x02E483}, {0x6000, -1}};
  for (const Io& k : io) {
    SCOPED_TRACE(k.y);
    // The window exists only in the I/O banks, hence DB $00. $1FF0 + $10 and $1FEF + $11 both make
    // $2000, the second read and the store; $5FF0 lies inside the window itself.
    enter(kM1X0, 0x00);
    g_cpu.y = k.y;
    call_jsr(bank_02_E475_M1X0);
    EXPECT_EQ(tier_at(), k.site);
  }
}

// ---------------------------------------------------------------- $E523, $E536

TEST(Unit02_E000Routines, TheBlockOffsetOfColumnAndRow) {
  struct Case {
    // For ordinary values Y = 4 x column + $80 x row + $40: column 3 and row 5 give $0C + $280 +
    // $40 = $2CC. Row $0400 overflows 16 bits, and the carry of an inner sum comes back as the 2
    // in $0042.
    uint16_t column, row, y;
    uint8_t c;
  } cases[] = {
      {0, 0, 0x0040, 0}, {3, 5, 0x02CC, 0}, {0x0F, 0x0F, 0x07FC, 0}, {0, 0x0400, 0x0042, 0}, {0xFF, 0xFF, 0x83BC, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.column << " " << k.row);
    enter(kM0X0, 0x7E);
    g_cpu.a = 0x5151;
    g_cpu.x = k.column;
    g_cpu.y = k.row;
    EXPECT_EQ(call_jsr(bank_02_E523_M0X0), 0);
    EXPECT_TRUE(tier_sites().empty());
    EXPECT_EQ(g_cpu.y, k.y);
    EXPECT_EQ(g_cpu.flag_c, k.c);
    EXPECT_EQ(g_cpu.a, 0x5151);
    EXPECT_EQ(g_cpu.x, k.column);
  }
  // S = $FFFE at $E52D: the operand $01,S would wrap.
  for (uint16_t s : {(uint16_t)0x0003, (uint16_t)0x0004}) {
    enter(kM0X0, 0x7E);
    // After the two return bytes and four pushed bytes S is $FFFD or $FFFE. Only from $FFFE does
    // the word at $01,S run over the top of bank $00.
    call_jsr(bank_02_E523_M0X0, s);
    EXPECT_EQ(tier_at(), s == 0x0004 ? 0x02E52D : -1) << s;
  }
}

// The offset is the Y of the block routines, counted from the start of the tilemap at $7E:B800.
uint16_t entry_at(uint32_t off) { return ram_word(0xB800 + off); }

TEST(Unit02_E000Routines, TheBlockEntriesCarryCharacterPaletteAndFlipBits) {
  struct Case {
    uint16_t a;
    uint8_t group;
    // For the first case the character is $12D + 4 x 2 = $135, palette 3 adds $0C00 and the top
    // bit of the low byte of A adds $4000 to the first entry only. The next entries count on from
    // $136.
    uint16_t words[4];
    uint8_t group_after;
  } cases[] = {
      {0x0380, 0x02, {0x4D35, 0x0D36, 0x0D37, 0x0D38}, 0x0C},
      {0x0000, 0x41, {0x0131, 0x0132, 0x0133, 0x0134}, 0x08},  // 4 x $41 keeps its low 8 bits
      {0x3080, 0x00, {0x012E, 0xC12E, 0xC12F, 0xC130}, 0x04},  // B = $30, h = 1: V = $40, c = 1, H = 0
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a);
    enter(kM1X0, 0x7E);
    g_ram[0x0A94] = k.group;
    g_cpu.a = k.a;
    g_cpu.x = 0x0101;
    g_cpu.y = 0x02CC;
    EXPECT_EQ(call_jsr(bank_02_E536_M1X0), 0);
    EXPECT_TRUE(tier_sites().empty());
    // Two entries side by side and two one row lower; a row of 32 words is $40 bytes.
    const uint32_t at[] = {0x02CC, 0x02CE, 0x030C, 0x030E};
    for (int i = 0; i < 4; i++) EXPECT_EQ(entry_at(at[i]), k.words[i]) << i;
    // The group byte ends as 4 x group + 4 in 8 bits: $02 gives $0C, and $41 gives $104 + 4, kept
    // as $08.
    EXPECT_EQ(g_ram[0x0A94], k.group_after);
    EXPECT_EQ(g_cpu.y, 0x030E);
    EXPECT_EQ(g_cpu.a, k.a);
    EXPECT_EQ(g_cpu.x, 0x0101);
    EXPECT_EQ(g_cpu.flag_m, 0) << "returns with a 16-bit accumulator";
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

// ---------------------------------------------------------------- $E4EB

TEST(Unit02_E000Routines, TheBlockPlacementHandsOverAtTheMultiplierInAnIoBank) {
  for (uint8_t p : {kM1X0, kM1X1}) {
    enter(p, 0x00);
    g_ram[0x0A91] = 0x03;
    g_ram[0x0A92] = 0x05;
    g_ram[0x0A93] = 0x77;
    g_ram[0x0A96] = 0x09;
    call_jsl(p == kM1X0 ? bank_02_E4EB_M1X0 : bank_02_E4EB_M1X1);
    EXPECT_EQ(tier_sites(), Sites{0x02E508});
    ASSERT_EQ(g_at_hand_over.size(), 1u);
    const CpuState& h = g_at_hand_over[0];
    // By the time of the multiplier write the column is in X and the block's offset $02CC in Y, so
    // $E523 has already run natively.
    EXPECT_EQ(h.x, 0x0003);
    EXPECT_EQ(h.y, 0x02CC);
    EXPECT_EQ(h.a & 0xFF, 0x09);
    EXPECT_EQ(h.flag_m, 1);
    // The body uses 16-bit index registers even when the caller's are 8 bits wide; the caller's X
    // flag comes back only at the return.
    EXPECT_EQ(h.flag_x, 0);
    // $01ED is $01F0 less the three bytes of the JSL. X and Y take four bytes when 16 bits wide
    // and two when 8 bits wide; two more bytes are pushed in either case.
    EXPECT_EQ(h.s, 0x01ED - (p == kM1X0 ? 6 : 4));
  }
}

// DB $7E: the whole placement runs natively; the product word is what
// $7E:4216 holds.
TEST(Unit02_E000Routines, TheBlockPlacementRunsNativelyOutsideTheIoBanks) {
  for (uint8_t p : {kM1X0, kM1X1}) {
    enter(p, 0x7E);
    g_ram[0x0A91] = 0x03;
    g_ram[0x0A92] = 0x05;
    g_ram[0x0A94] = 0x02;
    g_ram[0x0A93] = 0x03;
    g_ram[0x0A96] = 0x09;
    // Deliberately not 9 x 6 = 54: the flip bits must come from $0C:EF89 plus the word read at
    // $4216, and that is where the $80 is planted.
    set_ram_word(0x4216, 0x0012);
    rom(0x0CEF89 + 0x12) = 0x80;
    g_cpu.a = 0x4455;
    g_cpu.x = 0x0012;
    g_cpu.y = 0x0034;
    EXPECT_EQ(call_jsl(p == kM1X0 ? bank_02_E4EB_M1X0 : bank_02_E4EB_M1X1), 0);
    EXPECT_TRUE(tier_sites().empty());
    // In bank $7E the two factors, record 9 and record length 6, are stored as plain bytes and can
    // be read back.
    EXPECT_EQ(g_ram[0x4202], 0x09);
    EXPECT_EQ(g_ram[0x4203], 0x06);
    EXPECT_EQ(entry_at(0x02CC), 0x4D35);
    EXPECT_EQ(entry_at(0x030E), 0x0D38);
    EXPECT_EQ(g_cpu.a, 0x0355) << "B = [$93], the low byte kept";
    EXPECT_EQ(g_cpu.x, 0x0012);
    EXPECT_EQ(g_cpu.y, 0x0034);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, p == kM1X1 ? 1 : 0);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
  // The record byte's address reaches the I/O window from X = $3077 on.
  for (uint16_t x : {(uint16_t)0x3076, (uint16_t)0x3077}) {
    enter(kM1X0, 0x7E);
    set_ram_word(0x4216, x);
    call_jsl(bank_02_E4EB_M1X0);
    // $0C:EF89 + $3077 = $0D:2000, the first address of the window; $3076 ends at $0D:1FFF and is
    // read natively.
    EXPECT_EQ(tier_at(), x == 0x3077 ? 0x02E517 : -1) << x;
  }
}

// ---------------------------------------------------------------- $E745

TEST(Unit02_E000Routines, TheSlotUpdateCollapsesOnAMatchAndElseTurns24Into42) {
  struct Case {
    uint8_t key, b4, b5, b6;
    // On a match the first slot takes the key and the other two become $FF. Otherwise each $24
    // turns into $42 and the rest stays. The low byte of A ends as the last slot's value.
    uint8_t w4, w5, w6, a;
  } cases[] = {
      {0x37, 0x01, 0x02, 0x37, 0x37, 0xFF, 0xFF, 0xFF},  // key in $B6 only
      {0x24, 0x11, 0x24, 0x24, 0x24, 0xFF, 0xFF, 0xFF},  // key $24 matches $B5
      {0x37, 0x24, 0x42, 0x24, 0x42, 0x42, 0x42, 0x42},  // two slots of $24
      {0x37, 0x01, 0x02, 0x03, 0x01, 0x02, 0x03, 0x03},  // no match, no $24
  };
  // The slots are direct-page bytes, so a D that is not page-aligned must move all three by one.
  for (uint16_t d : {(uint16_t)0x0A00, (uint16_t)0x0A01})
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << d << " " << (int)k.key << " " << (int)k.b4);
      enter(kM1X1, 0x7E, d);
      g_ram[0xE781] = k.key;
      g_ram[d + 0xB4] = k.b4;
      g_ram[d + 0xB5] = k.b5;
      g_ram[d + 0xB6] = k.b6;
      g_cpu.a = 0x5500;
      EXPECT_EQ(call_jsr(bank_02_E745_M1X1), 0);
      EXPECT_TRUE(tier_sites().empty());
      EXPECT_EQ(g_ram[d + 0xB4], k.w4);
      EXPECT_EQ(g_ram[d + 0xB5], k.w5);
      EXPECT_EQ(g_ram[d + 0xB6], k.w6);
      // The routine works with an 8-bit accumulator, so the high byte $55 has to survive.
      EXPECT_EQ(g_cpu.a, 0x5500 | k.a);
      EXPECT_EQ(g_cpu.flag_m, 1);
      EXPECT_EQ(g_cpu.flag_x, 1);
    }
}

// ---------------------------------------------------------------- block moves

struct Move {
  RecompFn fn;
  uint8_t p;
  uint32_t site;
  // The registers at the move: A is the byte count less one, X the source and Y the destination.
  // $0006 moves seven bytes and $0003 four.
  uint16_t a, x, y;
  uint8_t m, xf;
  uint16_t pushed;  // bytes below the return address
};

TEST(Unit02_E000Routines, TheBlockMoveSetUpsHandOverWithTheMovesRegisters) {
  const Move moves[] = {
      {bank_02_E021_M1X1, kM1X1, 0x02E02D, 0x0006, 0xE04F, 0x0A8A, 0, 0, 1},
      {bank_02_E0DB_M1X0, kM1X0, 0x02E0EE, 0x0006, 0xE180, 0x0A8A, 1, 0, 6},
      {bank_02_E48C_M1X1, kM1X1, 0x02E49C, 0x0003, 0x0A97, 0x0A91, 0, 0, 5},
      {bank_02_E260_M1X0, kM1X0, 0x02E260, 0xBBAA, 0x1122, 0x3344, 1, 0, 0},
  };
  for (const Move& k : moves) {
    SCOPED_TRACE(k.site);
    enter(k.p, 0x7E);
    g_cpu.a = 0xBBAA;
    // With X = 1 the index registers have no high byte, so only the M1X0 cases can enter with a
    // value above $FF.
    g_cpu.x = k.p == kM1X1 ? 0x0022 : 0x1122;
    g_cpu.y = k.p == kM1X1 ? 0x0044 : 0x3344;
    call_jsr(k.fn);
    EXPECT_EQ(tier_sites(), Sites{k.site});
    ASSERT_EQ(g_at_hand_over.size(), 1u);
    const CpuState& h = g_at_hand_over[0];
    EXPECT_EQ(h.a, k.a);
    EXPECT_EQ(h.x, k.x);
    EXPECT_EQ(h.y, k.y);
    EXPECT_EQ(h.flag_m, k.m);
    EXPECT_EQ(h.flag_x, k.xf);
    EXPECT_EQ(h.s, 0x01EE - k.pushed);
    // $E260 hands over at its entry and so keeps the entry registers and flags. The others have
    // just loaded a non-zero, positive value, which clears N and Z.
    if (k.site != 0x02E260) {
      EXPECT_EQ(h.flag_n, 0);
      EXPECT_EQ(h.flag_z, 0);
    }
  }
}

TEST(Unit02_E000Routines, TheRecordMoveSetUpPointsAtTheSixteenByteRecord) {
  struct Case {
    uint16_t word;
    // X = $F285 + 16 x the low byte of the word, cut to 16 bits. $D7 gives $FFF5, the last sum
    // that fits; $D8 gives $10005, hence $0005 with the carry set.
    uint16_t x;
    uint8_t c;
  } cases[] = {{0x7F05, 0xF2D5, 0}, {0x00FF, 0x0275, 1}, {0x00D7, 0xFFF5, 0}, {0x00D8, 0x0005, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.word);
    enter(kM1X1, 0x7E, 0x1234);
    set_ram_word(0x0AA0, k.word);
    call_jsr(bank_02_E095_M1X1);
    EXPECT_EQ(tier_sites(), Sites{0x02E0B7});
    ASSERT_EQ(g_at_hand_over.size(), 1u);
    const CpuState& h = g_at_hand_over[0];
    EXPECT_EQ(h.x, k.x);
    EXPECT_EQ(h.y, 0xC100);
    EXPECT_EQ(h.a, 0x000F);
    EXPECT_EQ(h.d, 0x0A00);
    EXPECT_EQ(h.flag_c, k.c);
    EXPECT_EQ(h.s, 0x01EE - 4) << "P, DB and D pushed";
    // D was pushed last, so its low byte is just above S.
    EXPECT_EQ(ram_word(0x01EA + 1), 0x1234) << "the caller's D";
  }
}

// ---------------------------------------------------------------- entries

// E = 1 or an entry S in $1FFB-$6004 hands the whole routine over at its
// entry; $1FFA and $6005 run past it.
TEST(Unit02_E000Routines, EveryFunctionHandsOverAtItsEntryInsideTheStackWindow) {
  struct Fn {
    RecompFn fn;
    uint32_t entry;
    uint8_t p;
  } fns[] = {
      {bank_02_E021_M1X1, 0x02E021, kM1X1}, {bank_02_E056_M1X0, 0x02E056, kM1X0}, {bank_02_E095_M1X1, 0x02E095, kM1X1},
      {bank_02_E0DB_M1X0, 0x02E0DB, kM1X0}, {bank_02_E1C3_M0X0, 0x02E1C3, kM0X0}, {bank_02_E1C3_M1X0, 0x02E1C3, kM1X0},
      {bank_02_E260_M1X0, 0x02E260, kM1X0}, {bank_02_E34E_M1X0, 0x02E34E, kM1X0}, {bank_02_E3E4_M1X0, 0x02E3E4, kM1X0},
      {bank_02_E454_M1X0, 0x02E454, kM1X0}, {bank_02_E475_M1X0, 0x02E475, kM1X0}, {bank_02_E48C_M1X1, 0x02E48C, kM1X1},
      {bank_02_E4EB_M1X0, 0x02E4EB, kM1X0}, {bank_02_E4EB_M1X1, 0x02E4EB, kM1X1}, {bank_02_E523_M0X0, 0x02E523, kM0X0},
      {bank_02_E536_M1X0, 0x02E536, kM1X0}, {bank_02_E745_M1X1, 0x02E745, kM1X1}};
  for (const Fn& f : fns) {
    auto setup = [&f] {
      g_cpu.pb = 0x02;
      g_cpu.db = 0x7E;
      g_cpu.d = 0x0A00;
      rh_unpack_p(&g_cpu, f.p);
    };
    // The last argument singles out $E260, whose ordinary hand-over is at its entry too and cannot
    // be told from the one of the guard by its PC.
    expect_entry_hand_overs(f.fn, f.entry & 0xFFFF, setup, f.entry == 0x02E260);
    reset_machine();
    setup();
    // $6007 less the two return bytes is $6005, the first S above the window. The JSL routines are
    // called the same way, as only the S at entry matters to the guard.
    call_jsr(f.fn, 0x6007);
    auto t = calls_of("tier_down");
    EXPECT_TRUE(t.empty() || t[0].target != f.entry || f.entry == 0x02E260) << std::hex << f.entry << " entry S $6005";
  }
}

// Deadlines due when a tile writer comes back yield at the instruction
// after its JSR.
TEST(Unit02_E000Routines, TheExpansionStepYieldsAfterEachCall) {
  struct Case {
    uint8_t control;
    // The address the yield must name. Each control value leads to another writer: blank,
    // translated, plain, and plain followed by the rewrite.
    uint32_t resume;
  } cases[] = {{0x00, 0x02E1F4}, {0x0A, 0x02E1FD}, {0x02, 0x02E202}, {0x12, 0x02E219}};
  for (const Case& k : cases) {
    SCOPED_TRACE((int)k.control);
    bool seen = false;
    // The deadline is moved later by one until the yield falls on the wanted PC, so the test does
    // not depend on how many boundaries come before it. The limit of 200 keeps a failing search
    // finite.
    for (long n = 1; n < 200 && !seen; n++) {
      enter(kM1X0, 0x7E);
      parameters(k.control);
      // Set after enter(), which resets the machine for each try.
      g_fake->deadline_at = n;
      const int32_t r = call_jsl(bank_02_E1C3_M1X0);
      // No yield means that the routine ended before the deadline; a later one cannot yield
      // either, so the search is over.
      if (yield_pc() < 0) break;  // the run went to its end
      seen = yield_pc() == (long)k.resume;
      if (seen) {
        EXPECT_EQ(r, RECOMP_YIELD) << "the step's own boundary";
        // A yield must unwind every native frame, or the next run would start on top of stale
        // ones.
        EXPECT_EQ(recomp_stack_depth(), 0);
      }
    }
    EXPECT_TRUE(seen);
  }
}

}  // namespace

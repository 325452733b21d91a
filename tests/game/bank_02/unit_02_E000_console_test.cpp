// The unit $02:E000-$E7FF on the console core, entered from a caller stub in
// bank $02 (JSR, JSL, or a dispatch entry): the tiles the expansion step
// writes through the WRAM port, the four tiles of a record, a block's
// tilemap entries and what the block moves leave, asserted on the machine
// the runs leave; and every scenario's native runs compared with interpreted
// ones at every boundary, with DB $00/$02 and $7E, D $2100 and an ordinary D,
// the entry S on both sides of the stack guard and the guards particular to
// each routine on both sides.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/bank_02/unit_02_scenarios.h"

namespace {

using namespace unit02;

// Bit 5 of P is M and bit 4 is X, so $00 enters with 16-bit registers throughout and $30 with
// 8-bit ones.
constexpr uint8_t kM0X0 = 0x00, kM1X1 = 0x30;

// Builds the scenario as a JSR one and then changes only the call kind, so the defaults of
// jsr_scenario hold for both. A JSL leaves three return bytes on the stack instead of two, which
// matters wherever a test counts S.
Scenario jsl_scenario(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup,
                      uint16_t d = 0) {
  Scenario k = jsr_scenario(name, target, p, db, std::move(setup), d);
  k.call = Entry::Jsl;
  return k;
}

// The expansion step's parameter block (low work RAM, seen through DB $00,
// $02 and $7E alike).
void parameters(uint8_t control, uint8_t source_bank, uint16_t source, uint8_t wram_bank, uint16_t tile) {
  g_ram[0x0A8A] = source_bank;
  set_word(0x0A8B, source);
  g_ram[0x0A8D] = wram_bank;
  set_word(0x0A8E, tile);
  // Bit 1 selects an expansion over a blank tile, bit 2 asks for the port address to be set first,
  // bit 3 picks the translated expansion and bit 4 the bitplane-3 rewrite. Bit 2 is cleared by the
  // step, so a second step goes on from the current port address.
  g_ram[0x0A90] = control;
}

// 24 source bytes from value `first` on at $7E:at (wrapping in the bank).
void source(uint16_t at, uint8_t first) {
  // The index is cut to 16 bits, so a start at $FFF0 puts 16 bytes at $FFF0-$FFFF and the other 8
  // at $0000-$0007 of the same bank. The values wrap at $FF in the same way.
  for (int i = 0; i < 24; i++) g_ram[(uint16_t)(at + i)] = (uint8_t)(first + i);
}

// The 32 bytes the plain expansion makes of the 24 at $7E:at.
std::vector<uint8_t> plain_tile(uint16_t at, uint8_t (*map)(uint8_t) = nullptr) {
  std::vector<uint8_t> t;
  for (int i = 0; i < 24; i++) {
    uint8_t b = g_ram[(uint16_t)(at + i)];
    if (map) b = map(b);
    t.push_back(b);
    // The first 16 bytes are bitplanes 0 and 1, interleaved, and are copied as they are. Each of
    // the last 8 is a row of bitplane 2 and gets a zero for bitplane 3 after it: 16 + 8 x 2 = 32
    // bytes.
    if (i >= 16) t.push_back(0);
  }
  return t;
}

// The table is read from the ROM at run time, so bytes planted with set_rom before the run count
// in the expected tile too.
uint8_t translated(uint8_t b) { return *machine_rom(0x02E236 + b); }

// The offset runs over both work RAM banks: $06000 is $7E:6000 and $16000 is $7F:6000.
std::vector<uint8_t> ram(uint32_t off, size_t n) { return std::vector<uint8_t>(g_ram + off, g_ram + off + n); }

// ---------------------------------------------------------------- values

TEST(Unit02_E000Console, TheExpansionStepWritesItsTileThroughThePort) {
  for (uint8_t p : {kM0X0, kM1X0}) {
    // Bit 2 sets the port address; the plain expansion of $01-$18.
    Scenario plain = jsl_scenario("E1C3 plain " + hex(p), 0x02E1C3, p, 0x02, [] {
      parameters(0x06, 0x7E, 0x4000, 0x00, 0x6000);
      source(0x4000, 0x01);
      // 64 bytes are filled though a tile has 32, so the byte at $6020 shows whether the step
      // wrote past its tile.
      fill(0x6000, 0x40, 0x33);
      set_regs(0x1234, 0x5678, 0x9ABC);
    });
    run_called(GAME_LISTING_IMAGE, plain);
    std::vector<uint8_t> want;
    for (int i = 1; i <= 16; i++) want.push_back((uint8_t)i);
    // Source bytes 17 to 24 are the bitplane-2 rows, and each is followed by an empty bitplane-3
    // byte.
    for (int i = 17; i <= 24; i++) want.insert(want.end(), {(uint8_t)i, 0});
    EXPECT_EQ(ram(0x6000, 32), want);
    EXPECT_NE(g_ram[0x6020], 0) << "32 bytes only";
    EXPECT_EQ(g_ram[0x0A90], 0x02) << "bit 2 cleared";
    EXPECT_EQ(word(0x0A8E), 0x6020);
    // A step consumes 24 source bytes and makes 32 tile bytes: $4000 + $18 = $4018 here, and $6000
    // + $20 = $6020 for the tile address.
    EXPECT_EQ(word(0x0A8B), 0x4018);
    EXPECT_EQ(g_cpu.x, 0x5678);
    EXPECT_EQ(g_cpu.y, 0x9ABC);
    // With an 8-bit accumulator only the low byte $34 is given back. The high byte is left over
    // from the 16-bit sum $4018, hence $4034; with a 16-bit accumulator all of $1234 returns.
    EXPECT_EQ(g_cpu.a, p == kM0X0 ? 0x1234 : 0x4034) << "M1X0: B = the high byte of the new [$0A8B]";
    // The mask ~$82 takes out N and Z, which the last pull sets from the value pulled. Every other
    // flag must equal the entry P.
    EXPECT_EQ(g_cpu.p & ~0x82, p) << "the caller's P (N and Z from the PLD)";
    EXPECT_EQ(g_cpu.s, 0x01F0);

    // Bit 1 clear: a blank tile whatever bits 3 and 4 say.
    Scenario blank = jsl_scenario("E1C3 blank " + hex(p), 0x02E1C3, p, 0x02, [] {
      // $1C sets bits 2, 3 and 4 but not bit 1. Clearing bit 2 leaves the $18 checked below.
      parameters(0x1C, 0x7E, 0x4000, 0x00, 0x6000);
      fill(0x6000, 0x40, 0x33);
    });
    run_called(GAME_LISTING_IMAGE, blank);
    EXPECT_EQ(ram(0x6000, 32), std::vector<uint8_t>(32, 0));
    EXPECT_NE(g_ram[0x6020], 0);
    EXPECT_EQ(g_ram[0x0A90], 0x18);
  }
}

// The translated expansion of a source at $FFF0, whose last 8 bytes come
// from $7E:0000-$0007, into bank $7F with bitplane 3 rewritten.
TEST(Unit02_E000Console, TheTranslatedExpansionWrapsItsSourceAndRewritesBitplane3) {
  Scenario k = jsl_scenario("E1C3 translated", 0x02E1C3, kM1X0, 0x02, [] {
    // $1E sets bits 1 to 4, so this one run takes the port address, the translation and the
    // rewrite together. Bit 0 of the bank byte $01 sends the tile to $7F.
    parameters(0x1E, 0x7E, 0xFFF0, 0x01, 0x6000);
    source(0xFFF0, 0x80);
    // Source byte 8 is $88 and source byte 0 is $80, so these two entries change output bytes 8
    // and 0. Both must be planted in the setup, before the run and before the expected tile is
    // computed from the same table.
    set_rom(0x02E236 + 0x88, {0x0F});
    set_rom(0x02E236 + 0x80, {0xF0});
  });
  run_called(GAME_LISTING_IMAGE, k);
  std::vector<uint8_t> src;
  for (int i = 0; i < 24; i++) src.push_back((uint8_t)(0x80 + i));
  std::vector<uint8_t> want;
  for (int i = 0; i < 24; i++) {
    want.push_back(translated(src[i]));
    if (i >= 16) want.push_back(0);
  }
  // In row r bitplanes 0 and 1 lie at 2r and 2r + 1, bitplane 2 at 16 + 2r and bitplane 3 at 17 +
  // 2r. For r = 0 byte 17 becomes the OR of bytes 0, 1 and 16. This has to follow the loop above,
  // which fills those bytes with the translated values.
  for (int r = 0; r < 8; r++) want[17 + 2 * r] = (uint8_t)(want[2 * r] | want[2 * r + 1] | want[16 + 2 * r]);
  EXPECT_EQ(ram(0x16000, 32), want);
  EXPECT_EQ(want[0], 0xF0) << "the table's entry of byte $80";
  // $FFF0 + $18 = $10008, kept to 16 bits.
  EXPECT_EQ(word(0x0A8B), 0x0008);
}

// Record 255 names tiles 0, 255, 1 and 2: four plain tiles one after the
// other from the sources $D785 + 24 n in bank $7E.
TEST(Unit02_E000Console, TheFourTileExpansionWritesTheRecordsTiles) {
  const uint8_t tiles[] = {0x00, 0xFF, 0x01, 0x02};
  Scenario k = jsr_scenario("E056 record 255", 0x02E056, kM1X0, 0x02, [&tiles] {
    // Records are six bytes long from $0C:EF85 on, so record 255 starts at $EF85 + $5FA = $F57F.
    // The two $77 bytes fill the rest of the record and must not turn up as tiles.
    set_rom(0x0CF57F, {tiles[0], tiles[1], tiles[2], tiles[3], 0x77, 0x77});
    // Bit 2 is set for the first tile only, since the step clears it. The other three tiles rely
    // on the port's address moving on by itself. The source address given here is replaced for
    // each tile.
    parameters(0x06, 0x7E, 0x0000, 0x00, 0x6000);
    // The first values are $01, $FE, $04 and $07, so the four tiles differ and a wrong order would
    // show. Tile 255 starts at $D785 + $17E8 = $EF6D.
    for (uint8_t t : tiles) source((uint16_t)(0xD785 + 24 * t), (uint8_t)(t * 3 + 1));
    set_regs(0x00FF, 0x1111, 0x2222);
  });
  run_called(GAME_LISTING_IMAGE, k);
  for (int i = 0; i < 4; i++) {
    const uint16_t at = (uint16_t)(0xD785 + 24 * tiles[i]);
    EXPECT_EQ(ram(0x6000 + 32 * i, 32), plain_tile(at)) << i;
  }
  EXPECT_EQ(word(0x0A8E), 0x6080);
  // Tile 2 is the last one: its source starts at $D7B5, which stays in A, and the step moves the
  // stored address on by 24 to $D7CD.
  EXPECT_EQ(word(0x0A8B), 0xD785 + 24 * 2 + 24);
  EXPECT_EQ(g_cpu.a, 0xD785 + 24 * 2);
  EXPECT_EQ(g_cpu.x, 0x1111);
  EXPECT_EQ(g_cpu.y, 0x2222);
  EXPECT_EQ(g_cpu.s, 0x01F0);
}

// Column 3, row 5, tile group 2, palette base 3, flip bits $80 (record 9).
TEST(Unit02_E000Console, TheBlockPlacementWritesTheBlocksFourEntries) {
  for (uint8_t p : {kM1X0, kM1X1}) {
    Scenario k = jsl_scenario(
        "E4EB " + hex(p), 0x02E4EB, p, 0x02,
        [] {
          g_ram[0x0A91] = 0x03;
          g_ram[0x0A92] = 0x05;
          g_ram[0x0A94] = 0x02;
          g_ram[0x0A93] = 0x03;
          g_ram[0x0A96] = 0x09;
          // The flip bits are byte 4 of a six-byte record: $0C:EF85 + 6 x 9 + 4.
          set_rom(0x0CEF89 + 6 * 9, {0x80});
          set_regs(0x4455, 0x0012, 0x0034);
        },
        0x0A00);
    run_called(GAME_LISTING_IMAGE, k);
    // The tilemap starts at $7E:B800 and the block at offset 4 x 3 + $80 x 5 + $40 = $2CC, so its
    // first entry is at $BACC. The value is character $12D + 4 x 2 = $135, palette 3 in bits 10-12
    // ($0C00) and, from the top flip bit, bit 14 ($4000).
    EXPECT_EQ(word(0xBACC), 0x4D35);
    EXPECT_EQ(word(0xBACE), 0x0D36);
    // One tilemap row is 32 words, or $40 bytes, so the lower half of the block lies $40 above the
    // upper half.
    EXPECT_EQ(word(0xBB0C), 0x0D37);
    EXPECT_EQ(word(0xBB0E), 0x0D38);
    // The group byte is changed in place: 4 x 2 = 8, then one more for each of the four entries. A
    // second placement therefore needs the byte written again.
    EXPECT_EQ(g_ram[0x0A94], 0x0C);
    // The low byte $55 is the caller's, and the high byte is the palette base $03.
    EXPECT_EQ(g_cpu.a, 0x0355);
    EXPECT_EQ(g_cpu.x, 0x0012);
    EXPECT_EQ(g_cpu.y, 0x0034);
    EXPECT_EQ(g_cpu.p, p);
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST(Unit02_E000Console, TheBlockMovesCarryTheirBytes) {
  // The old content $11 occurs nowhere in the expected seven bytes, so a byte the move left out
  // would show.
  Scenario e021 = jsr_scenario("E021", 0x02E021, kM1X1, 0x02, [] { fill(0x0A8A, 7, 0x11); });
  run_called(GAME_LISTING_IMAGE, e021);
  // Read in the layout of parameters(): source bank $7E, source $9000, bank byte $00, tile $3800,
  // control $06. The bytes come from the ROM image, not from the setup.
  EXPECT_EQ(ram(0x0A8A, 7), (std::vector<uint8_t>{0x7E, 0x00, 0x90, 0x00, 0x00, 0x38, 0x06}));
  EXPECT_EQ(g_cpu.p, kM1X1);

  Scenario e48c = jsr_scenario("E48C", 0x02E48C, kM1X1, 0x02, [] {
    for (int i = 0; i < 4; i++) g_ram[0x0A97 + i] = (uint8_t)(0xC1 + i);
    set_regs(0x00AA, 0x0012, 0x0034);
  });
  run_called(GAME_LISTING_IMAGE, e48c);
  EXPECT_EQ(ram(0x0A91, 4), (std::vector<uint8_t>{0xC1, 0xC2, 0xC3, 0xC4}));
  EXPECT_EQ(g_cpu.a & 0xFF, 0xAA);
  EXPECT_EQ(g_cpu.x, 0x0012);
  // A block move leaves its destination bank in DB, so $02 here means that the routine put the
  // caller's bank back.
  EXPECT_EQ(g_cpu.db, 0x02);

  Scenario e095 = jsr_scenario(
      "E095", 0x02E095, kM1X1, 0x02,
      [] {
        // Only the low byte picks the record: $F285 + 16 x $05 = $F2D5, where the sixteen bytes
        // are planted. The $7F in the high byte must have no effect.
        set_word(0x0AA0, 0x7F05);
        set_rom(0x02F2D5,
                {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF});
      },
      0x1234);
  run_called(GAME_LISTING_IMAGE, e095);
  for (int i = 0; i < 16; i++) EXPECT_EQ(g_ram[0xC100 + i], 0xA0 + i) << i;
  // The routine runs with a D of its own, so an entry D of $1234 shows that it is restored.
  EXPECT_EQ(g_cpu.d, 0x1234);
  EXPECT_EQ(g_cpu.db, 0x02);
}

// Deadlines due at the block moves and after the blank tile's first store
// yield with those PCs.
TEST(Unit02_E000Console, DeadlinesYieldAtTheBlockMovesAndBetweenTheStores) {
  struct Cut {
    uint32_t target;
    uint8_t p;
    // Where the run must stop. $E353 is one two-byte store after $E351; $E391 is $40 bytes after
    // it, the length of 32 such stores.
    uint32_t pc;
  } cuts[] = {{0x02E021, kM1X1, 0x02E02D}, {0x02E095, kM1X1, 0x02E0B7}, {0x02E0DB, kM1X0, 0x02E0EE},
              {0x02E48C, kM1X1, 0x02E49C}, {0x02E34E, kM1X0, 0x02E353}, {0x02E34E, kM1X0, 0x02E391}};
  for (const Cut& c : cuts) {
    Scenario k = jsr_scenario(
        "cut " + hex(c.pc), c.target, c.p, 0x02, [] { set_regs(0x0102, 0x0304, 0x0506); }, 0x0A00);
    CpuState at{};
    EXPECT_EQ(run_cut(GAME_LISTING_IMAGE, k, c.pc, &at), c.pc);
    if (c.pc == 0x02E0EE) {
      // A block move takes its count less one from the whole 16-bit accumulator even when M is 1.
      // Seven bytes need $0006, and the high byte $01 of the entry A would spoil the count.
      EXPECT_EQ(at.a, 0x0006);
    }
  }
}

// ---------------------------------------------------------------- differential

void expansion_steps(std::vector<Scenario>& t, uint8_t p) {
  struct Case {
    uint8_t control, wram_bank;
    uint16_t source;
    // The PC of the hand-over to the interpreter that the case expects. Control values with bit 2
    // set stop at $E1E3, before any tile writer is reached.
    long tier;
  } cases[] = {{0x00, 0x00, 0x4000, 0x02E351}, {0x18, 0x00, 0x4000, 0x02E351}, {0x02, 0x00, 0x4000, 0x02E460},
               {0x0A, 0x00, 0x4000, 0x02E3F9}, {0x12, 0x01, 0x4000, 0x02E460}, {0x1A, 0x00, 0xFFF0, 0x02E3F9},
               {0x06, 0x00, 0x4000, 0x02E1E3}, {0x16, 0x01, 0x4000, 0x02E1E3}, {0x04, 0x00, 0x4000, 0x02E1E3}};
  // The caller's D does not matter to the step: one ordinary, one $2100.
  for (auto [db, d] : {std::pair<uint8_t, uint16_t>{0x02, 0x0000}, {0x7E, 0x2100}})
    for (const Case& c : cases) {
      // The carry is set at entry because the step's 16-bit sums change it; it must come back with
      // the caller's P.
      Scenario k = jsl_scenario(
          "E1C3 " + hex(p) + " " + hex(c.control), 0x02E1C3, (uint8_t)(p | 0x01), db,
          [c] {
            parameters(c.control, 0x7E, c.source, c.wram_bank, 0x6000);
            source(c.source, 0x21);
            set_regs(0x1234, 0x5678, 0x9ABC);
          },
          d);
      k.tier = c.tier;
      t.push_back(k);
    }
}

void four_tiles(std::vector<Scenario>& t) {
  for (auto [db, d] : {std::pair<uint8_t, uint16_t>{0x00, 0x0A00}, {0x02, 0x2100}, {0x7E, 0x0A00}})
    for (uint8_t record : {0x00, 0xFF}) {
      Scenario k = jsr_scenario(
          "E056 " + hex(record), 0x02E056, kM1X0, db,
          [record] {
            set_rom(0x0CEF85 + 6 * record, {0x00, 0xFF, 0x01, 0x02});
            parameters(0x02, 0x7E, 0x0000, 0x00, 0x6000);
            // For DB $7E the address $4216 is plain work RAM and no multiplier answers, so the
            // product has to be planted. For DB $00 and $02 the multiplier itself supplies it.
            set_word(0x4216, (uint16_t)(6 * record));
            // Tiles 0 to 2 take 72 bytes from $D785 on, well inside this fill. Tile 255 lies apart
            // at $EF6D and needs the next one.
            fill(0xD785, 0x100, 0x41);
            fill(0xEF6D, 24, 0x42);
            set_regs(record, 0x1111, 0x2222);
          },
          d);
      // With DB $00 or $02 the write to the multiplier at $E05D is an I/O access and hands over
      // first. With DB $7E the routine runs on to the first port write of the plain expansion.
      k.tier = db == 0x7E ? 0x02E460 : 0x02E05D;
      k.cuts_per_pc = 1;  // the four passes of the loop
      t.push_back(k);
    }
}

void tile_writers(std::vector<Scenario>& t) {
  // The blank tile: by dispatch with D on both sides of $1F80 and $5F80,
  // and by JSR with the port's D.
  for (uint16_t d : {(uint16_t)0x1F7F, (uint16_t)0x1F80, (uint16_t)0x5F7F, (uint16_t)0x5F80, (uint16_t)0x0A00}) {
    Scenario k = jsr_scenario(
        "E34E d " + hex(d), 0x02E34E, kM1X0, 0x02, [] { set_regs(1, 2, 3); }, d);
    k.call = Entry::Dispatch;
    // The store goes to D + $80. $1F80 gives $2000 and $5F7F gives $5FFF, the two ends of the I/O
    // window; $1F7F gives $1FFF and $5F80 gives $6000, just outside it.
    k.tier = d == 0x1F80 || d == 0x5F7F ? 0x02E351 : -1;
    t.push_back(k);
  }
  for (uint16_t d : {(uint16_t)0x2100, (uint16_t)0x0A01}) {
    // N, Z and C are set on entry ($83), so that a flag not restored by the routine shows. D $2100
    // makes the store hit $2180, the WRAM data port.
    Scenario k = jsr_scenario(
        "E34E jsr d " + hex(d), 0x02E34E, (uint8_t)(kM1X0 | 0x83), 0x7E, [] {}, d);
    k.tier = d == 0x2100 ? 0x02E351 : -1;
    t.push_back(k);
  }
  // The expansions: sources in work RAM, in an I/O bank's window, and
  // wrapping at $FFFF.
  struct Src {
    uint8_t db;
    uint16_t y;
  } srcs[] = {{0x7E, 0x4000}, {0x7E, 0xFFF0}, {0x00, 0x2000}, {0x00, 0x1FF8}, {0x02, 0x0100}};
  for (uint32_t fn : {0x02E3E4u, 0x02E454u})
    for (const Src& s : srcs) {
      Scenario k = jsr_scenario(
          hex(fn) + " " + hex(s.y), fn, kM1X0, s.db,
          [s] {
            source(s.y, 0xF0);
            set_regs(0x00FF, 0x4444, s.y);
          },
          0x0A00);
      // Only a source that starts inside the window hands over at the read. From $1FF8 the ninth
      // byte would be at $2000, but the port write of the first byte hands over before that.
      const bool io_source = s.db == 0x00 && s.y == 0x2000;
      k.tier = fn == 0x02E454 ? (io_source ? 0x02E45C : 0x02E460) : (io_source ? 0x02E3F0 : 0x02E3F9);
      t.push_back(k);
    }
}

void bitplanes(std::vector<Scenario>& t) {
  struct Case {
    uint8_t db;
    uint16_t y;
    // The rewrite reads Y, then Y + $10, and stores at Y + $11. $2000 stops at the first read,
    // $1FF0 at the second ($1FF0 + $10 = $2000) and $1FEF only at the store.
    long tier;
  } cases[] = {{0x7E, 0x4000, -1},       {0x7F, 0x4000, -1},       {0x7E, 0xFFF8, -1}, {0x00, 0x2000, 0x02E479},
               {0x00, 0x1FF0, 0x02E47C}, {0x00, 0x1FEF, 0x02E483}, {0x00, 0x1000, -1}};
  for (const Case& c : cases) {
    Scenario k = jsr_scenario(
        "E475 " + hex(c.y), 0x02E475, kM1X0, c.db,
        [c] {
          fill(c.y < 0x2000 ? c.y : 0x4000, 32, 0x5A);
          // This is $7F:4000, the tile of the DB $7F case, with a value other than bank $7E's so
          // that a wrong bank would show.
          fill(0x14000, 32, 0x6B);
          fill(0xFFF8, 8, 0x17);
          fill(0x0000, 0x20, 0x18);
          set_regs(0x0101, 0x2222, c.y);
        },
        0x2100);
    k.tier = c.tier;
    t.push_back(k);
  }
}

void placements(std::vector<Scenario>& t) {
  struct Case {
    uint8_t column, row, group, palette, record;
    uint16_t product;  // what $7E:4216 holds for DB $7E
  } cases[] = {{3, 5, 2, 3, 9, 54},
               {0, 0, 0x41, 0x30, 0, 0},
               {0x0F, 0x0F, 0xFF, 0xFF, 0xFF, 0x3076},
               {0x1F, 0x0E, 7, 0x1C, 1, 0x3077}};
  for (uint8_t p : {kM1X0, kM1X1})
    for (auto [db, d] : {std::pair<uint8_t, uint16_t>{0x00, 0x0A01}, {0x7E, 0x0A00}, {0x7E, 0x0A01}})
      for (const Case& c : cases) {
        Scenario k = jsl_scenario(
            "E4EB " + hex(p) + " " + hex(c.column) + " " + hex(c.record), 0x02E4EB, p, db,
            [c, d] {
              g_ram[0x0A91] = c.column;
              g_ram[0x0A92] = c.row;
              g_ram[0x0A93] = 0x66;
              g_ram[0x0A94] = c.group;
              // The palette and the record are read through D, the other bytes at fixed addresses.
              // With D $0A01 the palette goes to $0A94, over the group byte just written, and
              // $0A93 keeps $66. The order of these writes therefore decides what the routine
              // sees.
              g_ram[(uint16_t)(d + 0x93)] = c.palette;
              g_ram[(uint16_t)(d + 0x96)] = c.record;
              set_word(0x4216, c.product);
              set_rom(0x0CEF89 + 6 * c.record, {0xB4});
              set_regs(0x4455, 0x0012, 0x0034);
            },
            d);
        // $0C:EF89 + $3076 = $0D:1FFF, the last address below the I/O window, and $3077 gives
        // $0D:2000, which hands over at the read. In the I/O banks the multiplier write at $E508
        // comes first, whatever the product.
        k.tier = db != 0x7E ? 0x02E508 : c.product == 0x3077 ? 0x02E517 : -1;
        k.cuts_per_pc = 1;  // the four passes of the entry loop
        t.push_back(k);
      }
}

void offsets_and_entries(std::vector<Scenario>& t) {
  struct Off {
    uint16_t column, row;
  } offs[] = {{0, 0}, {3, 5}, {0x0F, 0x0F}, {0, 0x0400}, {0xFF, 0xFF}};
  for (const Off& o : offs)
    for (uint8_t flags : {(uint8_t)0x00, (uint8_t)0x09}) {
      // The flags $09 are decimal mode and carry. Both would change an addition, so they test that
      // native and interpreted code treat them alike.
      Scenario k = jsr_scenario("E523 " + hex(o.column) + " " + hex(o.row), 0x02E523, (uint8_t)(kM0X0 | flags), 0x7E,
                                [o] { set_regs(0x5151, o.column, o.row); });
      k.tier = -1;
      t.push_back(k);
    }
  for (uint16_t s : {(uint16_t)0x0003, (uint16_t)0x0004}) {
    Scenario k = jsr_scenario("E523 s " + hex(s), 0x02E523, kM0X0, 0x7E, [] { set_regs(0x5151, 3, 5); });
    k.s = s;
    // The JSR takes 2 bytes and the routine pushes 4 more. From $0004 that leaves S = $FFFE, and
    // the word at $01,S would lie at $FFFF and $0000. From $0003 S is $FFFD and the word still
    // fits at $FFFE-$FFFF.
    k.tier = s == 0x0004 ? 0x02E52D : -1;
    t.push_back(k);
  }
  struct Ent {
    uint16_t a;
    uint8_t group;
    uint16_t y;
  } ents[] = {{0x0380, 0x02, 0x02CC},
              {0x0000, 0x41, 0x0040},
              {0x3080, 0x00, 0x07FC},
              {0xFFFF, 0xFF, 0x47FE},
              {0x1E55, 0x3F, 0x83BC}};
  for (uint8_t db : {0x02, 0x7E})
    for (const Ent& e : ents)
      for (uint8_t flags : {(uint8_t)0x00, (uint8_t)0x08}) {
        // Flag $08 is decimal mode, as the entries are built by additions.
        Scenario k = jsr_scenario("E536 " + hex(e.a) + " " + hex(flags), 0x02E536, (uint8_t)(kM1X0 | flags), db, [e] {
          g_ram[0x0A94] = e.group;
          set_regs(e.a, 0x0101, e.y);
        });
        k.tier = -1;
        k.cuts_per_pc = 1;
        t.push_back(k);
      }
}

void slot_updates(std::vector<Scenario>& t) {
  struct Case {
    uint8_t key, b4, b5, b6;
  } cases[] = {{0x37, 0x01, 0x02, 0x37},
               {0x24, 0x11, 0x24, 0x24},
               {0x37, 0x24, 0x42, 0x24},
               {0x37, 0x01, 0x02, 0x03},
               {0x37, 0x37, 0x24, 0x24}};
  for (uint8_t db : {0x02, 0x7E})
    for (uint16_t d : {(uint16_t)0x0A00, (uint16_t)0x0A01, (uint16_t)0x1F4C})
      for (const Case& c : cases) {
        Scenario k = jsr_scenario(
            "E745 " + hex(c.key) + " " + hex(c.b4) + " d " + hex(d), 0x02E745, kM1X1, db,
            [c, d] {
              // The key is in bank $7E for either DB, while the three slots follow D.
              g_ram[0xE781] = c.key;
              g_ram[(uint16_t)(d + 0xB4)] = c.b4;
              g_ram[(uint16_t)(d + 0xB5)] = c.b5;
              g_ram[(uint16_t)(d + 0xB6)] = c.b6;
              set_regs(0x5500, 0x0011, 0x0022);
            },
            d);
        // D $1F4C: $B4 is $2000, an I/O address.
        k.tier = d == 0x1F4C ? 0x02E74B : -1;
        t.push_back(k);
      }
}

void block_moves(std::vector<Scenario>& t) {
  struct Fn {
    uint32_t entry;
    uint8_t p;
    long tier;
  } fns[] = {{0x02E021, kM1X1, 0x02E02D},
             {0x02E0DB, kM1X0, 0x02E0EE},
             {0x02E48C, kM1X1, 0x02E49C},
             {0x02E095, kM1X1, 0x02E0B7},
             {0x02E095, (uint8_t)(kM1X1 | 0x08), 0x02E0B7},
             {0x02E260, kM1X0, 0x02E260}};
  for (const Fn& f : fns)
    for (uint8_t db : {0x02, 0x7E})
      for (uint16_t word_aa0 : {(uint16_t)0x7F05, (uint16_t)0x00FF}) {
        Scenario k = jsr_scenario(
            hex(f.entry) + " " + hex(f.p) + " " + hex(word_aa0), f.entry, f.p, db,
            [word_aa0] {
              // $7F05 gives a source without a carry, $F2D5; $00FF gives $F285 + $FF0 = $10275,
              // which wraps to $0275.
              set_word(0x0AA0, word_aa0);
              fill(0x0A97, 4, 0x19);
              set_regs(0xBBAA, 0x0022, 0x0044);
            },
            0x2100);
        k.tier = f.tier;
        t.push_back(k);
      }
}

// The entry S on both sides of the stack guard (JSR: entry S $1FFA and
// $1FFB; JSL: the same after three bytes).
void stack_guards(std::vector<Scenario>& t) {
  struct Fn {
    uint32_t entry;
    uint8_t p;
    bool jsl;
    // Where a run that gets past the guard hands over with this setup, or -1 if it stays native to
    // its end.
    long ends;
  } fns[] = {{0x02E021, kM1X1, false, 0x02E02D}, {0x02E056, kM1X0, false, 0x02E05D}, {0x02E095, kM1X1, false, 0x02E0B7},
             {0x02E0DB, kM1X0, false, 0x02E0EE}, {0x02E1C3, kM0X0, true, 0x02E351},  {0x02E1C3, kM1X0, true, 0x02E351},
             {0x02E260, kM1X0, false, 0x02E260}, {0x02E34E, kM1X0, false, -1},       {0x02E3E4, kM1X0, false, 0x02E3F9},
             {0x02E454, kM1X0, false, 0x02E460}, {0x02E475, kM1X0, false, -1},       {0x02E48C, kM1X1, false, 0x02E49C},
             {0x02E4EB, kM1X0, true, 0x02E508},  {0x02E4EB, kM1X1, true, 0x02E508},  {0x02E523, kM0X0, false, -1},
             {0x02E536, kM1X0, false, -1},       {0x02E745, kM1X1, false, -1}};
  for (const Fn& f : fns)
    for (uint16_t entry_s : {(uint16_t)0x1FFA, (uint16_t)0x1FFB}) {
      auto setup = [] {
        parameters(0x00, 0x7E, 0x4000, 0x00, 0x6000);
        set_regs(0x0011, 0x0022, 0x1000);
      };
      Scenario k =
          f.jsl ? jsl_scenario(hex(f.entry) + " " + hex(f.p) + " s " + hex(entry_s), f.entry, f.p, 0x02, setup, 0x0A00)
                : jsr_scenario(hex(f.entry) + " " + hex(f.p) + " s " + hex(entry_s), f.entry, f.p, 0x02, setup, 0x0A00);
      // S is set before the call, so the return bytes are added: $1FFA needs $1FFC for a JSR and
      // $1FFD for a JSL.
      k.s = (uint16_t)(entry_s + (f.jsl ? 3 : 2));
      // $1FFB is the first S inside the guard, and there the routine hands over at its own entry
      // before doing any work.
      k.tier = entry_s == 0x1FFB ? (long)f.entry : f.ends;
      k.cuts_per_pc = 1;
      t.push_back(k);
    }
}

TEST(Unit02_E000Console, TheExpansionStepWithA16AgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  expansion_steps(t, kM0X0);
  check_all(GAME_LISTING_IMAGE, t, 250);
}

TEST(Unit02_E000Console, TheExpansionStepWithA8AgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  expansion_steps(t, kM1X0);
  check_all(GAME_LISTING_IMAGE, t, 250);
}

TEST(Unit02_E000Console, TheFourTileExpansionAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  four_tiles(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit02_E000Console, TheTileWritersAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  tile_writers(t);
  bitplanes(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit02_E000Console, TheBlockPlacementAgreesAtEveryBoundary) {
  std::vector<Scenario> t;
  placements(t);
  check_all(GAME_LISTING_IMAGE, t, 500);
}

TEST(Unit02_E000Console, TheBlockOffsetAndEntriesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  offsets_and_entries(t);
  check_all(GAME_LISTING_IMAGE, t, 500);
}

TEST(Unit02_E000Console, TheSlotUpdateAndTheBlockMovesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  slot_updates(t);
  block_moves(t);
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit02_E000Console, TheStackGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

}  // namespace

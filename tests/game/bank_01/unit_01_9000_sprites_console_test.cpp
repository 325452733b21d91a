// The tilemap block build and upload, the sprite frame scripts, the script
// walker, the bank-$07 byte lookup and the $0500 record of $01:9000-$97FF on
// the console core, entered from a JSR caller in bank $01. The scripts and
// tables of the game image are written by the tests; the slot routines of
// $01:9800 are that listing's code. Values are asserted on the machine both
// native runs leave; the differential tables compare native and interpreted
// runs at every boundary with DB $01 and $7E.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/dispatch.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_9000_world.h"

namespace {

using namespace u9000;

// The hand-over of a run whose first interpreted routine is the slot
// routine at entry (state v) while its window has no native variant.
long slot_tier(uint32_t entry, int v) {
  // A missing row and an empty variant both mean that the routine is interpreted, so both yield
  // its entry address; -1 stands for no hand-over. Going through the table keeps the expectation
  // right when a native variant appears.
  const DispatchEntry* r = dispatch_row(entry);
  return r && r->variants[v] ? -1 : (long)entry;
}

void rom_bytes(uint32_t a24, const std::vector<uint8_t>& bytes) {
  // set_rom is given a braced list, which a vector cannot be passed as, so the bytes go in one by
  // one.
  for (size_t i = 0; i < bytes.size(); i++) set_rom(a24 + (uint32_t)i, {bytes[i]});
}

// ----------------------------------------------------------------

constexpr uint8_t kTiles[4] = {0x10, 0x11, 0xFF, 0x13};

void block_inputs(uint8_t flags) {
  for (int i = 0; i < 4; i++) g_ram[0x19C5 + i] = kTiles[i];
  g_ram[0x19C9] = flags;
  g_ram[0x1A52] = 0x20;
  // The low three bits hold the palette, and the upper five are set as a trap: if they were not
  // masked off they would spill into the entry. Tile $11 gives $33, so palette 3.
  for (uint32_t n = 0; n < 0x100; n++) g_ram[0x1F274 + n] = (uint8_t)(0xF8 | (n * 3));
  g_ram[0x1F373] = 0x05;  // tile $FF: $7F:F373-$F374
  g_ram[0x1F374] = 0xFF;
  // Filler in the four entries, so that one the routine leaves out does not pass as a zero.
  for (uint32_t i = 0; i < 8; i++) g_ram[0x1961 + i] = 0x99;
}

uint16_t block_entry(int i, uint8_t flags) {
  const uint8_t tile = kTiles[i];
  // Repeats the table's rule from block_inputs, with the separate byte for tile $FF. The two
  // functions have to change together.
  const uint8_t palette = tile == 0xFF ? 5 : (uint8_t)((tile * 3) & 7);
  // With bit 7 of flags set, bits 4-6 go unshifted into bits 0-2 of the high byte for all four
  // tiles; otherwise the tile's own palette goes into bits 2-4. Flags $05 and tile $11 give
  // palette 3, so $2C and the entry $2C11. Flags $F5 give $27 before the flip.
  uint8_t high = flags & 0x80 ? (uint8_t)(((flags & 0x70) >> 4) | 0x20) : (uint8_t)(palette << 2 | 0x20);
  // Bit i of flags belongs to tile i and sets $40, the horizontal flip of a tilemap entry. With
  // flags $05, tiles 0 and 2 are flipped.
  if (flags >> i & 1) high |= 0x40;
  return (uint16_t)(high << 8 | tile);
}

Scenario block(uint8_t flags, uint8_t p, uint8_t db) {
  // V and C are set on top of the given widths, so that the check of P can see whether they are
  // kept.
  return one("96D3 " + hex(flags) + " " + hex(p) + " db " + hex(db), 0x0196D3, (uint8_t)(p | 0x41), db,
             [flags] { block_inputs(flags); });
}

TEST(Unit01_9000SpritesConsole, TheBlockEntriesWithTheirPalettesAndFlips) {
  // The flags cover flips alone ($0F and $05), the common palette without flips ($80), and both
  // together ($F5). Each is run with A in 16 and in 8 bits.
  for (uint8_t flags : {0x0F, 0x05, 0x80, 0xF5})
    for (uint8_t p : {kM0X0, kM1X0}) {
      SCOPED_TRACE(testing::Message() << std::hex << (int)flags << " " << (int)p);
      both(block(flags, p, 0x7E), [flags, p] {
        for (int i = 0; i < 4; i++) EXPECT_EQ(word(0x1961 + 2 * (uint32_t)i), block_entry(i, flags)) << i;
        EXPECT_EQ(g_ram[0x192B], 0x08);
        EXPECT_EQ(g_cpu.x, 0x0008);
        EXPECT_EQ(g_cpu.y, 0x0004);
        EXPECT_EQ(g_cpu.d, 0x0000);
        EXPECT_EQ(g_cpu.db, 0x7E);
        // P as at entry but N and Z, which follow the pulled DB.
        EXPECT_EQ(g_cpu.p & 0x7D, (p | 0x41) & 0x7D);
        // The DB pulled last is $7E, neither negative nor zero.
        EXPECT_EQ(g_cpu.flag_n, 0);
        EXPECT_EQ(g_cpu.flag_z, 0);
      });
    }
}

struct Upload {
  uint16_t address;
  uint8_t db;
};

Scenario upload(const Upload& u) {
  return one("973A " + hex(u.address) + " db " + hex(u.db), 0x01973A, kM1X0 | 0x03, u.db, [u] {
    set_word(0x195F, u.address);
    // Gives $1100, $2201, $3302 and $4403, which differ in both bytes, so swapped entries or
    // swapped bytes would show.
    for (uint32_t i = 0; i < 4; i++) set_word(0x1961 + 2 * i, (uint16_t)(0x1100 * (i + 1) + i));
  });
}

TEST(Unit01_9000SpritesConsole, TheUploadWritesTwoRowsAndEmptiesTheRecord) {
  // DB $01: the interpreter does the register writes from $9746 on.
  both(upload({0x1234, 0x01}), [] {
    const Ppu* ppu = g_snes->ppu;
    EXPECT_EQ(ppu->vram[0x1234], 0x1100);
    EXPECT_EQ(ppu->vram[0x1235], 0x2201);
    // The second row lies $20 words further, one line of a 32-tile map: $1234 + $20 = $1254.
    EXPECT_EQ(ppu->vram[0x1254], 0x3302);
    EXPECT_EQ(ppu->vram[0x1255], 0x4403);
    // $FFFF in the address word marks the record as empty, so the same block is not sent again.
    EXPECT_EQ(word(0x195F), 0xFFFF);
    EXPECT_EQ(g_cpu.x, 0x1234);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x03);
  });
  // DB $7E: the stores are work RAM; the second row's address wraps.
  both(upload({0xFFF0, 0x7E}), [] {
    EXPECT_EQ(g_ram[0x2115], 0x80);
    // $FFF0 + $20 wraps in 16 bits to $0010. The register area keeps the last store, so this is
    // the second row's address and $4403 below is the last entry.
    EXPECT_EQ(word(0x2116), 0x0010);
    EXPECT_EQ(word(0x2118), 0x4403);
    EXPECT_EQ(word(0x195F), 0xFFFF);
    EXPECT_EQ(g_cpu.d, 0x0000);
  });
  // Nothing pending: no register, the record untouched.
  for (uint8_t db : {0x01, 0x7E})
    both(upload({0xFFFF, db}), [] {
      EXPECT_EQ(g_ram[0x2115], 0x00);
      EXPECT_EQ(word(0x1961), 0x1100);
      EXPECT_EQ(g_cpu.x, 0xFFFF);
      EXPECT_EQ(g_cpu.p, kM1X0 | 0x03);
    });
}

// ----------------------------------------------------------------

constexpr uint16_t kCursor = 0x0100;  // the frame at $00:F6F2

// A frame is a run of five-byte records (sprite number, tile, attributes, X offset, Y offset),
// pairs of $80 and a sprite number to hide, and $FF as the end. The bytes are placed where the
// cursor word makes the routine read them.
Scenario frame(const std::string& what, const std::vector<uint8_t>& bytes, uint8_t db, uint8_t base_x = 0x78) {
  return one("9647 " + what + " db " + hex(db), 0x019647, kM1X0 | 0x40, db, [bytes, base_x] {
    set_word(0x194D, kCursor);
    rom_bytes(0x00F5F2 + kCursor, bytes);
    g_ram[0x199D] = base_x;
    // Together with $199D this is the base position to which the records' offsets are added.
    g_ram[0x199E] = 0x60;
    g_ram[0x1A54] = 0x30;
    for (uint32_t i = 0; i < 0x60; i++) g_ram[0x0C00 + i] = 0x77;
    // The high table starts with bits set, so clearing one sprite's bit is visible and its
    // neighbours can be checked. The range from $0E24 serves sprite $90, whose own four bytes at
    // $0E40 also lie in it.
    g_ram[0x0E00] = 0x0F;
    g_ram[0x0E01] = 0x0F;
    for (uint32_t i = 0x0E24; i < 0x0E48; i++) g_ram[i] = 0xFF;
  });
}

TEST(Unit01_9000SpritesConsole, AFramePlacesAndHidesSprites) {
  both(frame("5 7", {0x05, 0x20, 0x01, 0xF8, 0x10, 0x80, 0x07, 0xFF}, 0x7E), [] {
    // X is $78 + $F8 = $170, cut to $70: the offset acts as -8. Y is $60 + $10.
    EXPECT_EQ(g_ram[0x0C14], 0x70);
    EXPECT_EQ(g_ram[0x0C15], 0x70);
    EXPECT_EQ(g_ram[0x0C16], 0x20);
    // The record's $01 is joined with $30 from $1A54 and $0C.
    EXPECT_EQ(g_ram[0x0C17], 0x3D);
    // Hiding clears the sprite's four bytes; what takes it off the screen is bit 8 of X, set in
    // the high table.
    for (uint32_t i = 0x0C1C; i < 0x0C20; i++) EXPECT_EQ(g_ram[i], 0x00);
    EXPECT_EQ(g_ram[0x0E01], 0x4B);  // slot 5's bit 8 cleared, slot 7's set
    // Five bytes of record, two of the hide pair and the end byte make eight, so the cursor is
    // left behind the $FF.
    EXPECT_EQ(word(0x194D), kCursor + 8);
    EXPECT_EQ(g_cpu.x, kCursor + 8);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x40);
  });
  both(frame("end", {0xFF}, 0x7E), [] {
    EXPECT_EQ(word(0x194D), kCursor + 1);
    for (uint32_t i = 0; i < 0x60; i++) ASSERT_EQ(g_ram[0x0C00 + i], 0x77);
  });
  // X wraps at 8 bits; a sprite number of 128 or more is used as computed.
  both(frame("wrap", {0x00, 0x01, 0x00, 0x90, 0x00, 0x90, 0x02, 0x00, 0x00, 0x00, 0xFF}, 0x7E, 0x80), [] {
    EXPECT_EQ(g_ram[0x0C00], 0x10);  // $90 + $80 wraps, bit 8 stays clear
    EXPECT_EQ(g_ram[0x0E00], 0x0E);
    EXPECT_EQ(g_ram[0x0E40], 0x80);  // sprite $90: $0C00 + $240
    EXPECT_EQ(g_ram[0x0E41], 0x60);
    EXPECT_EQ(g_ram[0x0E42], 0x02);
    EXPECT_EQ(g_ram[0x0E43], 0x3C);
    EXPECT_EQ(g_ram[0x0E24], 0xFE);  // and its high-table byte $0E00 + $24
  });
}

TEST(Unit01_9000SpritesConsole, TheFrameReadsAtTheEdgeOfTheLowWorkRamMirror) {
  // $00:F5F2 + $2A0D is $01:1FFF, work RAM: the frame runs natively.
  Scenario k = one("9647 2A0D", 0x019647, kM1X0, 0x7E, [] {
    set_word(0x194D, 0x2A0D);
    g_ram[0x1FFF] = 0xFF;
  });
  // The read at $01:1FFF is the last one below the registers, so no hand-over is expected.
  k.tier = -1;
  both(k, [] { EXPECT_EQ(word(0x194D), 0x2A0E); });
}

TEST(Unit01_9000SpritesConsole, TheScriptStartReadsTheTablesAtTheDoubledNumber) {
  Scenario k = one("9512 81", 0x019512, kM1X0 | 0x01, 0x7E, [] {
    // The number is doubled in eight bits: $81 becomes $102 and leaves 2. The bytes are therefore
    // planted at the second word of the tables at $F3EC and $F5E2.
    g_ram[0x0E8B] = 0x81;
    rom_bytes(0x00F3EE, {0x34, 0x12});
    rom_bytes(0x00F5E4, {0x78, 0x56});
    // Non-zero, so that the clearing of $194B and $1951 can be seen.
    g_ram[0x194B] = 0xEE;
    g_ram[0x1951] = 0xEE;
  });
  both(k, [] {
    EXPECT_EQ(word(0x194F), 0x1234);
    EXPECT_EQ(word(0x194D), 0x5678);
    EXPECT_EQ(g_ram[0x194B], 0x00);
    EXPECT_EQ(g_ram[0x1951], 0x00);
    EXPECT_EQ(g_cpu.x, 0x0002);
    EXPECT_EQ(g_cpu.flag_m, 1);
    EXPECT_EQ(g_cpu.flag_x, 0);
  });
}

// ----------------------------------------------------------------

constexpr uint16_t kD = 0x0100, kOffset = 0x0010;  // the script at $00:F552

Scenario script(const std::string& what, const std::vector<uint8_t>& bytes, uint8_t db) {
  Scenario k = one("97FA " + what + " db " + hex(db), 0x0197FA, kM1X0 | 0x02, db, [bytes] {
    set_word(kD + 0x22, kOffset);
    // Filler for the word where the slot number is kept. A script that ends at once must leave it
    // alone.
    set_word(kD + 0x1E, 0xEEEE);
    rom_bytes(0x00F542 + kOffset, bytes);
    g_ram[0x199D] = 0x78;
    g_ram[0x199E] = 0x60;
    g_ram[0x194A] = 0x0C;
    g_ram[0x1A54] = 0x30;
    g_ram[0x0E01] = 0x0F;
  });
  // D is not among the arguments of one, so it is set afterwards. The walker reads its script
  // offset from D + $22.
  k.d = kD;
  return k;
}

TEST(Unit01_9000SpritesConsole, TheWalkerHandsRecordsAndEscapesToTheSlotRoutines) {
  both(script("end", {0xFF}, 0x7E), [] {
    // The end byte is consumed as well, so a later call goes on behind it.
    EXPECT_EQ(word(kD + 0x22), kOffset + 1);
    EXPECT_EQ(word(kD + 0x1E), 0xEEEE);
    EXPECT_EQ(g_cpu.a & 0xFF, 0xFF);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x02);
  });
  both(script("escape", {0x80, 0xFF, 0xFF}, 0x7E), [] {
    EXPECT_EQ(g_ram[kD + 0x1E], 0xFF);
    // Slot $FF is the last: $0C00 + 4 * $FF = $0FFC. Its bit 8 is bit 6 of $0E00 + $3F, which is
    // checked next.
    for (uint32_t i = 0x0FFC; i < 0x1000; i++) EXPECT_EQ(g_ram[i], 0x00);
    EXPECT_EQ(g_ram[0x0E3F] & 0x40, 0x40);
    EXPECT_EQ(word(kD + 0x22), kOffset + 3);
    EXPECT_EQ(g_cpu.x, kOffset + 3);
  });
  // After the end of the first record comes slot $81. It is above $80 but is not the escape, so it
  // has to be treated as an ordinary record.
  both(script("records", {0x05, 0x20, 0x01, 0xF8, 0x10, 0x81, 0x21, 0x00, 0x00, 0x00, 0xFF}, 0x7E), [] {
    EXPECT_EQ(g_ram[0x0C14], 0x70);
    EXPECT_EQ(g_ram[0x0C15], 0x70);
    EXPECT_EQ(g_ram[0x0C16], 0x20);
    EXPECT_EQ(g_ram[0x0C17], 0x3D);
    EXPECT_EQ(g_ram[0x0E01], 0x0B);
    EXPECT_EQ(g_ram[0x0E06], 0x21);  // slot $81 at $0E04
    EXPECT_EQ(g_ram[kD + 0x1E], 0x81);
    // The slot number is widened with the byte from $194A, which the set-up made $0C.
    EXPECT_EQ(g_ram[kD + 0x1F], 0x0C);
    EXPECT_EQ(word(kD + 0x22), kOffset + 11);
  });
}

Scenario lookup(uint16_t a, uint16_t base, uint8_t db) {
  Scenario k = one("90DD " + hex(a) + " " + hex(base) + " db " + hex(db), 0x0190DD, kM1X0 | 0x01, db, [a, base] {
    set_regs(a, 0x8123, 0x4567);
    set_word(0x19B5, base);
    // The low byte of A and the base are added in 16 bits before the table address is applied: $FF
    // + $0100 gives $07:B212.
    const uint32_t at = 0x07B013 + (uint16_t)((a & 0xFF) + base);
    // Beyond bank $07 the address falls into the low part of bank $08, where work RAM is mirrored,
    // so the byte is planted in g_ram. Index $6FEC gives $08:1FFF and thus g_ram[$1FFF].
    if ((at & 0xFFFF) >= 0x8000)
      set_rom(at, {0x5A});
    else
      g_ram[at & 0x1FFF] = 0x5A;
  });
  return k;
}

TEST(Unit01_9000SpritesConsole, TheTableByteOfBankSeven) {
  both(lookup(0x12FF, 0x0100, 0x7E), [] {
    EXPECT_EQ(g_cpu.a, 0x125A);  // $07:B212, B kept
    EXPECT_EQ(g_cpu.x, 0x8123);
    EXPECT_EQ(g_cpu.flag_n, 1);  // from the pulled X
    EXPECT_EQ(g_cpu.flag_z, 0);
    EXPECT_EQ(g_cpu.flag_c, 1);
    EXPECT_EQ(g_cpu.flag_m, 1);
  });
}

Scenario record(uint8_t second, uint8_t db) {
  return one("912B " + hex(second) + " db " + hex(db), 0x01912B, kM1X0 | 0x80, db, [second] {
    g_ram[0x19F5] = 0x33;
    g_ram[0x19F6] = second;
    // Filler over the whole record shows which of its bytes the routine writes.
    for (uint32_t i = 0x0500; i < 0x050C; i++) g_ram[i] = 0xEE;
    set_regs(0x1200, 0x8001, 0);
  });
}

TEST(Unit01_9000SpritesConsole, TheRecordAt0500) {
  for (uint8_t second : {0x00, 0x44})
    both(record(second, 0x7E), [second] {
      EXPECT_EQ(g_ram[0x0500], 0x33);
      EXPECT_EQ(g_ram[0x0501], 0x08);
      EXPECT_EQ(g_ram[0x0502], 0x0F);
      // A second value of zero leaves the last pair out, so the filler stays; any other value is
      // stored behind an $F5.
      EXPECT_EQ(g_ram[0x050A], second ? 0xF5 : 0xEE);
      EXPECT_EQ(g_ram[0x050B], second ? second : 0xEE);
      EXPECT_EQ(g_cpu.a & 0xFF, second ? 0xF5 : 0x00);
      EXPECT_EQ(g_cpu.x, 0x8001);
      EXPECT_EQ(g_cpu.p, kM1X0 | 0x80);
    });
}

// ---------------------------------------------------------------- differential

TEST(Unit01_9000SpritesConsole, TheBlockAndUploadAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    for (uint8_t flags : {0x05, 0xF5}) {
      // DB $01 is paired with 16-bit A and DB $7E with 8-bit A, so both width variants of the
      // build are compared.
      Scenario k = block(flags, db == 0x01 ? kM0X0 : kM1X0, db);
      k.tier = -1;
      t.push_back(k);
    }
    for (uint16_t address : {0x1234, 0xFFF0, 0xFFFF}) {
      Scenario k = upload({address, db});
      // An address of $FFFF returns before the first register store, so even with DB $01 there is
      // no hand-over.
      k.tier = db == 0x01 && address != 0xFFFF ? 0x019746 : -1;
      t.push_back(k);
    }
  }
  check_all(GAME_LISTING_IMAGE, t, 400);
}

TEST(Unit01_9000SpritesConsole, TheScriptsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    Scenario k = frame("5 7", {0x05, 0x20, 0x01, 0xF8, 0x10, 0x80, 0x07, 0xFF}, db);
    // The frame routine calls the slot routine at $9F27 for its first record, so whether that one
    // is native decides the expected hand-over.
    k.tier = slot_tier(0x019F27, 0);
    t.push_back(k);
    k = frame("wrap", {0x00, 0x01, 0x00, 0x90, 0x00, 0x90, 0x02, 0x00, 0x00, 0x00, 0xFF}, db);
    k.tier = slot_tier(0x019F27, 0);
    t.push_back(k);
    k = one("9512 db " + hex(db), 0x019512, kM1X0, db, [] {
      g_ram[0x0E8B] = 0x07;
      rom_bytes(0x00F3FA, {0x34, 0x12});
      rom_bytes(0x00F5F0, {0x78, 0x56});
    });
    k.tier = 0x0195D8;  // always interpreted
    t.push_back(k);
  }
  check_all(GAME_LISTING_IMAGE, t, 200);
}

TEST(Unit01_9000SpritesConsole, TheWalkerLookupAndRecordAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  for (uint8_t db : {0x01, 0x7E}) {
    // Unlike the value test, this script also has an escape in the middle, so a record, a hidden
    // slot and a slot above $80 run in one walk.
    Scenario k = script("records", {0x05, 0x20, 0x01, 0xF8, 0x10, 0x80, 0x06, 0x81, 0x21, 0x00, 0x00, 0x00, 0xFF}, db);
    k.tier = slot_tier(0x019829, 2);
    t.push_back(k);
    k = lookup(0x12FF, 0x0100, db);
    k.tier = -1;
    t.push_back(k);
    for (uint8_t second : {0x00, 0x44}) {
      k = record(second, db);
      // The record's stores and the table read stay clear of the registers with either DB, so
      // these runs are native throughout.
      k.tier = -1;
      t.push_back(k);
    }
  }
  // $07:B013 + $6FEC is $08:1FFF, work RAM; one further is a register.
  Scenario k = lookup(0x00EC, 0x6F00, 0x7E);
  k.tier = -1;
  t.push_back(k);
  check_all(GAME_LISTING_IMAGE, t, 150);
}

}  // namespace

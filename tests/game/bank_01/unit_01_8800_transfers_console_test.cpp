// The vertical-blank transfer step ($01:8E07, $8E1E, $8EA7, $8EB9) and the
// channel-1 set-ups ($8F50, $8F6F, $8F8E) on the console core, entered from a
// JSR caller in bank $01. With DB $01 (as $01:8337 sets it) the interpreter
// takes over at the first register store and the machine's DMA really runs:
// OAM, CGRAM and VRAM are asserted and compared. With DB $7E the same stores
// go to work RAM natively.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "tests/game/harness.h"
#include "tests/game/bank_01/unit_01_8000_scenarios.h"

namespace {

using namespace unit01;

// Prepares console scenarios for the transfer routines, each pairing an entry address, P and DB
// with a set-up function that fills the same sources. The value tests run a scenario through both
// and then inspect OAM, CGRAM, VRAM and the routine's work RAM. The differential tests collect
// scenarios in a table instead, give each the address where native code is expected to hand over
// (-1 for none), and pass the table to check_all. A set-up calls sources first and then overwrites
// the bytes its case varies, since sources would put the defaults back.
Scenario one(std::string_view name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) {
  return scenario(name, target, false, p, db, nullptr, std::move(setup));
}

// The sources of the transfers: the OAM shadow, the two colour groups, the
// two tile blocks, and the list of their VRAM addresses.
void sources() {
  // $220 bytes cover the $200-byte main table and the $20-byte high table after it. The expected
  // counter at line $1CED8 below shows the pattern fill leaves: seed plus 13 per byte.
  fill(0x0C00, 0x220, 0x21);
  fill(0x1C5F8, 0x10, 0x3C);
  fill(0x1C528, 0x10, 0x85);
  // $100 bytes make two blocks of $80, so the second one starts at $1CE48.
  fill(0x1CDC8, 0x100, 0x5B);
  // These bytes are the run counters that the colour and tile steps increment. They need known
  // starting values for the checks on $1CEC8 and $1CED8.
  fill(0x1CEC8, 0x2C, 0xF8);
  set_word(0x19DA, 0x1200);
  set_word(0x19DC, 0x3400);
  // The source word and the list offset start at zero, and the tile step must load its own start
  // values: it ends with $CE48 and $0004 from here.
  set_word(0x1CC3, 0x0000);
  set_word(0x1CC5, 0x0000);
  // Mode zero lets $8E07 go on to the phase transfers. A test of the sprite-only path has to
  // overwrite this byte after calling sources.
  g_ram[0x19A5] = 0x00;
  g_ram[0x19AB] = 0x00;
  g_ram[0x19DF] = 0x00;
  g_ram[0x19E1] = 0x00;
  g_ram[0x19CB] = 0x70;
  g_ram[0x1A50] = 0x02;
  g_ram[0x1A51] = 0x41;
  // A filler in OAM makes words the transfer skips distinguishable from words it wrote.
  for (uint32_t i = 0; i < 0x100; i++) g_snes->ppu->oam[i] = 0xEEEE;
}

uint16_t cgram(uint32_t colour) { return g_snes->ppu->cgram[colour]; }
// VRAM holds $8000 words, so the mask wraps an address the way the array needs and keeps the index
// in bounds.
uint16_t vram(uint32_t w) { return g_snes->ppu->vram[w & 0x7FFF]; }

// The transfer leaves the first $20 words alone, which are sprites 0-15 at two words each, so
// these must still hold the filler. From word $20 on, OAM follows the shadow at the same offset:
// word $20 comes from $0C40. A failing ASSERT leaves this helper but not the test that called it.
void expect_sprite_table() {
  for (uint32_t w = 0; w < 0x20; w++) ASSERT_EQ(g_snes->ppu->oam[w], 0xEEEE) << w;
  for (uint32_t w = 0x20; w < 0x100; w++) ASSERT_EQ(g_snes->ppu->oam[w], word(0x0C00 + 2 * w)) << w;
}

// A group is eight colours, 16 bytes at source. When it was not sent the colours must read zero,
// which relies on CGRAM being zero before the run.
void expect_colours(uint32_t first, uint32_t source, bool sent) {
  for (uint32_t i = 0; i < 8; i++)
    EXPECT_EQ(cgram(first + i), sent ? word(source + 2 * i) : 0) << std::hex << first + i;
}

// A block is $40 words, the $80 bytes the tile set-up puts in the DMA size. As with the colours, a
// block that was not sent is recognised by zeros.
void expect_block(uint16_t at, uint32_t source, bool sent) {
  for (uint32_t i = 0; i < 0x40; i++)
    EXPECT_EQ(vram(at + i), sent ? word(source + 2 * i) : 0) << std::hex << at + i;
}

// ---------------------------------------------------------------- values

TEST(Unit01_8800TransfersConsole, TheColourStepSendsTheSpriteTableAndBothGroups) {
  Scenario k = one("8E1E", 0x018E1E, kM1X0, 0x01, [] { sources(); });
  both(k, [] {
    expect_sprite_table();
    expect_colours(0x70, 0x1C5F8, true);
    expect_colours(0xD0, 0x1C528, true);
    EXPECT_EQ(g_ram[0x19AC], 0x01);
    // The counter at offset $10 was seeded with $F8 + 13 * $10, which is $C8 in a byte, and one
    // run makes it $C9.
    EXPECT_EQ(g_ram[0x1CED8], (uint8_t)(0xF8 + 13 * 0x10 + 1));
    EXPECT_EQ(g_cpu.db, 0x01);
    // X keeps the last value stored to MDMAEN: 3 starts channels 0 and 1 together. With the second
    // group off it would be 1.
    EXPECT_EQ(g_cpu.x, 0x0003);
    // Y is [$19CB] AND $70, left over from the colour-maths tail.
    EXPECT_EQ(g_cpu.y, 0x0070);
  });
  k = one("8E1E groups off", 0x018E1E, kM1X0, 0x01, [] {
    sources();
    // $FF switches a group off. The sprite table must go out all the same.
    g_ram[0x19DF] = 0xFF;
    g_ram[0x19E1] = 0xFF;
  });
  both(k, [] {
    expect_sprite_table();
    expect_colours(0x70, 0x1C5F8, false);
    expect_colours(0xD0, 0x1C528, false);
  });
}

TEST(Unit01_8800TransfersConsole, TheTileStepSendsBothBlocksToTheirListedAddresses) {
  Scenario k = one("8EB9", 0x018EB9, kM1X0, 0x01, [] { sources(); });
  both(k, [] {
    expect_sprite_table();
    expect_block(0x1200, 0x1CDC8, true);
    // The second block follows the first in work RAM: $1CDC8 + $80 = $1CE48.
    expect_block(0x3400, 0x1CE48, true);
    EXPECT_EQ(word(0x1CC3), 0xCE48);
    // Two entries of two bytes were taken from the list, so the offset stands at 4.
    EXPECT_EQ(word(0x1CC5), 0x0004);
    EXPECT_EQ(g_ram[0x1CEC8], (uint8_t)(0xF8 + 1));
    EXPECT_EQ(g_cpu.x, 0xCE48);
  });
  k = one("8EB9 first none", 0x018EB9, kM1X0, 0x01, [] {
    sources();
    // An entry of $FFFF does not advance the list offset, so the second set-up reads the same
    // entry again. That is why the block for $3400 is missing too, although its own entry is
    // valid.
    set_word(0x19DA, 0xFFFF);
  });
  both(k, [] {
    expect_sprite_table();
    expect_block(0x1200, 0x1CDC8, false);
    expect_block(0x3400, 0x1CE48, false);
    EXPECT_EQ(word(0x1CC5), 0x0000);
  });
}

TEST(Unit01_8800TransfersConsole, TheStepWithAModeSendsOnlyTheSpriteTable) {
  Scenario k = one("8E07 mode", 0x018E07, kM1X0, 0x01, [] {
    sources();
    g_ram[0x19A5] = 0x05;
    // Phase 2 must survive: with a mode set the step does not touch the phase counter.
    g_ram[0x19AC] = 0x02;
  });
  both(k, [] {
    expect_sprite_table();
    expect_colours(0x70, 0x1C5F8, false);
    EXPECT_EQ(g_ram[0x19AC], 0x02);
  });
}

// ---------------------------------------------------------------- differential

// Phases 0-3 through the listing's stand-in table at $8E1B: $8E1E, $8EB9,
// $8EA7, $8EB9.
void steps(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E}) {
    // The phase is doubled in eight bits to index the table, so bit 7 drops out: $83 + $83 = $106
    // leaves index 6, the fourth entry.
    for (uint8_t phase : {0x00, 0x01, 0x02, 0x83}) {
      Scenario k = one("8E07 phase " + hex(phase) + " db " + hex(db), 0x018E07, kM1X0, db, [phase] {
        sources();
        g_ram[0x19AC] = phase;
      });
      k.tier = 0x018E1B;
      t.push_back(k);
    }
    Scenario k = one("8E07 mode db " + hex(db), 0x018E07, kM1X0 | 0x01, db, [] {
      sources();
      g_ram[0x19A5] = 0x05;
    });
    // With DB $01 the sprite set-up's first register store at $8F10 ends native code. With DB $7E
    // that store is plain work RAM and nothing hands over.
    k.tier = db == 0x01 ? 0x018F10 : -1;
    t.push_back(k);
  }
}

void transfers(std::vector<Scenario>& t) {
  struct Case {
    uint32_t entry;
    // The fields go to $19AC, $19AB, $19DF, $19E1 and $19CB, and list to $19DA. The rows cover the
    // phase wrap (3 and $FF), $FE as a group byte that still sends, blocks switched off, and an
    // empty first list entry.
    uint8_t phase, blocks, first, second, cb;
    uint16_t list;
    long io_tier;
  } cases[] = {{0x018E1E, 0x03, 0x00, 0x00, 0x00, 0x70, 0x1200, 0x018F10},
               {0x018E1E, 0xFF, 0x00, 0xFF, 0xFF, 0x30, 0x1200, 0x018F10},
               {0x018E1E, 0x01, 0x00, 0xFE, 0xFF, 0xF5, 0x1200, 0x018F10},
               {0x018EA7, 0x01, 0x00, 0x00, 0x00, 0x60, 0x1200, 0x018F10},
               {0x018EB9, 0x00, 0x00, 0x00, 0x00, 0x70, 0x1200, 0x018F10},
               {0x018EB9, 0x02, 0x00, 0x00, 0x00, 0x10, 0xFFFF, 0x018F10},
               {0x018EB9, 0x03, 0xFF, 0x00, 0x00, 0x70, 0x1200, 0x018F10}};
  for (uint8_t db : {0x01, 0x7E})
    for (const Case& c : cases) {
      Scenario k = one(hex(c.entry) + " " + hex(c.phase) + " " + hex(c.blocks) + " " + hex(c.first) + " " +
                           hex(c.second) + " " + hex(c.cb) + " " + hex(c.list) + " db " + hex(db),
                       c.entry, kM1X0 | 0x40, db, [c] {
                         sources();
                         g_ram[0x19AC] = c.phase;
                         g_ram[0x19AB] = c.blocks;
                         g_ram[0x19DF] = c.first;
                         g_ram[0x19E1] = c.second;
                         g_ram[0x19CB] = c.cb;
                         set_word(0x19DA, c.list);
                       });
      k.tier = db == 0x01 ? c.io_tier : -1;
      t.push_back(k);
    }
}

void set_ups(std::vector<Scenario>& t) {
  for (uint8_t db : {0x01, 0x7E}) {
    for (uint32_t entry : {0x018F50u, 0x018F6Fu}) {
      Scenario k = one(hex(entry) + " db " + hex(db), entry, kM1X0 | 0xC3, db, [] {
        sources();
        set_regs(0x5A00, 0x1111, 0x2222);
      });
      // The colour set-ups load one immediate before their first store, so the hand-over lies two
      // bytes after the entry.
      k.tier = db == 0x01 ? (entry == 0x018F50 ? 0x018F52 : 0x018F71) : -1;
      t.push_back(k);
    }
    struct Case {
      // The offset picks where the list word at $00:19DA + offset lies. $0624 gives $1FFE, the
      // last word wholly in work RAM, and $0625 reaches $2000. $4625 still touches $5FFF, while
      // $4626 starts at $6000. $E624 ends at $FFFF, and $E625 would cross the bank.
      uint16_t offset, entry;
      long io_tier;
    } cases[] = {{0x0000, 0x1234, 0x018F9D}, {0x0002, 0xFFFF, -1},      {0x0004, 0x0000, 0x018F9D},
                 {0xFFFF, 0x4321, 0x018F9D}, {0x0624, 0xFFFF, -1},      {0x0625, 0xFFFF, 0x018F94},
                 {0x4625, 0x0000, 0x018F94}, {0x4626, 0x0000, 0x018F9D}, {0xE624, 0x0000, 0x018F9D},
                 {0xE625, 0x0000, 0x018F94}};
    for (const Case& c : cases) {
      Scenario k = one("8F8E " + hex(c.offset) + " db " + hex(db), 0x018F8E, kM1X0 | 0x81, db, [c] {
        sources();
        set_word(0x1CC5, c.offset);
        set_word(0x1CC3, 0xCDC8);
        // The 16-bit cast folds offset $FFFF to $19D9. The real address is in bank $01, but the
        // low work RAM mirror shows the same byte there.
        const uint16_t at = (uint16_t)(0x19DA + c.offset);
        if (at < 0x2000) set_word(at, c.entry);
        // $00:FFFE is ROM, so this entry cannot be planted through work RAM.
        if (at == 0xFFFE) set_rom(0x00FFFE, {(uint8_t)c.entry, (uint8_t)(c.entry >> 8)});
      });
      // The long read hands over whatever DB is; the stores from $8F9D do
      // only while DB has I/O. $00:6000 is open bus here, not $FFFF.
      k.tier = c.io_tier == 0x018F94 ? 0x018F94 : db == 0x01 ? c.io_tier : -1;
      t.push_back(k);
    }
  }
}

TEST(Unit01_8800TransfersConsole, TheStepAgreesAtEveryBoundary) {
  // No values are asserted in the differential tests; a scenario carries just its inputs and the
  // expected hand-over.
  std::vector<Scenario> t;
  steps(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit01_8800TransfersConsole, TheTransferRoutinesAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  transfers(t);
  check_all(GAME_LISTING_IMAGE, t, 300);
}

TEST(Unit01_8800TransfersConsole, TheChannelOneSetUpsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  set_ups(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

}  // namespace

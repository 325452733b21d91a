// The vertical-blank video update $00:8337 called by JSL from interpreted
// code, one row per case of its request bits: what each path leaves in the
// request bytes and parameters, and what it transferred. Built twice: on the
// bridge tests' machine (the register writes are checked in its register
// file) and on the console core (VRAM, CGRAM and OAM are checked). With an
// I/O bank in DB the native body hands over at the HDMAEN store and the
// interpreter runs the rest, its calls of the subroutines reaching their
// native bodies through the dispatch table.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/game/harness.h"
#include "tests/game/bank_00/unit_00_8000_fixture.h"
#ifdef GAME_HARNESS_CONSOLE
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#else
#include "tests/runtime/exec/bridge/bridge_test_machine.h"
#endif

namespace {

using namespace harness;
using namespace unit8000;

#ifndef UNIT_8000_CONSOLE_RUNS
uint16_t ram16(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }

#ifdef GAME_HARNESS_CONSOLE
const Ppu& ppu() { return *g_snes->ppu; }
uint16_t wram16(uint32_t off) { return ram16(off); }
void expect_colours(uint16_t cgram, uint32_t source) {
  for (int c = 0; c < 8; c++) EXPECT_EQ(ppu().cgram[cgram + c], rom_word(source + 2 * c)) << cgram + c;
}
void expect_tiles(uint16_t vram, uint32_t source, int n, uint8_t fill) {
  for (int t = 0; t < n; t++)
    for (int i = 0; i < 8; i++) {
      uint32_t s = source + 24 * t;
      EXPECT_EQ(ppu().vram[vram + 16 * t + i], rom_word(s + 2 * i)) << vram + 16 * t + i;
      EXPECT_EQ(ppu().vram[vram + 16 * t + 8 + i], fill << 8 | *machine_rom(s + 16 + i)) << vram + 16 * t + 8 + i;
    }
}
// VRAM words from work RAM at offset `from`.
void expect_block(uint16_t vram, uint32_t from, int words) {
  for (int i = 0; i < words; i++) EXPECT_EQ(ppu().vram[(uint16_t)(vram + i)], wram16(from + 2 * i)) << i;
}
#else
uint8_t io(uint16_t a) { return g_tm->regs[a - 0x2000]; }
uint16_t io16(uint16_t a) { return (uint16_t)(io(a) | io((uint16_t)(a + 1)) << 8); }
#endif

// The states every path leaves: D = $4300, HDMA off.
void expect_common() {
  EXPECT_EQ(g_cpu.d, 0x4300);
  EXPECT_EQ(g_cpu.s, 0x1F80);
#ifndef GAME_HARNESS_CONSOLE
  EXPECT_EQ(io(0x420C), 0x00);
#endif
}

// Two I/O banks, as the game calls it (with DB = $7E the register stores
// reach work RAM; the differential tables run that case).
const uint8_t kDataBanks[] = {0x00, 0x80};

TEST(Unit8000Update, DiversionChangesOnlyItsBit) {
  for (uint8_t db : kDataBanks) {
    Scenario k = update("diversion", {.d2 = 0xB0, .d4 = 0x82, .d8 = 0x80, .dd = 0x40, .e2 = 0xC3}, db, [] {
#ifndef GAME_HARNESS_CONSOLE
      reg(0x420C, 0xFF);
#endif
    });
    run_native(GAME_LISTING_IMAGE, k);
    expect_common();
    EXPECT_EQ(g_ram[0x00E2], 0x83);
    EXPECT_EQ(g_ram[0x00D2], 0xB0);
    EXPECT_EQ(g_ram[0x00D4], 0x82);
    EXPECT_EQ(g_ram[0x00D8], 0x80);
    EXPECT_EQ(g_ram[0x00DD], 0x40);
#ifndef GAME_HARNESS_CONSOLE
    EXPECT_EQ(io(0x420B), 0x00) << "nothing transferred";
#endif
  }
}

TEST(Unit8000Update, ThirdSlotBeforeTheLargeRefresh) {
  for (uint8_t db : kDataBanks) {
    run_native(GAME_LISTING_IMAGE, update("third slot", {.d4 = 0x02, .d8 = 0x80}, db));
    expect_common();
    EXPECT_EQ(g_ram[0x00D4], 0x00);
    EXPECT_EQ(g_ram[0x00D8], 0x80) << "the large refresh stays pending";
    EXPECT_EQ(ram16(0x00F0), 0xFFFF);
    EXPECT_EQ(g_cpu.flag_m, 0);
    EXPECT_EQ(g_cpu.flag_x, 0);
#ifdef GAME_HARNESS_CONSOLE
    expect_colours(0xA8, 0x07D8E4 + 0x30);
    expect_tiles(0x6080, 0x048000, 2, 0xFF);
    expect_tiles(0x60A0, 0x048180, 2, 0xFF);
#else
    EXPECT_EQ(io(0x2121), 0xA8);
    EXPECT_EQ(io16(0x2116), 0x6080);
    EXPECT_EQ(io(0x2115), 0x80);
#endif
    // The next call serves the large refresh.
    run_native(GAME_LISTING_IMAGE, update("then the large refresh", {.d4 = 0x02, .d8 = 0x80}, db, {}, 2));
    EXPECT_EQ(g_ram[0x00D8], 0x00);
#ifdef GAME_HARNESS_CONSOLE
    expect_block(0x0400, 0x10040, 0x3E0);
    expect_block(0x1400, 0x11040, 0x3E0);
#else
    EXPECT_EQ(io16(0x4352), 0x0E00) << "ended with the OAM upload";
#endif
  }
}

TEST(Unit8000Update, ThirdSlotWithoutTilesOrWithTheFixedTiles) {
  for (uint8_t db : kDataBanks) {
    run_native(GAME_LISTING_IMAGE,
               update("no tiles", {.d4 = 0x02}, db, [] { word(0x0062, 0xFFFF); }));
    expect_common();
    EXPECT_EQ(ram16(0x00F0), 0xFFFF);
    EXPECT_EQ(g_cpu.db, db) << "DB as at entry";
#ifdef GAME_HARNESS_CONSOLE
    expect_colours(0xA8, 0x07D8E4 + 0x30);
    EXPECT_EQ(ppu().vram_addr, 0x1234);
#else
    EXPECT_EQ(io16(0x2116), 0x1234) << "the VRAM address is left";
#endif
    run_native(GAME_LISTING_IMAGE,
               update("fixed tiles", {.d4 = 0x02}, db, [] { word(0x0062, 0x0001); }));
    expect_common();
    EXPECT_EQ(g_cpu.db, 0x00);
#ifdef GAME_HARNESS_CONSOLE
    expect_tiles(0x6080, 0x00F0C1, 4, 0xFF);
    EXPECT_EQ(ppu().vram_addr, 0x60C0);
#endif
  }
}

TEST(Unit8000Update, BlockBThenBlockAThenOam) {
  for (uint8_t db : kDataBanks) {
    run_native(GAME_LISTING_IMAGE, update("block B", {.d2 = 0xA0, .dd = 0x40}, db));
    expect_common();
    EXPECT_EQ(g_ram[0x00DD], 0x00);
    EXPECT_EQ(g_ram[0x00D2], 0x00);
#ifdef GAME_HARNESS_CONSOLE
    // VMAIN $84: one word a step, the address's low byte rotated by three.
    for (int i = 0; i < 0x20; i++) EXPECT_EQ(ppu().vram[0x1000 + 8 * i], wram16(0x12000 + 2 * i)) << i;
    expect_block(0x2000, 0x13000, 0x40);
    for (int i = 0; i < 256; i++) EXPECT_EQ(ppu().oam[i], wram16(0x0C00 + 2 * i)) << i;
#else
    EXPECT_EQ(io(0x2115), 0x80) << "block A after block B";
    EXPECT_EQ(io16(0x2102), 0x0100);
    EXPECT_EQ(io(0x4351), 0x04);
#endif
  }
}

TEST(Unit8000Update, FinishWithoutRequests) {
  for (uint8_t db : kDataBanks) {
    run_native(GAME_LISTING_IMAGE, update("bit 6 alone", {.d2 = 0x40}, db));
    expect_common();
    EXPECT_EQ(g_ram[0x00D2], 0x40);
#ifndef GAME_HARNESS_CONSOLE
    EXPECT_EQ(io(0x420B), 0x00) << "nothing transferred";
    EXPECT_EQ(io(0x2115), 0x00);
#else
    EXPECT_EQ(ppu().vram_addr, 0x1234);
#endif
  }
}

TEST(Unit8000Update, SpritePairBlockByCell) {
  struct Case {
    uint8_t cell;
    uint16_t source;
  } cases[] = {{0x25, 0xC708}, {0x26, 0xC908}, {0x28, 0xC908}, {0x29, 0xCA48}, {0xFF, 0xCA48}, {0x00, 0xC708}};
  for (const Case& c : cases)
    for (uint8_t db : kDataBanks) {
      SCOPED_TRACE(testing::Message() << std::hex << (int)c.cell << " db " << (int)db);
      run_native(GAME_LISTING_IMAGE, update("sprite pair", {.d4 = 0x80}, db, [c] { g_ram[0x1031] = c.cell; }));
      expect_common();
      EXPECT_EQ(g_ram[0x00D4], 0x00);
      EXPECT_EQ(ram16(0x00F2), 0xFFFF);
      EXPECT_EQ(ram16(0x00F5), 0xFFFF);
#ifdef GAME_HARNESS_CONSOLE
      expect_block(0x6700, 0x10000 + c.source, 0x1C0);
#else
      EXPECT_EQ(io16(0x4352), c.source);
      EXPECT_EQ(io16(0x2116), 0x6700);
#endif
    }
}

TEST(Unit8000Update, SpritePairWithEmptySlots) {
  for (uint8_t db : kDataBanks) {
    run_native(GAME_LISTING_IMAGE, update("empty slots", {.d4 = 0x80, .da = 0x10}, db, [] {
      word(0x00F2, 0xFFFF), word(0x00F5, 0xFFFF);
    }));
    expect_common();
    EXPECT_EQ(ram16(0x00F2), 0xFFFF);
    EXPECT_EQ(ram16(0x00F5), 0xFFFF);
    EXPECT_EQ(ram16(0x00F0), 0xFFFF);
#ifdef GAME_HARNESS_CONSOLE
    expect_colours(0x88, 0x07D8E4 + 0x40);
    expect_colours(0x98, 0x07D8E4 + 0x50);
    EXPECT_EQ(ppu().vram[0x5E8D], wram16(0x02D1A));
    EXPECT_EQ(ppu().vram[0x5E8E], wram16(0x02D1C));
    EXPECT_EQ(ppu().vram_addr, 0x5E8F) << "no tiles";
#else
    EXPECT_EQ(io(0x2121), 0x98);
    EXPECT_EQ(io16(0x2116), 0x5E8D);
#endif
    // With both slots filled the tiles follow.
    run_native(GAME_LISTING_IMAGE, update("both slots", {.d4 = 0x80, .da = 0x10}, db));
#ifdef GAME_HARNESS_CONSOLE
    expect_tiles(0x6000, 0x048300, 2, 0xFF);
    expect_tiles(0x6020, 0x048480, 2, 0xFF);
    expect_tiles(0x6040, 0x048600, 2, 0xFF);
    expect_tiles(0x6060, 0x048780, 2, 0xFF);
#endif
  }
}

TEST(Unit8000Update, SmallPatch) {
  for (uint8_t db : kDataBanks) {
    run_native(GAME_LISTING_IMAGE, update("small patch", {.d4 = 0x80, .d8 = 0x02}, db));
    expect_common();
    EXPECT_EQ(g_ram[0x00D4], 0x00);
    EXPECT_EQ(g_ram[0x00D8], 0x02);
    EXPECT_EQ(ram16(0x00F2), 0x8300) << "the slots stay";
#ifdef GAME_HARNESS_CONSOLE
    expect_block(0x3BAD, 0x1075A, 0x31);
    EXPECT_EQ(ppu().vram[0x4BED], 0x1357);
    EXPECT_EQ(ppu().vram[0x4BEE], 0x2468);
#else
    EXPECT_EQ(io16(0x4352), 0x075A);
    EXPECT_EQ(io16(0x2116), 0x4BED);
#endif
  }
}

TEST(Unit8000Update, LargeRefreshForms) {
  for (uint8_t db : kDataBanks) {
    // Bit 4 of $00DA: two blocks, bit 6 of $00D2 set, the OAM upload.
    run_native(GAME_LISTING_IMAGE, update("refresh, bit 4", {.d8 = 0x80, .da = 0x10}, db));
    expect_common();
    EXPECT_EQ(g_ram[0x00D8], 0x00);
    EXPECT_EQ(g_ram[0x00D2], 0x40);
#ifdef GAME_HARNESS_CONSOLE
    expect_block(0x4400, 0x10480, 0x140);
    expect_block(0x5820, 0x02040, 0x580);
    EXPECT_EQ(ppu().oam[5], wram16(0x0C0A));
#else
    EXPECT_EQ(io(0x4351), 0x04);
#endif
    // The next call does only the finish: the sprite pair stays pending.
    run_native(GAME_LISTING_IMAGE, update("then only the finish", {.d4 = 0x80, .d8 = 0x80, .da = 0x10}, db, {}, 2));
    EXPECT_EQ(g_ram[0x00D2], 0x40);
    EXPECT_EQ(g_ram[0x00D4], 0x80);
    // Bit 7 of $00D6: the third large block instead of the OAM upload.
    run_native(GAME_LISTING_IMAGE, update("refresh, third block", {.d6 = 0x80, .d8 = 0x80}, db));
    expect_common();
#ifdef GAME_HARNESS_CONSOLE
    expect_block(0x0400, 0x10040, 0x3E0);
    expect_block(0x1400, 0x11040, 0x3E0);
    expect_block(0x5820, 0x02040, 0x7E0);
#else
    EXPECT_EQ(io(0x4351), 0x18) << "no OAM upload";
    EXPECT_EQ(io16(0x4352), 0x2040);
#endif
    // Bit 5 of $00D6: bits 3-6 of $00D4 after the OAM upload.
    run_native(GAME_LISTING_IMAGE, update("refresh, bits", {.d4 = 0x81, .d6 = 0x20, .d8 = 0x80}, db));
    EXPECT_EQ(g_ram[0x00D4], 0xF9);
  }
}

TEST(Unit8000Update, SlotRecords) {
  for (uint8_t db : kDataBanks) {
    run_native(GAME_LISTING_IMAGE, update("all slots", {.d2 = 0x30}, db));
    expect_common();
    EXPECT_EQ(g_ram[0x00D2], 0x20) << "bit 4 cleared, the OAM upload pending";
    EXPECT_EQ(ram16(0x00F0), 0x0000);
    EXPECT_EQ(g_cpu.db, 0x00);
    EXPECT_EQ(g_cpu.flag_m, 0);
#ifdef GAME_HARNESS_CONSOLE
    expect_tiles(0x6100, 0x049A20, 4, 0x00);
    expect_tiles(0x6140, 0x04CD20, 4, 0x00);
    expect_tiles(0x6180, 0x048900, 4, 0x00);
    expect_tiles(0x61C0, 0x048A00, 4, 0x00);
    expect_tiles(0x6280, 0x048B00, 4, 0x00);
    expect_tiles(0x6380, 0x048D00, 4, 0x00);
    expect_tiles(0x63C0, 0x048E00, 4, 0x00);
    expect_colours(0xC0, 0x07D824);
    expect_colours(0xD0, 0x07D900);
    expect_colours(0xE0, 0x07D910);
    expect_colours(0xF0, 0x07D920);
#else
    EXPECT_EQ(io(0x2121), 0xF0);
#endif
    struct One {
      uint16_t n, vram;
      uint32_t tiles, colours;
      uint8_t cgram;
    } ones[] = {{2, 0x6380, 0x048D00, 0x07D920, 0xF0}, {0, 0x6180, 0x048900, 0x07D900, 0xD0}};
    for (const One& o : ones) {
      SCOPED_TRACE(o.n);
      run_native(GAME_LISTING_IMAGE,
                 update("one slot", {.d2 = 0x10, .de = 0x41}, db, [o] { word(0x010E, o.n); }));
      expect_common();
      EXPECT_EQ(g_ram[0x00DE], 0x01);
#ifdef GAME_HARNESS_CONSOLE
      expect_tiles(o.vram, o.tiles, 4, 0x00);
      expect_tiles((uint16_t)(o.vram + 0x40), o.tiles + 0x100, 4, 0x00);
      expect_colours(o.cgram, o.colours);
#else
      EXPECT_EQ(io(0x2121), o.cgram);
#endif
    }
    run_native(GAME_LISTING_IMAGE, update("fixed set", {.d2 = 0x10, .da = 0x10}, db));
    expect_common();
    EXPECT_EQ(ram16(0x00F0), 0xFFFF);
    EXPECT_EQ(g_cpu.db, 0x00);
#ifdef GAME_HARNESS_CONSOLE
    expect_tiles(0x60C0, 0x0499C0, 4, 0xFF);
    expect_colours(0xA8, 0x07D814);
    EXPECT_EQ(ppu().cgram[0x0D], 0);
    EXPECT_EQ(ppu().cgram[0x1D], 0);
#else
    EXPECT_EQ(io(0x2122), 0x00);
    EXPECT_EQ(io(0x2121), 0x1D);
#endif
  }
}

#endif  // UNIT_8000_CONSOLE_RUNS

#if defined(GAME_HARNESS_CONSOLE) && defined(UNIT_8000_CONSOLE_RUNS)
// One path of each kind compared with interpreted runs on the console,
// VRAM, CGRAM and OAM included (a build of its own, to keep each run short).
TEST(Unit8000Update, NativeAndInterpretedRunsAgreeOnTheConsole) {
  std::vector<Scenario> s;
  // One data bank per build: UNIT_8000_CONSOLE_RUNS is the bank.
  for (uint8_t db : {(uint8_t)UNIT_8000_CONSOLE_RUNS}) {
    s.push_back(update("block B", {.d2 = 0xA0, .dd = 0x40}, db));
    s.push_back(update("third slot", {.d4 = 0x02}, db));
    s.push_back(update("sprite pair", {.d4 = 0x80}, db));
    s.push_back(update("refresh", {.d8 = 0x80, .da = 0x10}, db));
    s.push_back(update("one slot", {.d2 = 0x10, .de = 0x40}, db, [] { word(0x010E, 1); }));
    s.push_back(update("fixed set", {.d2 = 0x10, .da = 0x10}, db));
  }
  check_all(GAME_LISTING_IMAGE, s, 20);
}
#endif

}  // namespace

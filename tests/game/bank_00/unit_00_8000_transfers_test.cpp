// What the transfer subroutines of $00:8000-$87FF leave in the machine when
// they are called with D = $4300 and DB = $00, as the video update calls
// them: their openings run natively and the interpreter finishes them from
// their first register or channel store. Built twice: on the bridge tests'
// machine (the register writes are checked in its register file) and on the
// console core (VRAM, CGRAM and OAM are checked, and the native runs are
// compared with interpreted ones there).
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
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

Scenario sub(uint32_t target, uint8_t p, std::function<void()> setup) {
  Scenario k{"", target, false, p, std::move(setup)};
  k.db = 0x00;
  k.d = 0x4300;
  k.s = 0x1F80;  // clear of the counts at $01F0-$01F3
  return k;
}

Scenario palette_8504(uint16_t a, uint16_t x) {
  Scenario k = sub(0x008504, kM1X0, [=] {
    palette_table();
    cgram_channel();
    set_regs(a, x, 0x9999);
  });
  k.name = "8504";
  return k;
}
Scenario tiles_8520(uint16_t a, uint16_t x) {
  Scenario k = sub(0x008520, kM0X0, [=] {
    tile_data();
    vram_port(0x80, 0x1234);
    word(0x00F0, 0xFF00);
    set_regs(a, x, 0x7777);
  });
  k.name = "8520";
  return k;
}
Scenario oam_8543(uint16_t main, uint16_t high, uint8_t seed = 0x19) {
  Scenario k = sub(0x008543, kM1X0, [=] {
    fill(0x0C00, 0x220, seed);
    word(0x01F0, main);
    word(0x01F2, high);
  });
  k.name = "8543";
  return k;
}
[[maybe_unused]] Scenario record_8751(uint16_t x) {
  Scenario k = sub(0x008751, kM0X0, [=] {
    tile_data();
    vram_port(0x80, 0x6180);
    word(0x00F0, 0x0000);
    word(0x0300, 0x8000), word(0x0302, 0x8120);
    set_regs(0, x, 0);
  });
  k.db = 0x04;
  k.name = "8751";
  return k;
}
Scenario palette_876x(uint32_t target, uint16_t a, uint16_t x, uint16_t y) {
  Scenario k = sub(target, kM0X0, [=] {
    palette_table();
    cgram_channel();
    set_rom(0x009004, {0x14, 0xD9});
    set_regs(a, x, y);
  });
  k.name = "876C/876F";
  return k;
}

#ifdef GAME_HARNESS_CONSOLE
const Ppu& ppu() { return *g_snes->ppu; }

void expect_colours(uint16_t cgram, uint32_t source) {
  for (int c = 0; c < 8; c++) EXPECT_EQ(ppu().cgram[cgram + c], rom_word(source + 2 * c)) << cgram + c;
}
// A tile expanded from three planes: eight words as they are, eight with the
// fill word's high byte above the third plane's byte.
void expect_tile(uint16_t vram, uint32_t source, uint8_t fill) {
  for (int i = 0; i < 8; i++) EXPECT_EQ(ppu().vram[vram + i], rom_word(source + 2 * i)) << vram + i;
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(ppu().vram[vram + 8 + i], fill << 8 | *machine_rom(source + 16 + i)) << vram + 8 + i;
}

TEST(Unit8000Transfers, PaletteByOffsetToCgram) {
  run_native(GAME_LISTING_IMAGE, palette_8504(0x00A8, 0x1234));
  expect_colours(0xA8, 0x07D918);
  run_native(GAME_LISTING_IMAGE, palette_8504(0x0088, 0x00FF));
  expect_colours(0x88, 0x07D9E3);
  EXPECT_EQ(ppu().cgram[0x90], 0);
}

TEST(Unit8000Transfers, SpriteTilesTwoPlusTwo) {
  run_native(GAME_LISTING_IMAGE, tiles_8520(0x6000, 0x8000));
  expect_tile(0x6000, 0x048000, 0xFF);
  expect_tile(0x6010, 0x048018, 0xFF);
  expect_tile(0x6020, 0x048180, 0xFF);
  expect_tile(0x6030, 0x048198, 0xFF);
  EXPECT_EQ(ppu().vram[0x6040], 0);
  EXPECT_EQ(g_cpu.db, 0x00);
  // No tiles: nothing written, the VRAM address stays.
  run_native(GAME_LISTING_IMAGE, tiles_8520(0x6000, 0xFFFF));
  EXPECT_EQ(ppu().vram[0x6000], 0);
  EXPECT_EQ(ppu().vram_addr, 0x1234);
  EXPECT_EQ(g_cpu.a, 0x6000);
}

TEST(Unit8000Transfers, OamUploadBothTables) {
  // The main table at OAM address 0 and the high table at $0100, whatever
  // the two counts are.
  run_native(GAME_LISTING_IMAGE, oam_8543(0x0200, 0x0020));
  for (int i = 0; i < 256; i++) EXPECT_EQ(ppu().oam[i], g_ram[0x0C00 + 2 * i] | g_ram[0x0C01 + 2 * i] << 8) << i;
  for (int i = 0; i < 32; i++) EXPECT_EQ(ppu().oam_hi[i], g_ram[0x0E00 + i]) << i;
  run_native(GAME_LISTING_IMAGE, oam_8543(0x0008, 0x0002, 0x66));
  for (int i = 0; i < 4; i++) EXPECT_EQ(ppu().oam[i], g_ram[0x0C00 + 2 * i] | g_ram[0x0C01 + 2 * i] << 8) << i;
  EXPECT_NE(ppu().oam[4], g_ram[0x0C08] | g_ram[0x0C09] << 8);
  EXPECT_EQ(ppu().oam_hi[0], g_ram[0x0E00]);
  EXPECT_EQ(ppu().oam_hi[1], g_ram[0x0E01]);
  EXPECT_NE(ppu().oam_hi[2], g_ram[0x0E02]);
}

TEST(Unit8000Transfers, RecordTilesEightInARow) {
  run_native(GAME_LISTING_IMAGE, record_8751(0x0300));
  for (int t = 0; t < 4; t++) expect_tile((uint16_t)(0x6180 + 16 * t), 0x048000 + 24 * t, 0x00);
  for (int t = 0; t < 4; t++) expect_tile((uint16_t)(0x61C0 + 16 * t), 0x048120 + 24 * t, 0x00);
}

TEST(Unit8000Transfers, RecordPaletteAndPaletteByAddress) {
  run_native(GAME_LISTING_IMAGE, palette_876x(0x00876C, 0, 0x00D0, 0x9000));
  expect_colours(0xD0, 0x07D914);
  run_native(GAME_LISTING_IMAGE, palette_876x(0x00876F, 0xD824, 0x00C0, 0));
  expect_colours(0xC0, 0x07D824);
  EXPECT_EQ(g_cpu.flag_m, 0);
  EXPECT_EQ(g_cpu.flag_x, 0);
}

// The same calls compared with interpreted runs, VRAM, CGRAM and OAM
// included.
TEST(Unit8000Transfers, NativeAndInterpretedRunsAgree) {
  std::vector<Scenario> s = {palette_8504(0x00A8, 0x1234), tiles_8520(0x6000, 0x8000), tiles_8520(0x6040, 0xFFFF),
                             oam_8543(0x0200, 0x0020),      record_8751(0x0300),
                             palette_876x(0x00876C, 0, 0x00D0, 0x9000), palette_876x(0x00876F, 0xD824, 0x00C0, 0)};
  s[0].tier = 0x8504, s[1].tier = 0x8525, s[2].tier = -1, s[3].tier = 0x8546, s[4].tier = 0x8DEC;
  s[5].tier = 0x876F, s[6].tier = 0x876F;
  check_all(GAME_LISTING_IMAGE, s, 20);
}
#else
uint8_t io(uint16_t a) { return g_tm->regs[a - 0x2000]; }
uint16_t io16(uint16_t a) { return (uint16_t)(io(a) | io((uint16_t)(a + 1)) << 8); }

TEST(Unit8000Transfers, RegisterWrites) {
  run_native(GAME_LISTING_IMAGE, palette_8504(0x00A8, 0x1234));
  EXPECT_EQ(io(0x2121), 0xA8);
  EXPECT_EQ(io16(0x4352), 0xD918);
  EXPECT_EQ(io(0x4354), 0x07);
  EXPECT_EQ(io16(0x4355), 0x0010);
  EXPECT_EQ(io(0x420B), 0x20);

  run_native(GAME_LISTING_IMAGE, tiles_8520(0x6040, 0x8000));
  EXPECT_EQ(io16(0x2116), 0x6040);
  EXPECT_EQ(io(0x2115), 0x80);

  run_native(GAME_LISTING_IMAGE, oam_8543(0x0200, 0x0020));
  const uint8_t channel[] = {0x00, 0x04, 0x00, 0x0E, 0x00, 0x20, 0x00};
  for (int j = 0; j < 7; j++) EXPECT_EQ(io((uint16_t)(0x4350 + j)), channel[j]) << j;
  EXPECT_EQ(io16(0x2102), 0x0100);
  EXPECT_EQ(io(0x420B), 0x20);
  EXPECT_EQ(g_cpu.x, 0x0100);

  run_native(GAME_LISTING_IMAGE, palette_876x(0x00876C, 0, 0x00E0, 0x9000));
  EXPECT_EQ(io16(0x4352), 0xD914);
  EXPECT_EQ(io(0x2121), 0xE0);
  EXPECT_EQ(io16(0x4355), 0x0010);
  EXPECT_EQ(g_cpu.flag_m, 0);
  EXPECT_EQ(g_cpu.x, 0x0010);
}
#endif

}  // namespace

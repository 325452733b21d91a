// The tile streams, the palette load and the VRAM and palette set-up of
// $00:8800-$8FFF through the harness: their openings run natively and the
// interpreter finishes them from their first register store. Built twice:
// on the bridge tests' machine (its register file is compared and checked)
// and on the console core (VRAM and CGRAM are compared and checked).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/exec/contract/bus.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#ifdef GAME_HARNESS_CONSOLE
#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#else
#include "tests/runtime/exec/bridge/bridge_test_machine.h"
#endif

namespace {

using namespace harness;

constexpr uint8_t kM0X0 = 0x00, kM0X1 = 0x10, kM1X0 = 0x20, kM1X1 = 0x30;

struct Table {
  std::vector<Scenario> s;
  std::deque<std::string> names;

  Scenario& add(std::string name, uint32_t target, bool jsl, uint8_t p, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, jsl, p, std::move(setup)});
    return s.back();
  }
};

std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}
void word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
// Game-image data the routines read (synthetic values).
void rom_fill(uint32_t a24, uint32_t n, uint8_t seed) {
  for (uint32_t i = 0; i < n; i++) {
    uint8_t* p = machine_rom(a24 + i);
    ASSERT_NE(p, nullptr) << "no ROM byte at " << hex(a24 + i) << " (machine not set up?)";
    *p = (uint8_t)(seed + i * 13 + (i >> 8));
  }
}
void reg(uint16_t address, uint8_t value) { bus_write8(&g_cpu, 0, address, value); }
// VMAIN and VMADD as the callers set them.
void vram_port(uint8_t vmain, uint16_t vmadd) {
  reg(0x2115, vmain);
  reg(0x2116, (uint8_t)vmadd);
  reg(0x2117, (uint8_t)(vmadd >> 8));
}

[[maybe_unused]] void stack_sweep(Table& t, const std::string& what, uint32_t target, bool jsl, uint8_t p,
                 std::function<void()> setup, uint16_t depth) {
  for (uint16_t s = 0x1FFC; s <= 0x1FFF; s++) t.add(what + " s " + hex(s), target, jsl, p, setup).s = s;
  for (uint16_t s = 0x6006; s <= 0x6006 + depth; s++) {
    Scenario& k = t.add(what + " s " + hex(s), target, jsl, p, setup);
    k.s = s;
    k.sram = Sram::HiRom;
  }
}

// ---------------------------------------------------------------- scenarios

Scenario stream(uint32_t target, uint8_t p, uint16_t x, uint16_t y, uint16_t fill, uint16_t vmadd) {
  Scenario k{"", target, true, p, [=] {
               rom_fill(0x048000, 0x400, 0x21);
               rom_fill(0x04FF00, 0x100, 0x77);
               rom_fill(0x058000, 0x100, 0x4C);
               word(0x00F0, fill);
               vram_port(0x80, vmadd);
               g_cpu.x = x, g_cpu.y = y;
             }};
  k.db = 0x04;
  k.d = 0x0420;
  return k;
}

[[maybe_unused]] void streams(Table& t) {
  struct Case {
    uint16_t x, y, fill;
  } cases[] = {{0x8000, 1, 0xFF00}, {0x8000, 4, 0xFFFF}, {0xFFE8, 2, 0x0000}, {0xFFF0, 2, 0x1234}, {0xFFFE, 1, 0xFF00}};
  for (const Case& c : cases) {
    for (uint8_t p : {kM0X0, kM1X0}) {
      Scenario k = stream(0x008DDF, (uint8_t)(p | 0x01), c.x, c.y, c.fill, 0x6100);
      t.names.push_back("8DDF x " + hex(c.x) + " y " + hex(c.y) + " p " + hex(p));
      k.name = t.names.back().c_str();
      k.tier = 0x8DEC;
      t.s.push_back(k);
    }
    Scenario k = stream(0x008E54, 0x01, c.x, c.y, c.fill, 0x0000);
    t.names.push_back("8E54 x " + hex(c.x) + " y " + hex(c.y));
    k.name = t.names.back().c_str();
    k.tier = 0x8E5E;
    t.s.push_back(k);
  }
  // The first source word at the bank end, or reaching an I/O byte.
  struct Guard {
    uint8_t db;
    uint16_t x;
    long tier;
  } guards[] = {{0x04, 0xFFFF, 0x8DE9}, {0x00, 0x1FFE, 0x8DEC}, {0x00, 0x1FFF, 0x8DE9}, {0x80, 0x1FFF, 0x8DE9}};
  for (const Guard& g : guards) {
    Scenario k = stream(0x008DDF, kM0X0, g.x, 1, 0xFF00, 0x1000);
    t.names.push_back("8DDF guard db " + hex(g.db) + " x " + hex(g.x));
    k.name = t.names.back().c_str();
    k.db = g.db;
    k.tier = g.tier;
    t.s.push_back(k);
  }
  stack_sweep(t, "8DDF", 0x008DDF, true, kM0X0, [] { word(0x00F0, 0xFF00), g_cpu.x = 0x8000, g_cpu.y = 1; }, 5);
  stack_sweep(t, "8E54", 0x008E54, true, kM0X0, [] { g_cpu.x = 0x8000, g_cpu.y = 1; }, 5);
}

Scenario palette(uint16_t d, uint8_t x, uint8_t a) {
  Scenario k{"", 0x008FB4, false, kM1X1 | 0x80, [=] {
               rom_fill(0x078000, 0x120, 0x3B);
               g_cpu.a = (uint16_t)(0x5A00 | a), g_cpu.x = x, g_cpu.y = 0x44;
             }};
  k.db = 0x07;
  k.d = d;
  return k;
}

[[maybe_unused]] void palettes(Table& t) {
  struct Case {
    uint16_t d;
    uint8_t x, a;
    long tier;
  } cases[] = {{0x2100, 0x00, 0x08, 0x8FB4}, {0x2100, 0x18, 0x1C, 0x8FB4}, {0x1FDF, 0x00, 0x08, 0x8FB4},
               {0x1FDE, 0x08, 0x0C, 0x8FB9}, {0x1FDD, 0x10, 0x18, -1},    {0x0000, 0x00, 0x08, -1},
               {0x0000, 0xFF, 0x30, -1},     {0x5FDE, 0x00, 0x08, 0x8FB4}, {0x5FDF, 0x00, 0x08, -1}};
  for (const Case& c : cases) {
    Scenario k = palette(c.d, c.x, c.a);
    t.names.push_back("8FB4 d " + hex(c.d) + " x " + hex(c.x));
    k.name = t.names.back().c_str();
    k.tier = c.tier;
    t.s.push_back(k);
  }
  stack_sweep(t, "8FB4", 0x008FB4, false, kM1X1, [] { g_cpu.x = 0; }, 0);
}

// The set-up routine's data: the colours, the DMA block, the tiles, the
// colour word.
void setup_data() {
  rom_fill(0x078000, 0x20, 0x11);
  rom_fill(0x078030, 0x1000, 0x5D);
  rom_fill(0x048000, 0x1800, 0x29);
  rom_fill(0x07D8E4, 0x60, 0x93);
  word(0x0E9C, 0x7C1F);
}

Scenario set_up(uint8_t p, uint8_t db) {
  Scenario k{"", 0x008EC4, false, p, [] {
               setup_data();
               word(0x00F0, 0x1111);
               g_cpu.a = 0x9999, g_cpu.x = 0x1234, g_cpu.y = 0x5678;
             }};
  k.db = db;
  k.d = 0x0300;
  return k;
}

// The whole set-up routine is long for a run per native boundary: the
// compared runs end after the DMA, inside the first block of $8DDF; the
// effect tests run it to its end.
constexpr uint64_t kSetUpRun = 60000;

[[maybe_unused]] void set_ups(Table& t) {
  struct Case {
    uint8_t db;
    long tier;
    uint8_t p;
  } cases[] = {{0x00, 0x8ED1, kM0X0}, {0x3F, 0x8ED1, kM1X0}, {0x40, 0x8EE8, kM0X0},
               {0xBF, 0x8ED1, kM0X0}, {0xC0, 0x8EE8, kM1X0}, {0x7E, 0x8EE8, kM1X0}};
  for (const Case& c : cases) {
    Scenario k = set_up((uint8_t)(c.p | 0x43), c.db);
    t.names.push_back("8EC4 db " + hex(c.db) + " p " + hex(c.p));
    k.name = t.names.back().c_str();
    k.tier = c.tier;
    t.s.push_back(k);
  }
  stack_sweep(t, "8EC4", 0x008EC4, false, kM0X0, [] { setup_data(); }, 3);
  for (Scenario& k : t.s) k.end_after = kSetUpRun;
}

[[maybe_unused]] void check(void (*group)(Table&), size_t min_native) {
  Table t;
  group(t);
  check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

#ifndef GAME_HARNESS_CONSOLE
// The compared tables run on the bridge machine (its stack sweeps need the
// HiROM save-RAM window); the console build runs the effect tests below.
TEST(Unit8800Streams, TileStreams) { check(streams, 100); }
TEST(Unit8800Streams, PaletteLoad) { check(palettes, 50); }
TEST(Unit8800Streams, VramAndPaletteSetUp) { check(set_ups, 100); }
#endif

// ---------------------------------------------------------------- effects

#ifdef GAME_HARNESS_CONSOLE
const Ppu& ppu() { return *g_snes->ppu; }
uint16_t rom_word(uint32_t a24) { return (uint16_t)(*machine_rom(a24) | *machine_rom(a24 + 1) << 8); }
// VMAIN = $80: one word per write of the high byte, no rotation.
void expect_vmain_80() {
  EXPECT_EQ(ppu().vram_inc_on_high, 1);
  EXPECT_EQ(ppu().vram_remap, 0);
  EXPECT_EQ(ppu().vram_step, 1);
}

// $8DDF: 16 words per block, the fill word's high byte under the last eight.
TEST(Unit8800Streams, ThreePlaneTilesInVram) {
  for (uint8_t p : {kM0X0, kM1X0}) {
    Scenario k = stream(0x008DDF, p, 0x8000, 2, 0xAB00, 0x1000);
    k.name = "three planes";
    run_native(GAME_LISTING_IMAGE, k);
    for (int b = 0; b < 2; b++) {
      for (int i = 0; i < 8; i++) EXPECT_EQ(ppu().vram[0x1000 + 16 * b + i], rom_word(0x048000 + 24 * b + 2 * i));
      for (int i = 0; i < 8; i++)
        EXPECT_EQ(ppu().vram[0x1000 + 16 * b + 8 + i], 0xAB00 | *machine_rom(0x048000 + 24 * b + 16 + i));
    }
    EXPECT_EQ(g_cpu.a & (p ? 0xFF : 0xFFFF), (0x8000 + 48) & (p ? 0xFF : 0xFFFF));
    EXPECT_EQ(g_cpu.x, 0x8000 + 48);
    EXPECT_EQ(g_cpu.y, 0);
    EXPECT_EQ(g_cpu.flag_m, p ? 1 : 0);
    EXPECT_EQ(g_cpu.d, 0x0420);
  }
}

// $8E54: the 9-bit rotation; both bytes of the fill word; VMAIN $80 after.
TEST(Unit8800Streams, TwoPlaneTilesThroughTheRotation) {
  Scenario k = stream(0x008E54, kM0X0, 0x8000, 32, 0x5AA5, 0x0000);
  k.name = "two planes";
  run_native(GAME_LISTING_IMAGE, k);
  EXPECT_EQ(ppu().vram[0x0000], rom_word(0x048000));
  EXPECT_EQ(ppu().vram[0x0008], 0x5AA5);
  EXPECT_EQ(ppu().vram[0x0010], rom_word(0x048002));
  EXPECT_EQ(ppu().vram[0x0018], 0x5AA5);
  EXPECT_EQ(ppu().vram[0x0001], rom_word(0x048000 + 64));  // the 65th word, source word 32
  EXPECT_EQ(ppu().vram[0x01FF], 0x5AA5);                    // the 512th, a fill word
  expect_vmain_80();
  EXPECT_EQ(g_cpu.x, 0x8000 + 32 * 16);
}

TEST(Unit8800Streams, SetUpColours) {
  Scenario k = set_up(kM1X0, 0x00);
  k.name = "colours";
  run_native(GAME_LISTING_IMAGE, k);
  for (int c = 0; c < 8; c++) {
    uint16_t want = rom_word(0x078000 + 2 * c);
    uint16_t at = (uint16_t)((c < 4 ? 0x08 : 0x0C) + c % 4);
    if (at != 0x0D) {
      EXPECT_EQ(ppu().cgram[at], want) << at;
    }
    uint16_t at2 = (uint16_t)(at + 0x10);
    if (at2 != 0x1D) {
      EXPECT_EQ(ppu().cgram[at2], rom_word(0x078010 + 2 * c)) << at2;
    }
  }
  EXPECT_EQ(ppu().cgram[0x0D], 0x7C1F);
  EXPECT_EQ(ppu().cgram[0x1D], 0x7C1F);
  for (int row = 0; row < 6; row++)
    for (int c = 0; c < 8; c++)
      EXPECT_EQ(ppu().cgram[0x28 + 0x10 * row + c], rom_word(0x07D8E4 + 16 * row + 2 * c)) << row << " " << c;
  for (int c = 0; c < 256; c++) {
    bool written = (c >= 0x08 && c <= 0x0F) || (c >= 0x18 && c <= 0x1F) || (c >= 0x28 && c < 0x80 && (c & 0x0F) >= 8);
    if (!written) {
      EXPECT_EQ(ppu().cgram[c], 0) << c;
    }
  }
  // The tiles: block 0 at word $2000, the fill word $FF00's high byte.
  EXPECT_EQ(ppu().vram[0x2000], rom_word(0x048000));
  EXPECT_EQ(ppu().vram[0x2008], 0xFF00 | *machine_rom(0x048010));
  EXPECT_EQ(ppu().vram[0x2FFF], 0xFF00 | *machine_rom(0x048000 + 24 * 255 + 23));
  EXPECT_EQ(g_ram[0x00F0] | g_ram[0x00F1] << 8, 0xFF00);
  expect_vmain_80();
  EXPECT_EQ(g_cpu.db, 0x00);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.d, 0x0300);
}
#else
uint8_t io(uint16_t a) { return g_tm->regs[a - 0x2000]; }

// The register file: what the set-up routine and the two-plane stream leave.
TEST(Unit8800Streams, RegisterWrites) {
  Scenario k = set_up(kM0X0, 0x00);
  k.name = "set-up registers";
  run_native(GAME_LISTING_IMAGE, k);
  const uint8_t dma[] = {0x01, 0x18, 0x30, 0x80, 0x07, 0x00, 0x10};
  for (int j = 0; j < 7; j++) EXPECT_EQ(io((uint16_t)(0x4350 + j)), dma[j]) << j;
  EXPECT_EQ(io(0x420B), 0x20);
  EXPECT_EQ(io(0x2115), 0x80);
  EXPECT_EQ(io(0x2121), 0x78);
  EXPECT_EQ(io(0x2122), *machine_rom(0x07D8E4 + 0x5F));
  EXPECT_EQ(g_cpu.db, 0x00);

  Scenario s = stream(0x008E54, kM0X0, 0x8000, 1, 0x5AA5, 0x0000);
  s.name = "two-plane registers";
  run_native(GAME_LISTING_IMAGE, s);
  EXPECT_EQ(io(0x2115), 0x80);
  EXPECT_EQ(io(0x2118), 0xA5);
  EXPECT_EQ(io(0x2119), 0x5A);
}
#endif

}  // namespace

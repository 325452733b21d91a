// The glyph string drawing ($02:EB55, $EBD2, $EBEB), the glyph sheet's
// block clear ($02:EC45) and the four-slot claim ($02:EB30) on the console
// core, entered from a JSR caller in bank $02: the tiles a string leaves in
// the sheet (block clear, multiplier and tile copies run by the
// interpreter) asserted on the machine, and every scenario's native runs
// compared with interpreted ones at every boundary, with the guards
// particular to each routine on both sides.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/game/bank_02/unit_02_scenarios.h"

namespace {

using namespace unit02;

constexpr uint8_t kM1X1 = 0x30;
constexpr uint32_t kSheet = 0x7800;
constexpr uint32_t kCodes = 0x0BC000;

std::vector<uint8_t> ram(uint32_t off, size_t n) { return std::vector<uint8_t>(g_ram + off, g_ram + off + n); }

// A byte of bank $06 as the tile copy reads it: ROM from $8000, the low
// work-RAM mirror below $2000.
uint8_t bank06(uint16_t a) { return a >= 0x8000 ? *machine_rom(0x060000 | a) : g_ram[a & 0x1FFF]; }

uint16_t glyph_at(uint8_t set, uint8_t g) { return (uint16_t)((set ? 0xEFC1 : 0xBFC1) + 48 * g); }

// Glyph g's 48 bytes: a pattern of its own, in ROM or the work-RAM mirror.
void glyph(uint8_t set, uint8_t g) {
  const uint16_t at = glyph_at(set, g);
  for (int i = 0; i < 48; i++) {
    const uint16_t a = (uint16_t)(at + i);
    const uint8_t v = (uint8_t)(g * 7 + i * 13 + set + 1);
    if (a >= 0x8000)
      set_rom(0x060000 | a, {v});
    else
      g_ram[a] = v;
  }
}

// The 32-byte tile the tile copy makes of the 24 bytes at $06:at in mode m:
// bytes through the translation table (bit 3), rows of planes 0 and 1, then
// plane 2 with a zero plane 3, which bit 4 makes the union of the others.
std::vector<uint8_t> tile_of(uint16_t at, uint8_t mode) {
  std::vector<uint8_t> t;
  for (int i = 0; i < 24; i++) {
    uint8_t b = bank06((uint16_t)(at + i));
    if (mode & 0x08) b = *machine_rom(0x02E236 + b);
    t.push_back(b);
    if (i >= 16) t.push_back(0);
  }
  if (mode & 0x10)
    for (int r = 0; r < 8; r++) t[17 + 2 * r] = (uint8_t)(t[2 * r] | t[2 * r + 1] | t[16 + 2 * r]);
  return t;
}

struct Cell {
  uint8_t index, glyph, mode;
};

// The sheet as the string leaves it: what was there, the block from the
// first cell cleared, then each drawn cell's upper and lower tile in order.
std::vector<uint8_t> sheet_after(const std::vector<uint8_t>& before, uint8_t first, uint8_t set,
                                 const std::vector<Cell>& drawn) {
  std::vector<uint8_t> s = before;
  for (int k = 0; k < 8; k++)
    for (int j = 0; j < 256; j++) s[32 * first + 512 * k + j] = 0;
  for (const Cell& c : drawn) {
    const uint16_t at = glyph_at(set, c.glyph);
    const std::vector<uint8_t> up = tile_of(at, c.mode), down = tile_of((uint16_t)(at + 24), c.mode);
    std::copy(up.begin(), up.end(), s.begin() + 32 * c.index);
    std::copy(down.begin(), down.end(), s.begin() + 32 * (c.index + 16));
  }
  return s;
}

constexpr size_t kSheetBytes = 32 * (256 + 16) + 512 * 8;

// String record r with its codes at $0B:C000 and glyph base `base`.
void string(uint8_t r, uint8_t base, const std::vector<uint8_t>& codes) {
  set_rom(0x0BF08F + 4 * r, {0xFE, 0xBF, base, 0x5A});
  for (size_t i = 0; i < codes.size(); i++) set_rom(kCodes + i, {codes[i]});
}

Scenario glyph_string(const std::string& name, uint8_t first, uint8_t set, uint8_t base, std::vector<uint8_t> codes,
                      std::vector<uint8_t> glyphs, uint8_t db = 0x02) {
  Scenario k = jsr_scenario(
      "EB55 " + name, 0x02EB55, (uint8_t)(kM1X1 | 0x83), db,
      [=] {
        string(3, base, codes);
        for (uint8_t g : glyphs) glyph(set, g);
        fill(kSheet, kSheetBytes, 0x5D);
        g_ram[0x0ACA] = 3;
        g_ram[0x0ACB] = first;
        g_ram[0x0ACC] = set;
        set_regs(0x1234, 0x0056, 0x0078);
      },
      0x0A00);
  k.tier = 0x02EC4F;  // the block clear's port writes
  k.cuts_per_pc = 2;
  return k;
}

// ---------------------------------------------------------------- values

TEST(Unit02_E800GlyphsConsole, AStringDrawsItsCellsIntoTheClearedBlock) {
  struct Case {
    const char* name;
    uint8_t first, set, base;
    std::vector<uint8_t> codes;
    std::vector<Cell> drawn;
    uint8_t end;
  } cases[] = {
      {"one cell, a skip, a run",
       0x00,
       0x00,
       0x10,
       {0x05, 0xC1, 0x83, 0x27, 0x65, 0xC0},
       {{0x00, 0x15, 0x02}, {0x02, 0x17, 0x0A}, {0x03, 0x17, 0x0A}, {0x04, 0x17, 0x0A}, {0x05, 0x15, 0x1A}},
       0x70},
      // Drawn cells in the next row overwrite the lower tiles above them.
      {"two rows", 0x08, 0x80, 0xF8, {0x8A, 0x0A, 0xC0}, {}, 0x78},
      // Glyph 86 of the second set starts at $06:FFE1 and ends in the
      // work-RAM mirror; 87 lies there whole.
      {"second set across the bank end", 0x04, 0x01, 0x50, {0x06, 0x07, 0xC0}, {{0x04, 0x56, 0x02}, {0x05, 0x57, 0x02}},
       0x74},
  };
  for (auto& k : cases) {
    if (k.drawn.empty())
      for (int i = 0; i < 10; i++) k.drawn.push_back({(uint8_t)((i < 8 ? 0x08 : 0x10) + i), 0x02, 0x02});
    SCOPED_TRACE(k.name);
    std::vector<uint8_t> glyphs;
    for (const Cell& c : k.drawn) glyphs.push_back(c.glyph);
    Scenario s = glyph_string(k.name, k.first, k.set, k.base, k.codes, glyphs);
    run_called(GAME_LISTING_IMAGE, s);
    std::vector<uint8_t> before(kSheetBytes);
    for (size_t i = 0; i < before.size(); i++) before[i] = (uint8_t)(0x5D + 13 * i);
    const std::vector<uint8_t> want = sheet_after(before, k.first, k.set, k.drawn);
    const std::vector<uint8_t> got = ram(kSheet, kSheetBytes);
    size_t diff = 0;
    for (size_t i = 0; i < want.size(); i++) diff += want[i] != got[i];
    EXPECT_EQ(diff, 0u) << "sheet bytes that differ";
    const Cell& last = k.drawn.back();
    EXPECT_EQ(g_ram[0x0ACB], k.end);
    EXPECT_EQ(word(0x0A8E), kSheet + 32 * last.index + 0x0220) << "the lower tile's address + 32";
    EXPECT_EQ(word(0x0A8B), (uint16_t)(glyph_at(k.set, last.glyph) + 48));
    EXPECT_EQ(g_ram[0x0A8A], 0x06);
    EXPECT_EQ(g_ram[0x0A8D], 0x7E);
    EXPECT_EQ(g_cpu.a & 0xFF, 0x34);
    EXPECT_EQ(g_cpu.x, 0x0056);
    EXPECT_EQ(g_cpu.y, 0x0078);
    EXPECT_EQ(g_cpu.db, 0x02);
    EXPECT_EQ(g_cpu.p, kM1X1 | 0x01) << "the caller's flags, N and Z of the pulled A";
    EXPECT_EQ(g_cpu.s, 0x01F0);
  }
}

TEST(Unit02_E800GlyphsConsole, TheBlockClearZerosEightRunsAndNothingBetween) {
  for (uint8_t n : {0x00, 0x08, 0xFF}) {
    SCOPED_TRACE((int)n);
    Scenario k = jsr_scenario(
        "EC45 " + hex(n), 0x02EC45, (uint8_t)(kM1X0 | 0x41), 0x0B,
        [n] {
          fill(kSheet, 0x3000, 0x33);
          g_ram[0x0ACB] = n;
          set_regs(0x4455, 0x1111, 0x2222);
        },
        0x0A00);
    run_called(GAME_LISTING_IMAGE, k);
    const uint32_t from = kSheet + 32 * n;
    for (uint32_t a = kSheet; a < kSheet + 0x3000; a++) {
      const bool in_block = a >= from && (a - from) % 512 < 256 && a < from + 512 * 8;
      const uint8_t before = (uint8_t)(0x33 + 13 * (a - kSheet));
      if (g_ram[a] != (in_block ? 0 : before)) {
        ADD_FAILURE() << std::hex << "$7E:" << a;
        break;
      }
    }
    EXPECT_EQ(g_cpu.d, 0x0A00);
    EXPECT_EQ(g_cpu.p, kM1X0 | 0x41);
    EXPECT_EQ(g_cpu.x, 0x0000);
    EXPECT_EQ(g_cpu.y, 0x0000);
    EXPECT_EQ(g_cpu.a, (uint16_t)(kSheet + 32 * n + 0x1000));
    EXPECT_EQ(g_cpu.db, 0x0B);
  }
}

// ---------------------------------------------------------------- differential

void strings(std::vector<Scenario>& t) {
  // Skipped cells only: the string runs natively apart from the clear.
  t.push_back(glyph_string("skips", 0x10, 0x00, 0x00, {0xC0}, {}));
  t.push_back(glyph_string("skips db 7E", 0x0C, 0x80, 0x00, {0xC5, 0xC0}, {}, 0x7E));
  // Drawn cells through the interpreter, single and run codes, both sets.
  t.push_back(glyph_string("drawn", 0x00, 0x00, 0x10, {0x05, 0xC1, 0x83, 0x27, 0x65, 0x1C, 0xC0},
                           {0x15, 0x17, 0x1C}));
  t.push_back(glyph_string("set 2 wrap", 0xFC, 0x01, 0x50, {0x06, 0x87, 0x07, 0xC0}, {0x56, 0x57}));
}

// The code pointer on both sides of the I/O window: $2000 hands over at the
// first read, $1FFF (a skip below it) at the next code's.
void code_pointers(std::vector<Scenario>& t) {
  for (uint16_t x : {(uint16_t)0x1FFF, (uint16_t)0x2000}) {
    Scenario k = jsr_scenario(
        "EB55 codes at " + hex(x), 0x02EB55, kM1X1, 0x02,
        [x] {
          set_rom(0x0BF08F, {(uint8_t)(x - 2), (uint8_t)((x - 2) >> 8), 0x00, 0x00});
          g_ram[0x1FFF] = 0xC1;
          g_ram[0x0ACA] = 0;
          g_ram[0x0ACB] = 0x20;
        },
        0x0A00);
    k.tier = 0x02EC4F;
    k.cuts_per_pc = 1;
    t.push_back(k);
  }
}

void records(std::vector<Scenario>& t) {
  for (uint8_t r : {0x00, 0x01, 0xFF}) {
    Scenario k = jsr_scenario("EBD2 " + hex(r), 0x02EBD2, (uint8_t)(kM1X0 | 0xC1), 0x55, [r] {
      set_rom(0x0BF08F + 4 * r, {(uint8_t)(0x10 + r), 0x9A, 0x34, 0x12});
      set_regs((uint16_t)(0x7700 | r), 0x1111, 0x2222);
    });
    k.tier = -1;
    t.push_back(k);
  }
}

void cells(std::vector<Scenario>& t) {
  struct Case {
    uint8_t db, mode, set, index;
    long tier;
  } cases[] = {{0x0B, 0x02, 0x00, 0x21, 0x02EBFE}, {0x0B, 0x1A, 0x80, 0xFF, 0x02EBFE}, {0x0B, 0x00, 0x00, 0xFF, -1},
               {0x02, 0x0A, 0x01, 0x30, 0x02EBFE}, {0x7E, 0x02, 0x00, 0x31, 0x02E1E3}, {0x7E, 0x10, 0x00, 0x32, -1}};
  for (const Case& c : cases) {
    Scenario k = jsr_scenario(
        "EBEB " + hex(c.mode) + " " + hex(c.index), 0x02EBEB, kM1X0, c.db,
        [c] {
          g_ram[0x0A8A] = 0x06;
          g_ram[0x0A8D] = 0x7E;
          g_ram[0x0A90] = c.mode;
          g_ram[0x0ACB] = c.index;
          g_ram[0x0ACC] = c.set;
          g_ram[0x0ACF] = 0x40;
          g_ram[0x0AD0] = 0x03;
          glyph(c.set ? 1 : 0, 0x43);
          set_word(0x4216, 48 * 0x43);  // the product as memory of bank $7E
          set_regs(0x00AA, 0x1111, 0x2222);
        },
        0x0A00);
    k.tier = c.tier;
    t.push_back(k);
  }
}

void clears(std::vector<Scenario>& t) {
  for (uint8_t db : {0x0B, 0x00})
    for (uint8_t n : {0x00, 0x08, 0xFF}) {
      Scenario k = jsr_scenario(
          "EC45 " + hex(n), 0x02EC45, (uint8_t)(kM1X0 | 0x81), db,
          [n] {
            fill(kSheet, 0x3000, 0x44);
            g_ram[0x0ACB] = n;
          },
          0x0A01);
      k.tier = 0x02EC4F;
      k.cuts_per_pc = 1;  // the interpreted stores run under the routine's frame
      t.push_back(k);
    }
}

void claims(std::vector<Scenario>& t) {
  for (uint8_t db : {0x02, 0x7E})
    for (uint8_t mask : {0x00, 0x05, 0x07, 0x0F, 0xFF, 0xF2}) {
      Scenario k = jsr_scenario(
          "EB30 " + hex(mask), 0x02EB30, (uint8_t)(kM1X1 | 0xC3), db,
          [mask] {
            g_ram[0x0BC8] = mask;
            for (int i = 0; i < 4; i++) g_ram[0xEB51 + i] = (uint8_t)(0xB0 + i);
            set_regs(0x9900, 0x0012, 0x0034);
          },
          0x0B00);
      k.tier = -1;
      t.push_back(k);
    }
  // The mask byte on both sides of the I/O window.
  for (uint16_t d : {(uint16_t)0x1F37, (uint16_t)0x1F38}) {
    Scenario k = jsr_scenario(
        "EB30 d " + hex(d), 0x02EB30, kM1X1, 0x02, [] { g_ram[0x1FFF] = 0x03; }, d);
    k.tier = d == 0x1F38 ? 0x02EB3D : -1;
    t.push_back(k);
  }
}

// The entry S on both sides of the stack guard (entry S $1FFA and $1FFB).
void stack_guards(std::vector<Scenario>& t) {
  struct Fn {
    uint32_t entry;
    uint8_t p;
    long ends;
  } fns[] = {{0x02EB30, kM1X1, -1},
             {0x02EB55, kM1X1, 0x02EC4F},
             {0x02EBD2, kM1X0, -1},
             {0x02EBEB, kM1X0, 0x02EBFE},
             {0x02EC45, kM1X0, 0x02EC4F}};
  for (const Fn& f : fns)
    for (uint16_t entry_s : {(uint16_t)0x1FFA, (uint16_t)0x1FFB}) {
      Scenario k = jsr_scenario(
          hex(f.entry) + " s " + hex(entry_s), f.entry, f.p, 0x0B,
          [] {
            string(0, 0x00, {0xC0});
            g_ram[0x0A90] = 0x02;
          },
          0x0A00);
      k.s = (uint16_t)(entry_s + 2);
      k.tier = entry_s == 0x1FFB ? (long)f.entry : f.ends;
      k.cuts_per_pc = 1;
      t.push_back(k);
    }
}

TEST(Unit02_E800GlyphsConsole, GlyphStringsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  strings(t);
  check_all(GAME_LISTING_IMAGE, t, 1500);
}

TEST(Unit02_E800GlyphsConsole, CodePointersAtTheIoWindowAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  code_pointers(t);
  check_all(GAME_LISTING_IMAGE, t, 20);
}

TEST(Unit02_E800GlyphsConsole, RecordsAndCellsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  records(t);
  cells(t);
  check_all(GAME_LISTING_IMAGE, t, 100);
}

TEST(Unit02_E800GlyphsConsole, BlockClearsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  clears(t);
  check_all(GAME_LISTING_IMAGE, t, 30);
}

TEST(Unit02_E800GlyphsConsole, ClaimsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  claims(t);
  check_all(GAME_LISTING_IMAGE, t, 150);
}

TEST(Unit02_E800GlyphsConsole, TheStackGuardsAgreeAtEveryBoundary) {
  std::vector<Scenario> t;
  stack_guards(t);
  check_all(GAME_LISTING_IMAGE, t, 40);
}

}  // namespace

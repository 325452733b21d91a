// The metatile tilemap fills and redraws of $01:FE89-$FFFA on the console
// core: the transfer table preset and step ($FF82, $FFAC), the fills with
// one metatile ($FE89, $FE8D), the draw from the metatile map ($FED5) and
// the redraw around a position ($FFC2). With DB $01 every row-pair upload is
// handed over inside $01:8401 (or $01:83CC) and reaches VRAM; with DB $7E
// the DMA registers are work RAM and the routines run natively to their
// returns. Values first (called directly and under the bounce owner), then
// each group against the interpreter with a deadline at native boundaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"
#include "tests/game/harness_values.h"
#include "tests/game/bank_01/unit_01_F000_world.h"
#include "tests/game/bank_01/unit_01_F800_world.h"

namespace {

using namespace harness;
using namespace f000;
using namespace f800;

constexpr uint8_t kDecimal = 0x08;

uint16_t* vram() { return g_snes->ppu->vram; }

// The transfer table's slots 0 and 1 as $FF82 presets them, slot 0's VRAM
// address a; slot 1's is a + $20 once $FFAC has run ($FF82 leaves it).
void expect_table(uint16_t a, bool stepped = true) {
  EXPECT_EQ(g_ram[0x1A13], 0x80);
  EXPECT_EQ(word(0x1A14), a);
  EXPECT_EQ(word(0x1A16), stepped ? (uint16_t)(a + 0x20) : 0x5A5A);
  EXPECT_EQ(word(0x1A1C), 0x0900);
  EXPECT_EQ(word(0x1A1E), 0x0980);
  EXPECT_EQ(word(0x1A24), 0x0040);
  EXPECT_EQ(word(0x1A26), 0x0040);
  EXPECT_EQ(word(0x1A28), 0x0000);
  EXPECT_EQ(word(0x1A2A), 0x0000);
}

void scribble_table() {
  for (uint32_t i = 0x1A13; i < 0x1A2C; i++) g_ram[i] = 0x5A;
}

// VRAM words $4000-$5FFF marked, so that what a run leaves alone shows.
void mark_vram() {
  for (uint32_t i = 0x4000; i < 0x6000; i++) vram()[i] = (uint16_t)(0xC000 | i);
}

// The VRAM words of row pair p that the upper and lower row buffer sent,
// `cell(j)` the metatile of column j; gives the number of differing words.
template <typename F>
int row_pair_mismatches(int p, F cell) {
  int bad = 0;
  for (int j = 0; j < 16; j++) {
    const int m = cell(j);
    const uint32_t at = 0x4800 + 0x40u * p + 2u * j;
    bad += vram()[at] != built(m, 0);
    bad += vram()[at + 1] != built(m, 1);
    bad += vram()[at + 0x20] != built(m, 2);
    bad += vram()[at + 0x21] != built(m, 3);
  }
  return bad;
}

// ---------------------------------------------------------------- preset and step

TEST(Unit01_F800FillsConsole, ThePresetAndTheStepOfTheTransferTable) {
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E}) {
    Case c = make("FF82", 0x01FF82, db, [] {
      scribble_table();
      set_regs(0x1234, 0x5678, 0x9ABC);
    }, [] {
      expect_table(0x47C0, false);
      EXPECT_EQ(g_cpu.a, 0x1280);
      EXPECT_EQ(g_cpu.x, 0x47C0);
      EXPECT_EQ(g_cpu.y, 0x9ABC);
    });
    c.k.tier = -1;
    cases.push_back(c);
    struct Step {
      uint16_t at;
      uint8_t p;
      uint16_t want0, want1;
      uint8_t carry;
    } const steps[] = {{0x47C0, kM1X0, 0x4800, 0x4820, 0},
                       {0xFFC0, kM1X0, 0x0000, 0x0020, 0},
                       {0xFFA0, kM1X0, 0xFFE0, 0x0000, 1},
                       {0xFFB0, kM1X0 | 0x01, 0xFFF0, 0x0010, 1},
                       {0x1234, kM1X0 | kDecimal, 0x1274, 0x1294, 0},
                       {0x9950, kM1X0 | kDecimal, 0x9990, 0x0010, 1}};
    for (const Step& s : steps) {
      Case k = make("FFAC " + hex(s.at) + " p " + hex(s.p), 0x01FFAC, db, [s] {
        set_word(0x1A14, s.at);
        set_word(0x1A16, 0x5555);
        set_regs(0x7777, 0x5678, 0x9ABC);
      }, [s] {
        EXPECT_EQ(word(0x1A14), s.want0);
        EXPECT_EQ(word(0x1A16), s.want1);
        EXPECT_EQ(g_cpu.a, s.want1) << "the 16-bit sum stays in A";
        EXPECT_EQ(g_cpu.flag_c, s.carry) << "the second addition's carry";
        EXPECT_EQ(g_cpu.flag_m, 1);
        EXPECT_EQ(g_cpu.flag_x, 0);
      });
      k.k.p = s.p;
      k.k.tier = -1;
      cases.push_back(k);
    }
  }
  run_group(cases, 40);
}

// ---------------------------------------------------------------- fills

void fill_world(uint8_t metatile, uint8_t bits) {
  metatiles();
  g_ram[0x1A53] = bits;
  g_ram[0x1A55] = metatile;
  for (uint32_t i = 0x0900; i < 0x0A00; i++) g_ram[i] = 0xA5;
  scribble_table();
  mark_vram();
  set_regs(0x1234, 0x5678, 0x9ABC);
}

// FE89 and FE8D leave the same buffers and table; they differ in the count
// and so in the VRAM filled (DB $01: the uploads run in the interpreter).
TEST(Unit01_F800FillsConsole, TheFillsSendOneMetatileCountTimes) {
  struct Fill {
    uint32_t entry;
    int pairs;
    uint8_t metatile, bits;
  } const fills[] = {{0x01FE89, 0x20, 0x85, 0x20}, {0x01FE8D, 0x40, 0x85, 0x20}, {0x01FE8D, 0x40, 0x7F, 0x01}};
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Fill& f : fills) {
      Case c = make(hex(f.entry & 0xFFFF) + " metatile " + hex(f.metatile), f.entry, db, [f] {
        fill_world(f.metatile, f.bits);
      }, [f, db] {
        const int m = f.metatile & 0x7F;
        EXPECT_EQ(g_ram[0x1A34], f.bits);
        expect_metatile(m);
        for (int j = 0; j < 16; j++) {
          SCOPED_TRACE(j);
          EXPECT_EQ(word(0x0900 + 4 * j), built(m, 0));
          EXPECT_EQ(word(0x0902 + 4 * j), built(m, 1));
          EXPECT_EQ(word(0x0980 + 4 * j), built(m, 2));
          EXPECT_EQ(word(0x0982 + 4 * j), built(m, 3));
        }
        EXPECT_EQ(g_ram[0x0940], 0xA5);
        EXPECT_EQ(g_ram[0x09C0], 0xA5);
        expect_table((uint16_t)(0x47C0 + 0x40 * f.pairs));
        EXPECT_EQ(g_ram[0x1A2C], 0);
        EXPECT_EQ(g_cpu.flag_m, 1);
        EXPECT_EQ(g_cpu.flag_x, 0);
        EXPECT_EQ(g_cpu.s, 0x01F0);
        if (db != 0x01) {
          EXPECT_EQ(vram()[0x4800], 0xC000 | 0x4800) << "no upload without the DMA registers";
          return;
        }
        for (int p = 0; p < f.pairs; p++) EXPECT_EQ(row_pair_mismatches(p, [m](int) { return m; }), 0) << "pair " << p;
        EXPECT_EQ(vram()[0x47FF], 0xC000 | 0x47FF);
        const uint32_t end = 0x4800 + 0x40u * f.pairs;
        EXPECT_EQ(vram()[end], 0xC000 | end) << "the count ends the fill";
      });
      c.k.tier = db == 0x01 ? 0x018409 : -1;
      c.k.cuts_per_pc = 2;
      cases.push_back(c);
    }
  run_group(cases, 400);
}

// ---------------------------------------------------------------- map draw

// The map byte at index i, and the four blocks' start indices.
uint8_t map_cell(uint32_t i) { return (uint8_t)(i * 3 + (i >> 5)); }
constexpr uint16_t kBlocks[4] = {0x0000, 0x0010, 0x0200, 0x0210};
constexpr uint32_t kFlagByte = 0x0EA8 + (0xE4 >> 3);

// The block table as DB:$FF45 shows it: ROM of the data bank (its mirror in
// the image) or work RAM of bank $7E.
void block_table(uint8_t db, const uint16_t (&blocks)[4]) {
  uint8_t bytes[8];
  for (int i = 0; i < 4; i++) {
    bytes[2 * i] = (uint8_t)blocks[i];
    bytes[2 * i + 1] = (uint8_t)(blocks[i] >> 8);
  }
  if (db == 0x7E) {
    for (int i = 0; i < 8; i++) g_ram[0xFF45 + i] = bytes[i];
    return;
  }
  for (int i = 0; i < 8; i++) *machine_rom((uint32_t)(db & 0x0F) << 16 | (0xFF45 + i)) = bytes[i];
}

void draw_world(uint8_t db, uint8_t mode, bool flag) {
  metatiles();
  g_ram[0x1A53] = 0x20;
  g_ram[0x1A4C] = mode;
  for (uint32_t i = 0; i < 0x1000; i++) g_ram[0x19000 + i] = map_cell(i);
  block_table(db, kBlocks);
  g_ram[kFlagByte] = flag ? 0xFF : 0x00;
  g_ram[0x2108] = 0x11;
  set_word(0x190C, 0x1111);
  set_word(0x190E, 0x2222);
  g_ram[0x1A58] = 0x33;
  g_ram[0x1A59] = 0x44;
  scribble_table();
  mark_vram();
  set_regs(0x1234, 0x5678, 0x9ABC);
}

void expect_draw(uint8_t db, uint8_t mode, bool flag) {
  const int last = 63;
  const uint16_t index = (uint16_t)(kBlocks[last / 16] + 0x20 * (last % 16));
  for (int j = 0; j < 16; j++) {
    const int m = map_cell(index + j) & 0x7F;
    EXPECT_EQ(word(0x0900 + 4 * j), built(m, 0)) << j;
    EXPECT_EQ(word(0x0982 + 4 * j), built(m, 3)) << j;
  }
  expect_table(0x57C0);
  EXPECT_EQ(word(0x1A2F), (uint16_t)(kBlocks[3] + 0x200));
  EXPECT_EQ(g_ram[0x1A34], 0x20);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  EXPECT_EQ(g_cpu.db, db);
  if (db == 0x01) {
    for (int p = 0; p < 64; p++) {
      const uint16_t start = (uint16_t)(kBlocks[p / 16] + 0x20 * (p % 16));
      EXPECT_EQ(row_pair_mismatches(p, [start](int j) { return map_cell(start + j) & 0x7F; }), 0) << "pair " << p;
    }
    EXPECT_EQ(vram()[0x5800], 0xC000 | 0x5800);
  }
  if (mode != 6) {
    EXPECT_EQ(g_cpu.x, 8);
    EXPECT_EQ(g_ram[0x2108], 0x11);
    EXPECT_EQ(word(0x190C), 0x1111);
    EXPECT_EQ(word(0x190E), 0x2222);
    EXPECT_EQ(g_ram[0x1A58], 0x33);
    EXPECT_EQ(g_ram[0x1A59], 0x44);
    return;
  }
  if (db == 0x7E) {
    EXPECT_EQ(g_ram[0x2108], 0x49) << "BG2SC of bank $7E is work RAM";
  }
  EXPECT_EQ(word(0x190C), 0x0004);
  EXPECT_EQ(word(0x190E), 0xFFFF);
  EXPECT_EQ(g_ram[0x1A58], flag ? 6 : 3);
  EXPECT_EQ(g_ram[0x1A59], flag ? 6 : 3);
  EXPECT_EQ(g_cpu.a & 0xFF, flag ? 6 : 3);
  EXPECT_EQ(g_cpu.x, 0xFFFF);
}

// One group per DB: with $01 the uploads reach VRAM through the
// interpreter, with $7E the whole draw runs natively.
void draws(uint8_t db) {
  struct Draw {
    uint8_t mode;
    bool flag;
  } const table[] = {{7, true}, {6, false}, {6, true}};
  std::vector<Case> cases;
  for (const Draw& d : table) {
    Case c = make("FED5 mode " + hex(d.mode) + (d.flag ? " flag" : ""), 0x01FED5, db,
                  [d, db] { draw_world(db, d.mode, d.flag); }, [d, db] { expect_draw(db, d.mode, d.flag); });
    // With DB $01 the first upload hands over inside $8401 already; the
    // BG2SC store would be next.
    c.k.tier = db == 0x01 ? 0x018409 : -1;
    c.k.cuts_per_pc = 1;
    cases.push_back(c);
  }
  run_group(cases, 400);
}

TEST(Unit01_F800FillsConsole, TheDrawSendsFourBlocksFromTheMap) { draws(0x01); }
TEST(Unit01_F800FillsConsole, TheDrawRunsNativelyWithTheRegistersInWorkRam) { draws(0x7E); }

// The ROM byte that DB:addr reads for a DB whose $0000-$7FFF is ROM (bit 6
// set): its mirror in the image.
uint8_t& rom_mirror(uint8_t db, uint16_t addr) {
  const uint32_t off = ((uint32_t)(db & 0x7F) << 15 | (addr & 0x7FFF)) & 0x7FFFF;
  return *machine_rom((off >> 15) << 16 | 0x8000 | (off & 0x7FFF));
}

// The BG2SC store with DB on both sides of bit 6, against the interpreter
// (the fake machine's structure test shows where each hands over). With DB
// $40/$C0 the cells are ROM: one row pair per block, mode 6, no uploads.
TEST(Unit01_F800FillsConsole, TheBg2scStoreRunsAsTheInterpreterRunsIt) {
  std::vector<Case> cases;
  for (uint8_t db : {0x3F, 0x40, 0xBF, 0xC0})
    for (bool flag : {false, true}) {
      // A full draw for each I/O bank once.
      if (!(db & 0x40) && flag != (db == 0x3F)) continue;
      Case c = make(std::string("FED5 store") + (flag ? " flag" : ""), 0x01FED5, db, [db, flag] {
        draw_world(db, 6, flag);
        if (db & 0x40) {
          rom_mirror(db, 0x1A4C) = 6;
          rom_mirror(db, 0x1A2C) = 1;
          rom_mirror(db, 0x1A2F) = 0x40;
          rom_mirror(db, 0x1A30) = 0x00;
          for (uint16_t a = 0x1A24; a < 0x1A2C; a++) rom_mirror(db, a) = 0;
        }
      }, nullptr);
      c.k.tier = db & 0x40 ? -1 : 0x018409;
      c.k.cuts_per_pc = 1;
      cases.push_back(c);
    }
  run_group(cases, 100);
}

// ---------------------------------------------------------------- redraw

// The map cursor wrap of $FD51 for one coordinate.
uint8_t wrapped(uint8_t v, uint8_t size) {
  if (v & 0x80) return (uint8_t)(v + size);
  return v >= size ? (uint8_t)(v - size) : v;
}

constexpr uint8_t kW = 20, kH = 16;

void redraw_world(uint8_t col, uint8_t row, uint8_t mode) {
  g_ram[0x1924] = kW;
  g_ram[0x1925] = kH;
  g_ram[0x0E89] = col;
  g_ram[0x0E8A] = row;
  g_ram[0x1A4C] = mode;
  g_ram[0x19B4] = 0x00;
  g_ram[0x1A52] = 0x00;
  set_word(0x1F0E, 0);
  set_word(0x19BD, 0x5555);
  set_word(0x19BF, 0x5555);
  // Queue A sends 16 bytes of $0400 to VRAM $5000 each row; queue B nothing.
  for (uint32_t base : {0x19FAu, 0x1A13u}) {
    g_ram[base] = 0x80;
    for (int i = 0; i < 4; i++) set_word(base + 17 + 2 * i, 0);
  }
  set_word(0x19FB, 0x5000);
  set_word(0x1A03, 0x0400);
  set_word(0x1A0B, 0x0010);
  for (int i = 0; i < 16; i++) g_ram[0x0400 + i] = (uint8_t)(0x30 + i);
  mark_vram();
  set_regs(0x1234, 0x5678, 0x9ABC);
}

// The stand-in at $F9C2 noted, per row, the wrapped cursor and the row slot.
void expect_redraw(uint8_t col, uint8_t row, uint8_t db) {
  const uint8_t c0 = (uint8_t)(col - 8), r0 = (uint8_t)(row - 6);
  EXPECT_EQ(g_ram[0x192D], c0);
  EXPECT_EQ(g_ram[0x192E], (uint8_t)(r0 + 13));
  EXPECT_EQ(word(0x1F0E), 39);
  for (int i = 0; i < 13; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_ram[0x1F10 + 3 * i], wrapped(c0, kW));
    EXPECT_EQ(g_ram[0x1F11 + 3 * i], wrapped((uint8_t)(r0 + i), kH));
    EXPECT_EQ(g_ram[0x1F12 + 3 * i], i == 0 ? 15 : i - 1) << "row slot";
  }
  EXPECT_EQ(word(0x19BD), 0);
  EXPECT_EQ(word(0x19BF), 0);
  EXPECT_EQ(g_cpu.x, 0);
  EXPECT_EQ(g_cpu.flag_m, 1);
  EXPECT_EQ(g_cpu.flag_x, 0);
  EXPECT_EQ(g_cpu.s, 0x01F0);
  if (db == 0x01) {
    EXPECT_EQ(vram()[0x5000], 0x3130) << "queue A sent";
    EXPECT_EQ(vram()[0x5007], 0x3F3E);
  } else {
    EXPECT_EQ(vram()[0x5000], 0xC000 | 0x5000);
  }
}

TEST(Unit01_F800FillsConsole, TheRedrawStepsThroughThirteenRows) {
  struct Around {
    uint8_t col, row, mode;
  } const around[] = {{10, 8, 0}, {3, 2, 0}, {8, 6, 1}, {20, 0xFE, 1}, {0, 0, 0}};
  std::vector<Case> cases;
  for (uint8_t db : {0x01, 0x7E})
    for (const Around& a : around) {
      Case c = make("FFC2 at " + hex(a.col) + "," + hex(a.row) + " mode " + hex(a.mode), 0x01FFC2, db,
                    [a] { redraw_world(a.col, a.row, a.mode); }, [a, db] { expect_redraw(a.col, a.row, db); });
      c.k.tier = 0x01F9C2;
      c.k.cuts_per_pc = 2;
      cases.push_back(c);
    }
  // With D = 1 the two subtractions are decimal ($15 - 8 = $07).
  Case c = make("FFC2 decimal", 0x01FFC2, 0x7E, [] { redraw_world(0x15, 0x12, 0); }, [] {
    EXPECT_EQ(g_ram[0x192D], 0x07);
    EXPECT_EQ(g_ram[0x192E], (uint8_t)(0x06 + 13));
  });
  c.k.p = kM1X0 | kDecimal;
  c.k.tier = 0x01F9C2;
  c.k.cuts_per_pc = 2;
  cases.push_back(c);
  run_group(cases, 200);
}

// D = 1 through a whole draw: the map index steps of $FED5 and the address
// steps of $FFAC are decimal, as the interpreter runs them.
TEST(Unit01_F800FillsConsole, DecimalModeReachesTheDrawsAdditions) {
  std::vector<Case> cases;
  Case c = make("FED5 decimal", 0x01FED5, 0x7E, [] { draw_world(0x7E, 0, false); }, [] {
    EXPECT_EQ(word(0x1A2F), 0x0210 + 0x0320) << "sixteen decimal steps of $20 from $0210";
  });
  c.k.p = kM1X0 | kDecimal;
  c.k.tier = -1;
  c.k.cuts_per_pc = 1;
  cases.push_back(c);
  c = make("FE8D decimal", 0x01FE8D, 0x7E, [] { fill_world(0x05, 0); }, nullptr);
  c.k.p = kM1X0 | kDecimal;
  c.k.tier = -1;
  c.k.cuts_per_pc = 1;
  cases.push_back(c);
  run_group(cases, 100);
}

// ---------------------------------------------------------------- widths and stack

// Without M = 1, X = 0 the dispatch table has no variant: the interpreter
// runs the whole routine (entered as the dispatcher enters it).
TEST(Unit01_F800FillsConsole, OtherWidthsRunInTheInterpreter) {
  std::vector<Case> cases;
  // $FFAC and $FE7A run the same instructions whatever the widths.
  for (uint32_t at : {0x01FFACu, 0x01FE7Au})
    for (uint8_t p : {0x00, 0x10, 0x30}) {
      Case c = make("widths " + hex(at & 0xFFFF) + " p " + hex(p), at, 0x7E, [] {
        set_word(0x1A14, 0x47C0);
        set_regs(0x1234, 0x5678, 0x9ABC);
      }, [at] { EXPECT_EQ(word(0x1A14), at == 0x01FFAC ? 0x4800 : 0x47C0); });
      EXPECT_FALSE(program_has(at, p >> 5 << 1 | (p >> 4 & 1)));
      c.k.p = p;
      c.k.call = Entry::Dispatch;
      cases.push_back(c);
    }
  run_group(cases, 0);
}

// S = $1FFB at the entry hands the whole routine over; $1FFA runs its
// pushes, pulls, calls and returns natively (every later stack access of
// these routines lies at or below the entry's S).
TEST(Unit01_F800FillsConsole, TheStackGuardsStandAtTheWindowsEdge) {
  struct Start {
    uint32_t at;
    long tier;  // at S = $1FFA
  } const starts[] = {{0x01FF82, -1}, {0x01FFAC, -1}, {0x01FE89, -1},
                      {0x01FE8D, -1}, {0x01FED5, -1}, {0x01FFC2, 0x01F9C2}};
  std::vector<Case> cases;
  for (const Start& e : starts)
    for (uint16_t s : {0x1FFC, 0x1FFD}) {
      Case c = make("stack " + hex(s), e.at, 0x7E, [] {
        fill_world(0x05, 0);
        draw_world(0x7E, 0, false);
        redraw_world(10, 8, 0);
      }, nullptr);
      c.k.s = s;
      c.k.tier = s == 0x1FFD ? (long)e.at : e.tier;
      c.k.cuts_per_pc = 1;
      cases.push_back(c);
    }
  run_group(cases, 200);
}

}  // namespace

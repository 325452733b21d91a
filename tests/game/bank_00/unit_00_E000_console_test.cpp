// The work-page routines that reach the console's hardware multiplier, on
// the console core (tests/game/harness.h over SnesInit): the area clear
// $00:DF43 and the area start $00:DDF5 that calls it, the pixel offset
// $00:EB62 and the pixel write $00:E958. With an I/O bank in DB the native
// code hands over at its first multiplier access and the interpreter runs
// the rest on the real registers; the results are asserted after the run
// under the bounce owner and after a call without one, and the native runs
// are compared with interpreted ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "runtime/console/snes.h"
#include "runtime/exec/contract/cpu_state.h"
#include "tests/game/harness.h"

namespace {

using namespace harness;

const uint8_t kIoBanks[] = {0x00, 0x3F, 0x80, 0xBF};

uint16_t ram_word(uint32_t off) { return (uint16_t)(g_ram[off] | g_ram[off + 1] << 8); }
void word(uint32_t off, uint16_t v) {
  g_ram[off] = (uint8_t)v;
  g_ram[off + 1] = (uint8_t)(v >> 8);
}
std::string hex(unsigned v) {
  char b[16];
  std::snprintf(b, sizeof b, "%X", v);
  return b;
}

// Both ways a caller reaches the routine: a scheduled run under the owner,
// and a native caller's call without one.
void run_both(const Scenario& k, const std::function<void()>& expect) {
  {
    SCOPED_TRACE("under the owner");
    run_native(GAME_LISTING_IMAGE, k);
    expect();
  }
  {
    SCOPED_TRACE("called without an owner");
    run_called(GAME_LISTING_IMAGE, k);
    expect();
  }
}

// ---------------------------------------------------------------- areas

// The work page at $00B3: the factors $00B3 and $00B4 (with $00B5 the high
// byte of the word added for $00BE), cursor, $00B8, start, end mark, second
// mark, $00C0.
void page(uint8_t f3, uint8_t f4, uint16_t start, uint16_t end, uint16_t c0) {
  g_ram[0xB3] = f3, g_ram[0xB4] = f4, g_ram[0xB5] = 0x01;
  word(0xB6, 0x1111), word(0xB8, 0x7777), word(0xBA, start), word(0xBC, end), word(0xBE, 0x4444), word(0xC0, c0);
}

struct Area {
  uint8_t f3, f4;
  uint16_t start;
};
// Products that are whole 64-byte blocks: the test image's remainder of the
// block fill ($00:99BA) is a stand-in that stores nothing.
const Area kAreas[] = {{0x10, 0x08, 0x1000}, {0x08, 0x08, 0xE100}, {0x20, 0x80, 0xF000}};

// What a clear leaves: $0000 words over the product's bytes at $7F:start,
// $00FF words $2000 higher (within bank $7F), the marks, DB = $00.
void expect_cleared(const Area& a, uint16_t p_before, uint16_t d_before) {
  const uint32_t n = a.f3 * a.f4;
  const uint16_t start = a.start;
  for (uint32_t i = 0; i < n + 2; i++) {
    const uint32_t first = 0x10000 + (uint16_t)(start + i), second = 0x10000 + (uint16_t)(start + 0x2000 + i);
    if (i < n) {
      ASSERT_EQ(g_ram[first], 0x00) << "first region, byte " << i;
      ASSERT_EQ(g_ram[second], i & 1 ? 0x00 : 0xFF) << "second region, byte " << i;
    } else {
      EXPECT_EQ(g_ram[first], 0x5A) << "past the first region";
    }
  }
  const uint32_t end = start + n;
  EXPECT_EQ(ram_word(0xBC), (uint16_t)end);
  const uint16_t second = (uint16_t)(0x0100 + a.f4 + start + (end >> 16));
  EXPECT_EQ(ram_word(0xBE), second) << "word $00B4 + start + the carry of the end mark";
  EXPECT_EQ(g_cpu.a, second);
  EXPECT_EQ(g_cpu.db, 0x00);
  EXPECT_EQ(g_cpu.d, d_before);
  EXPECT_EQ(g_cpu.p, p_before);
  EXPECT_EQ(snes_read(g_snes, 0x4216) | snes_read(g_snes, 0x4217) << 8, (int)n) << "the hardware product";
}

// The start fill of a region: $5A bytes, so that the clear shows.
void dirty(uint16_t start) {
  for (uint32_t i = 0; i < 0x1100; i++) {
    g_ram[0x10000 + (uint16_t)(start + i)] = 0x5A;
    g_ram[0x10000 + (uint16_t)(start + 0x2000 + i)] = 0x6B;
  }
}

TEST(UnitE000Console, AreaClearThroughTheMultiplier) {
  for (uint8_t db : kIoBanks)
    for (const Area& a : kAreas) {
      SCOPED_TRACE(testing::Message() << std::hex << "start " << a.start << " db " << (int)db);
      Scenario k{"area clear", 0x00DF43, false, 0x03, [a] {
                   page(a.f3, a.f4, a.start, 0, 0);
                   dirty(a.start);
                   set_regs(0x1111, 0x2222, 0x3333);
                 }};
      k.db = db;
      k.d = 0x0200;
      run_both(k, [&] { expect_cleared(a, 0x03, 0x0200); });
    }
}

// A new area where the last one ended; unequal to $00C0 it is cleared
// through the multiplier, and the caller sees DB = $00.
TEST(UnitE000Console, AreaStartClearsThroughTheMultiplier) {
  for (uint8_t db : {0x00, 0x80})
    for (const Area& a : kAreas) {
      SCOPED_TRACE(testing::Message() << std::hex << "start " << a.start << " db " << (int)db);
      Scenario k{"area start", 0x00DDF5, false, 0x81, [a] {
                   page(a.f3, a.f4, 0x2222, a.start, 0x0C0C);
                   dirty(a.start);
                 }};
      k.db = db;
      k.d = 0x0100;
      run_both(k, [&] {
        expect_cleared(a, 0x81, 0x0100);
        EXPECT_EQ(ram_word(0xBA), a.start);
        EXPECT_EQ(ram_word(0xB6), a.start);
        EXPECT_EQ(ram_word(0xB8), 0x0000);
      });
    }
}

// ---------------------------------------------------------------- pixels

// The game's tables in the image: kept bits at $EAB1, the pixel's bits at
// $EAC1, colour patterns at $EB5A.
void tables() {
  for (unsigned i = 0; i < 8; i++) {
    const uint16_t bits = (uint16_t)(0x0101u << (7 - i));
    set_rom(0x00EAB1 + 2 * i, {(uint8_t)~bits, (uint8_t)(~bits >> 8)});
    set_rom(0x00EAC1 + 2 * i, {(uint8_t)bits, (uint8_t)(bits >> 8)});
  }
  const uint16_t patterns[] = {0x0000, 0x00FF, 0xFF00, 0xFFFF};
  for (unsigned c = 0; c < 4; c++) set_rom(0x00EB5A + 2 * c, {(uint8_t)patterns[c], (uint8_t)(patterns[c] >> 8)});
}

struct Pixel {
  uint16_t column;
  uint8_t row, per_row;
  uint16_t colour, offset;
};
// Column 13 of row 2 at 32 bytes a row is offset $0042; a 16-bit product
// (200 x 255) as well.
const Pixel kPixels[] = {{13, 2, 32, 2, 0x0042}, {0x0010, 200, 255, 3, 51000 + 4}, {7, 0, 9, 1, 0x0000}};

void pixel_page(const Pixel& c) {
  word(0xB6, c.column);
  g_ram[0xB8] = c.row;
  g_ram[0xB4] = c.per_row;
  word(0xBE, c.colour);
}

// With DB = $00 the offset routine runs natively only up to $EB64; the
// interpreter's multiply still gives the offset in A and at DP $62.
TEST(UnitE000Console, PixelOffsetThroughTheMultiplier) {
  for (uint8_t db : kIoBanks)
    for (const Pixel& c : kPixels) {
      SCOPED_TRACE(testing::Message() << std::hex << "column " << c.column << " row " << (int)c.row << " db "
                                      << (int)db);
      Scenario k{"offset", 0x00EB62, false, 0x00, [c] {
                   pixel_page(c);
                   set_regs(0x1111, 0x2222, 0x3333);
                 }};
      k.db = db;
      k.d = 0x005E;
      run_both(k, [&] {
        EXPECT_EQ(g_cpu.a, c.offset);
        EXPECT_EQ(ram_word(0xC0), c.offset) << "DP $62";
        EXPECT_EQ(g_cpu.x, 0x2222);
        EXPECT_EQ(g_cpu.y, 0x3333);
        EXPECT_EQ(g_cpu.flag_m, 0);
        EXPECT_EQ(g_cpu.flag_x, 0);
        EXPECT_EQ(g_cpu.db, db);
      });
    }
}

TEST(UnitE000Console, PixelWriteThroughTheMultiplier) {
  for (uint8_t db : {0x00, 0x80})
    for (const Pixel& c : kPixels) {
      SCOPED_TRACE(testing::Message() << std::hex << "column " << c.column << " row " << (int)c.row << " db "
                                      << (int)db);
      Scenario k{"pixel", 0x00E958, false, 0x00, [c] {
                   tables();
                   pixel_page(c);
                   for (uint32_t i = 0; i < 0xE000; i += 2) word(0x12000 + i, 0x5AA5);
                 }};
      k.db = db;
      k.d = 0x0300;
      run_both(k, [&] {
        const uint16_t bits = (uint16_t)(0x0101u << (7 - (c.column & 7)));
        const uint16_t patterns[] = {0x0000, 0x00FF, 0xFF00, 0xFFFF};
        const uint16_t want = (uint16_t)((0x5AA5 & ~bits) | (patterns[c.colour] & bits));
        for (int i = -4; i <= 4; i += 2) {
          if (c.offset + i < 0) continue;
          EXPECT_EQ(ram_word(0x12000 + c.offset + i), i == 0 ? want : 0x5AA5) << "word " << i;
        }
        EXPECT_EQ(ram_word(0xC0), c.offset);
        EXPECT_EQ(g_cpu.d, 0x005E);
        EXPECT_EQ(g_cpu.x, c.offset);
        EXPECT_EQ(g_cpu.y, 2 * c.colour);
        EXPECT_EQ(g_cpu.a, want);
      });
    }
}

// The same routines compared with interpreted runs on the console: an I/O
// bank at each end and one bank of plain memory (the bridge machine's runs
// cover the banks' edges).
TEST(UnitE000Console, NativeAndInterpretedRunsAgree) {
  std::deque<std::string> names;
  std::vector<Scenario> s;
  auto add = [&](std::string name, uint32_t target, uint8_t p, uint8_t db, std::function<void()> setup) -> Scenario& {
    names.push_back(std::move(name) + " db " + hex(db));
    s.push_back({names.back().c_str(), target, false, p, std::move(setup)});
    s.back().db = db;
    s.back().cuts_per_pc = 1;  // the fills' store chains repeat
    return s.back();
  };
  for (uint8_t db : {0x00, 0x7E, 0xBF}) {
    const bool io = !(db & 0x40);
    const Area a = kAreas[0];
    add("area clear", 0x00DF43, 0x00, db, [a] {
      page(a.f3, a.f4, a.start, 0, 0);
      dirty(a.start);
      snes_write(g_snes, 0x4202, 3), snes_write(g_snes, 0x4203, 0x40);  // the product $DF77 reads with DB = $00
      word(0x4216, 0x0040);
    }).tier = io ? 0xDF4D : 0x99BA;
    add("area start", 0x00DDF5, 0x00, db, [a] {
      page(a.f3, a.f4, 0x2222, a.start, 0);
      dirty(a.start);
    }).tier = io ? 0xDF4D : 0x99BA;
 for (const Pixel& c : {kPixels[0], kPixels[1]}) {
      add("offset " + hex(c.column), 0x00EB62, 0x00, db, [c] { pixel_page(c); }).tier = io ? 0xEB66 : -1;
      s.back().d = 0x005E;
      add("pixel " + hex(c.column), 0x00E958, 0x00, db, [c] {
        tables();
        pixel_page(c);
        for (unsigned i = 0; i < 8; i++) word(0xEAB1 + 2 * i, 0x0F0F), word(0xEAC1 + 2 * i, 0xF0F0);
        word(0x4216, 0x0100);
      }).tier = io ? 0xEB66 : -1;
    }
  }
  check_all(GAME_LISTING_IMAGE, s, 300);
}

}  // namespace

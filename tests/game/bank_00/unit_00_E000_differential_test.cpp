// Differential runs of the byte buffer functions of $00:E000-$E7FF and the
// pixel functions of $00:E800-$EFFF through the harness (tests/game/harness.h):
// interpreted only against native, under the bridge's bounce owner with a
// deadline at every native boundary, and called directly without an owner.
// The tables $EAB1, $EAC1 and $EB5A are the game's data: the scenarios write
// their own, in work RAM for DB = $7E and in the image for DB = $00.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/game/harness.h"

namespace {

using namespace harness;

struct Table {
  std::vector<Scenario> s;
  std::deque<std::string> names;  // the scenarios keep pointers to these

  Scenario& add(std::string name, uint32_t target, uint8_t p, std::function<void()> setup) {
    names.push_back(std::move(name));
    s.push_back({names.back().c_str(), target, false, p, std::move(setup)});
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

// The stack on both sides of the window $1FFB-$6004 at every push, pull and
// call of a routine whose stack reaches `depth` bytes below the stub's S.
void stack_sweep(Table& t, const std::string& what, uint32_t target, std::function<void()> setup, uint16_t depth) {
  for (uint16_t s = 0x1FFC; s <= 0x1FFF; s++) t.add(what + " s " + hex(s), target, 0x00, setup).s = s;
  for (uint16_t s = 0x6006; s <= 0x6006 + depth; s++) {
    Scenario& k = t.add(what + " s " + hex(s), target, 0x00, setup);
    k.s = s;
    k.sram = Sram::HiRom;
  }
}

// ---------------------------------------------------------------- $E000

void buffer(Table& t) {
  struct Record {
    uint8_t hold, db;
    uint16_t count, a;
    long tier;
  } records[] = {{0x80, 0x7E, 0x0003, 0x1241, -1}, {0xFF, 0x7E, 0x0003, 0x0000, -1}, {0x7F, 0x7E, 0x0000, 0x0041, -1},
                 {0x00, 0x7E, 0x0010, 0x8000, -1}, {0x00, 0x00, 0x0004, 0x3377, -1}, {0x00, 0x80, 0x0004, 0x3377, -1},
                 {0x00, 0x7E, 0xCA25, 0xBEEF, -1}, {0x00, 0x7E, 0xCA26, 0xBEEF, 0xE04C}, {0x00, 0x7E, 0xCA27, 0xBEEF, -1}};
  for (const Record& c : records) {
    Scenario& k = t.add("record " + hex(c.count) + " hold " + hex(c.hold) + " db " + hex(c.db), 0x00E03F, 0x00, [c] {
      g_ram[0xDD] = c.hold;
      word(0xCA, c.count);
      fill(0x35D0, 0x20, 0x11);
      fill(0xFFF0, 0x20, 0x22);
      set_regs(c.a, 0x4321, 0x1111);
    });
    k.db = c.db;
    k.tier = c.tier;
  }
  stack_sweep(t, "record", 0x00E03F, [] { set_regs(0x41, 0, 0); }, 2);

  struct Flush {
    uint16_t count;
    uint8_t hold, db;
    long tier;
  } flushes[] = {{0x0000, 0x00, 0x7E, -1}, {0x0100, 0xC1, 0x7E, -1}, {0x0005, 0x01, 0x7E, 0xA801},
                 {0x00FF, 0x80, 0x00, 0xA801}, {0x0000, 0x41, 0x80, -1}};
  for (const Flush& c : flushes) {
    Scenario& k = t.add("flush " + hex(c.count) + " hold " + hex(c.hold) + " db " + hex(c.db), 0x00E1A4, 0x83, [c] {
      g_ram[0xDD] = c.hold;
      word(0xCA, c.count);
      set_regs(0x9999, 0x1234, 0x5678);
    });
    k.db = c.db;
    k.d = 0x0300;
    k.tier = c.tier;
  }
  stack_sweep(t, "flush", 0x00E1A4, [] { word(0xCA, 3); }, 4);
}

// ---------------------------------------------------------------- $E800

// Kept bits at $EAB1, the pixel's bits at $EAC1, colour patterns at $EB5A:
// in work RAM (DB = $7E) and in the image (DB = $00).
void tables() {
  for (unsigned i = 0; i < 8; i++) {
    const uint16_t bits = (uint16_t)(0x0101u << (7 - i));
    word(0xEAB1 + 2 * i, (uint16_t)~bits);
    word(0xEAC1 + 2 * i, bits);
    set_rom(0x00EAB1 + 2 * i, {(uint8_t)~bits, (uint8_t)(~bits >> 8)});
    set_rom(0x00EAC1 + 2 * i, {(uint8_t)bits, (uint8_t)(bits >> 8)});
  }
  const uint16_t patterns[] = {0x0000, 0x00FF, 0xFF00, 0xFFFF};
  for (unsigned c = 0; c < 4; c++) {
    word(0xEB5A + 2 * c, patterns[c]);
    set_rom(0x00EB5A + 2 * c, {(uint8_t)patterns[c], (uint8_t)(patterns[c] >> 8)});
  }
}

// The pixel's page (D = $005E): column, row, bytes per row, colour; the
// "product" at $7E:4216 for DB = $7E.
void pixel_page(uint16_t column, uint8_t row, uint8_t per_row, uint16_t colour, uint16_t product) {
  word(0xB6, column);
  g_ram[0xB8] = row;
  g_ram[0xB4] = per_row;
  word(0xBE, colour);
  word(0x4216, product);
}

void pixels(Table& t) {
  struct Pixel {
    uint16_t column, colour, product;
    uint8_t db;
    long tier;
  } cases[] = {{13, 2, 0x0040, 0x7E, -1},     {0, 3, 0x0040, 0x7E, -1},     {7, 1, 0x0040, 0x7E, -1},
               {8, 3, 0x0040, 0x7E, -1},      {0x01F7, 0, 0x1000, 0x7E, -1}, {0, 3, 0xDFFE, 0x7E, -1},
               {0, 3, 0xDFFF, 0x7E, 0xE978},  {0, 3, 0xFFFF, 0x7E, 0xE978}, {0, 3, 0xE010, 0x7E, -1},
               {13, 2, 0x0040, 0x00, 0xEB66}, {13, 2, 0x0040, 0x40, -1}};
  for (const Pixel& c : cases) {
    Scenario& k = t.add("pixel " + hex(c.column) + " colour " + hex(c.colour) + " at " + hex(c.product) + " db " +
                            hex(c.db),
                        0x00E958, 0x00, [c] {
                          tables();
                          pixel_page(c.column, 2, 32, c.colour, c.product);
                          fill(0x12000, 0x100, 0x35);
                          fill(0x1FFF0, 0x10, 0x47);
                          fill(0x0000, 0x40, 0x59);
                          set_regs(0x1111, 0x2222, 0x3333);
                        });
    k.db = c.db;
    k.d = 0x0300;
    k.tier = c.tier;
  }
  stack_sweep(t, "pixel", 0x00E958, [] {
    tables();
    pixel_page(13, 2, 32, 2, 0x40);
  }, 6);

  struct Offset {
    uint16_t d, column;
    uint8_t db;
    long tier;
  } offsets[] = {{0x005E, 13, 0x7E, -1},  {0x0400, 0xFFFF, 0x7E, -1}, {0x005E, 13, 0x00, 0xEB66},
                 {0x005E, 13, 0xBF, 0xEB66}, {0x0400, 13, 0xC0, -1}};
  for (const Offset& c : offsets) {
    Scenario& k = t.add("offset " + hex(c.column) + " d " + hex(c.d) + " db " + hex(c.db), 0x00EB62, 0x09, [c] {
      fill(c.d, 0x70, 0x6A);
      word((uint16_t)(c.d + 0x58), c.column);
      word(0x4216, 0x1234);
      set_regs(0x4444, 0x5555, 0x6666);
    });
    k.db = c.db;
    k.d = c.d;
    k.tier = c.tier;
  }
  stack_sweep(t, "offset", 0x00EB62, [] {}, 4);
}

void check(void (*group)(Table&), size_t min_native) {
  Table t;
  group(t);
  check_all(GAME_LISTING_IMAGE, t.s, min_native);
}

TEST(BufferAndPixelDifferential, ByteBuffer) { check(buffer, 250); }
TEST(BufferAndPixelDifferential, PixelWrite) { check(pixels, 650); }

}  // namespace

// Differential runs of the two routines of $00:8000-$87FF that call the tile
// expander at $00:8DDF: the expander hands over at its first VRAM data
// store; called directly the routines go on natively after its return, under
// the bounce owner the rest runs interpreted. Both sides of their guards and
// the stack on both sides of $1FFB and $6004.
#include <gtest/gtest.h>

#include "tests/game/harness.h"
#include "tests/game/bank_00/unit_00_8000_fixture.h"

namespace {

using namespace harness;
using namespace unit8000;

// ---------------------------------------------------------------- $8520

[[maybe_unused]] void sprite_tiles(Table& t) {
  for (uint16_t x : {0xFFFF, 0x8000, 0x9A00})
    for (uint8_t db : {0x00, 0x7E, 0x80, 0xC0}) {
      Scenario& k = t.add("8520 x " + hex(x) + " db " + hex(db), 0x008520, false, kM0X0, [x] {
        tile_data();
        vram_port(0x80, 0x1234);
        word(0x00F0, 0xFF00);
        set_regs(0x6000, x, 0x7777);
      });
      k.db = db;
      // Without tiles the test returns at once; else VMADD, or the expander's
      // first VRAM data store.
      k.tier = x == 0xFFFF ? -1 : io_bank(db) ? 0x8525 : 0x8DEC;
    }
  stack_sweep(t, "8520", 0x008520, false, kM0X0, [] {
    tile_data();
    set_regs(0x6000, 0x8000, 0);
  }, 0x7E, 0, 6);
  stack_sweep(t, "8520 none", 0x008520, false, kM0X0, [] { set_regs(0x6000, 0xFFFF, 0); }, 0x7E, 0, 0);
}

// ---------------------------------------------------------------- $8751-$876F

[[maybe_unused]] void record_tiles(Table& t) {
  // The record at X; the words at $00:X and $00:X + 2 (the last ones at the
  // end of the work RAM or of the bank).
  for (uint16_t x : {0x0300, 0x1FFC, 0x1FFE, 0x1FFF, 0xFFFF})
    for (uint8_t db : {0x04, 0x84}) {
      if (db == 0x84 && x != 0x0300) continue;
      Scenario& k = t.add("8751 x " + hex(x) + " db " + hex(db), 0x008751, false, kM0X0, [x] {
        tile_data();
        vram_port(0x80, 0x6180);
        word(0x00F0, 0x0000);
        word(0x0300, 0x8000), word(0x0302, 0x8120);
        word(0x1FFC, 0x8060), word(0x1FFE, 0x80C0);
        set_regs(0x1234, x, 0x0033);
      });
      k.db = db;
      k.tier = x >= 0x1FFF ? 0x8752 : 0x8DEC;
    }
  stack_sweep(t, "8751", 0x008751, false, kM0X0, [] {
    tile_data();
    word(0x0300, 0x8000), word(0x0302, 0x8120);
    set_regs(0, 0x0300, 0);
  }, 0x04, 0, 5);
}

// Built once per routine (UNIT_8000_RECORD_TILES), to keep each run short.
#ifndef UNIT_8000_RECORD_TILES
TEST(Unit8000TilesDifferential, SpriteTiles) { check(sprite_tiles, 100); }
#else
TEST(Unit8000TilesDifferential, RecordTiles) { check(record_tiles, 50); }
#endif

}  // namespace

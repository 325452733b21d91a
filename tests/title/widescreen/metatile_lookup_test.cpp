// The margin builder's lookups: tiles from the RAM and cartridge tables,
// the wrap traps, the tile cache and the pattern test with its cache.
#include <gtest/gtest.h>

#include "tests/title/widescreen/metatile_field.h"

namespace {

using mt_test::Field;

class MetatileLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    mt_reset_for_test();
    ws_reset_all();
  }
  void TearDown() override {
    ws_reset_all();
    mt_reset_for_test();
  }
  // Makes the field current without serving it (flags bit 0 clear).
  static void attach(Field& f) { f.frame(0); }
};

struct Shape {
  int block_log2, sub_log2, width_log2, height_log2;
};

TEST_F(MetatileLookup, EveryTileOfTheMapComesFromTheTables) {
  for (Shape s : {Shape{1, 1, 5, 4}, Shape{2, 1, 4, 3}, Shape{2, 2, 3, 3}, Shape{3, 1, 2, 2},
                  Shape{2, 0, 5, 5}}) {
    SCOPED_TRACE(testing::Message() << s.block_log2 << "," << s.sub_log2 << "," << s.width_log2);
    Field f(s.block_log2, s.sub_log2, s.width_log2, s.height_log2);
    attach(f);
    for (int i = 0; i < 2; i++)
      for (int Y = 0; Y < f.map_tiles_high(); Y++)
        for (int X = 0; X < f.map_tiles_wide(); X++) {
          // Any pixel of the tile names it; beyond the map it repeats.
          const int px = 8 * X + (X * 5 & 7), py = 8 * Y + (Y * 3 & 7);
          ASSERT_EQ(mt_tile_at(f.layer(i), px, py), f.truth(i, X, Y)) << i << " " << X << " " << Y;
          ASSERT_EQ(mt_tile_at(f.layer(i), px + 8 * f.map_tiles_wide(), py), f.truth(i, X, Y));
        }
  }
}

TEST_F(MetatileLookup, OneEntryWorkedOutByHand) {
  // Blocks of 4 x 4 tiles, sub-blocks of 2 x 2, 16 x 8 blocks.
  Field f(2, 1, 4, 3);
  std::fill(f.wram.begin() + mt_test::kBlockMap[0], f.wram.begin() + mt_test::kBlockMap[0] + 128, 0);
  f.wram[mt_test::kBlockMap[0] + (1 << 4 | 2)] = 5;  // block (2, 1)
  // Type 5's four sub-blocks at $3000 + (5 << 3).
  for (int k = 0; k < 4; k++) f.poke16(0x3028 + 2 * k, (uint16_t)(9 + k));
  // World pixel (88, 32): sub-block (1, 0) = number 10, tile (1, 0) = index 1;
  // t = (10 << 3) + 2 + $8000.
  f.rom_poke16(0x02, 0x8052, 0x1234);
  f.load();
  attach(f);
  EXPECT_EQ(mt_tile_at(f.layer(0), 88, 32), 0x1234);
  EXPECT_EQ(mt_tile_at(f.layer(0), 95, 39), 0x1234);
}

TEST_F(MetatileLookup, SubTableWordWrapsAtTheEndOfTheBank) {
  Field f(1, 1, 2, 2);  // one sub-block per block type
  f.layout.layers[0].sub_table = 0xFFFF;
  std::fill(f.wram.begin() + mt_test::kBlockMap[0], f.wram.begin() + mt_test::kBlockMap[0] + 16, 0);
  f.wram[mt_test::kBlockMap[0] + 1] = 1;
  // Type 0: the word at $FFFF/$0000; type 1: at $0001/$0002. Bank $7F's
  // bytes would give other sub-blocks.
  f.wram[0xFFFF] = 3;
  f.wram[0x0000] = 0;
  f.wram[0x10000] = 1;
  f.wram[0x0001] = 4;
  f.wram[0x0002] = 0;
  f.wram[0x10001] = 2;
  f.wram[0x10002] = 2;
  attach(f);
  EXPECT_EQ(mt_tile_at(f.layer(0), 0, 0), mt_test::sub_tile_entry(0, 3, 0, 4));
  EXPECT_EQ(mt_tile_at(f.layer(0), 16 + 8, 8), mt_test::sub_tile_entry(0, 4, 3, 4));
}

TEST_F(MetatileLookup, RamWordsWrapAtTheEndOfTheBank) {
  Field f(1, 1, 2, 2);
  f.wram[0xFFFF] = 0x34;
  f.wram[0x0000] = 0x12;
  f.wram[0x10000] = 0x99;
  attach(f);
  EXPECT_EQ(mt_ram16(0xFFFF), 0x1234);
  EXPECT_EQ(mt_ram16(0x0110), 0);
}

TEST_F(MetatileLookup, CartridgeAddressWrapsInTheBankThePointerNames) {
  // Sub-block 0's second tile at $42:FFFF, its high byte at $42:0000 (banks
  // $40-$6F map both halves); $43:0000 would be another byte.
  Field f(1, 1, 2, 2);
  std::fill(f.wram.begin() + mt_test::kBlockMap[0], f.wram.begin() + mt_test::kBlockMap[0] + 16, 0);
  f.poke16(mt_test::kSubTable[0], 0);
  f.poke16(mt_test::kTilesPtr, 0xFFFD);
  f.wram[mt_test::kTilesPtr + 2] = 0x42;
  f.rom[mt_test::rom_offset(0x42, 0xFFFF)] = 0x56;
  f.rom[mt_test::rom_offset(0x42, 0x0000)] = 0x07;
  f.rom[mt_test::rom_offset(0x43, 0x0000)] = 0x11;
  f.load();
  attach(f);
  EXPECT_EQ(mt_tile_at(f.layer(0), 0, 0) & 0xFF, f.rom[mt_test::rom_offset(0x42, 0xFFFD)]);
  EXPECT_EQ(mt_tile_at(f.layer(0), 8, 0), 0x0756);
}

TEST_F(MetatileLookup, SecondLookupOfAKeyReadsNoCartridge) {
  Field f(2, 1, 4, 3);
  attach(f);
  g_cart_reads = 0;
  // Key 0 finds an empty cache: the stored key is the key plus 1.
  EXPECT_EQ(mt_tile_cached(f.layer(0), 0, 0), f.truth(0, 0, 0));
  EXPECT_EQ(g_cart_reads, 2u);
  EXPECT_EQ(mt_tile_cached(f.layer(0), 0, 0), f.truth(0, 0, 0));
  EXPECT_EQ(mt_tile_cached(f.layer(0), 5, 7), f.truth(0, 5, 7));
  EXPECT_EQ(mt_tile_cached(f.layer(0), 5, 7), f.truth(0, 5, 7));
  EXPECT_EQ(g_cart_reads, 4u);
  // The second layer has keys of its own.
  EXPECT_EQ(mt_tile_cached(f.layer(1), 5, 7), f.truth(1, 5, 7));
  EXPECT_EQ(g_cart_reads, 6u);
  EXPECT_EQ(mt_tile_cached(f.layer(0), 5, 7), f.truth(0, 5, 7));
  EXPECT_EQ(g_cart_reads, 6u);
}

uint32_t slot_of(uint32_t key) { return (uint32_t)(key * 0x9E3779B1u) >> 20; }

TEST_F(MetatileLookup, KeysOfOneSlotDisplaceEachOther) {
  Field f(2, 1, 4, 3);
  attach(f);
  // Tile (3, 2) and the first other tile with the same slot (beyond the
  // map's 64 x 32 tiles the map repeats).
  const uint32_t a = 3 | 2 << 10;
  int bx = -1, by = -1;
  for (int y = 0; y < 1024 && bx < 0; y++)
    for (int x = 0; x < 1024; x++)
      if ((uint32_t)(x | y << 10) != a && slot_of((uint32_t)(x | y << 10)) == slot_of(a)) {
        bx = x;
        by = y;
        break;
      }
  ASSERT_GE(bx, 0);
  mt_tile_cached(f.layer(0), 3, 2);
  mt_tile_cached(f.layer(0), 4, 2);  // another slot
  g_cart_reads = 0;
  EXPECT_EQ(mt_tile_cached(f.layer(0), bx, by), f.truth(0, bx, by));
  EXPECT_EQ(mt_tile_cached(f.layer(0), 4, 2), f.truth(0, 4, 2));
  EXPECT_EQ(g_cart_reads, 2u);
  EXPECT_EQ(mt_tile_cached(f.layer(0), 3, 2), f.truth(0, 3, 2));
  EXPECT_EQ(g_cart_reads, 4u);
}

TEST_F(MetatileLookup, ACallThatPassesTheLayoutCheckEmptiesTheCaches) {
  Field f(2, 1, 4, 3);
  attach(f);
  mt_tile_cached(f.layer(0), 5, 7);
  g_cart_reads = 0;
  MetatileLayout bad = f.layout;
  bad.width_log2 = 5;
  bad.block_log2 = 6;  // 5 + 6 = 11
  mt_margins_frame(&f.machine, f.ppu, f.wram.data(), &bad, 1, 0, 0);
  bad = f.layout;
  bad.sub_log2 = 3;
  bad.block_log2 = 2;
  mt_margins_frame(&f.machine, f.ppu, f.wram.data(), &bad, 1, 0, 0);
  EXPECT_EQ(mt_tile_cached(f.layer(0), 5, 7), f.truth(0, 5, 7));
  EXPECT_EQ(g_cart_reads, 0u);
  attach(f);
  EXPECT_EQ(mt_tile_cached(f.layer(0), 5, 7), f.truth(0, 5, 7));
  EXPECT_EQ(g_cart_reads, 2u);
}

TEST_F(MetatileLookup, LayoutLimits) {
  struct Case {
    int width_log2, height_log2, block_log2, sub_log2, valid;
  } cases[] = {
      {5, 5, 5, 2, 1}, {5, 0, 6, 2, 0}, {4, 4, 6, 2, 1}, {6, 0, 1, 1, 0}, {0, 6, 1, 1, 0},
      {1, 1, 7, 2, 0}, {1, 1, 3, 3, 0}, {1, 1, 1, 2, 0}, {0, 0, 0, 0, 1}, {4, 5, 6, 0, 0},
  };
  for (const Case& c : cases) {
    MetatileLayout l{};
    l.width_log2 = (uint8_t)c.width_log2;
    l.height_log2 = (uint8_t)c.height_log2;
    l.block_log2 = (uint8_t)c.block_log2;
    l.sub_log2 = (uint8_t)c.sub_log2;
    EXPECT_EQ(mt_layout_valid(&l), c.valid) << c.width_log2 << c.height_log2 << c.block_log2 << c.sub_log2;
  }
  EXPECT_EQ(mt_layout_valid(nullptr), 0);
}

// Patterns over a map of 2 x 2-tile blocks, one sub-block each: block type
// t is sub-block t, whose four tiles the test sets.
class MetatilePattern_ : public MetatileLookup {
 protected:
  Field f{1, 1, 2, 2};  // 4 x 4 blocks, 8 x 8 tiles
  MetatilePattern pattern{};

  void SetUp() override {
    MetatileLookup::SetUp();
    for (int t = 0; t < 16; t++) f.poke16(mt_test::kSubTable[0] + 2 * t, (uint16_t)t);
    for (int t = 0; t < 16; t++) tiles(t, 0x100 + 4 * t, 0x101 + 4 * t, 0x102 + 4 * t, 0x103 + 4 * t);
    for (int b = 0; b < 16; b++) f.wram[mt_test::kBlockMap[0] + b] = 0;
    f.layout.pattern = &pattern;
  }
  void tiles(int n, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    f.rom_poke16(0x02, (uint16_t)(0x8000 + 8 * n), a);
    f.rom_poke16(0x02, (uint16_t)(0x8002 + 8 * n), b);
    f.rom_poke16(0x02, (uint16_t)(0x8004 + 8 * n), c);
    f.rom_poke16(0x02, (uint16_t)(0x8006 + 8 * n), d);
  }
  void block(int bx, int by, uint8_t type) { f.wram[mt_test::kBlockMap[0] + by * 4 + bx] = type; }
  void start() {
    f.load();
    attach(f);
  }
};

// Top row alike, left column not: pair (0, 1), rule (0, 2).
const MetatileCellTest kTopPair[] = {{0, 1, 0}};
const MetatileCellTest kLeftRule[] = {{0, 2, 0xFFFF}};

TEST_F(MetatilePattern_, PairsAndRulesDecide) {
  pattern = {2, 2, 1, 1, kTopPair, kLeftRule};
  tiles(1, 0x10, 0x10, 0x20, 0x20);  // holds
  tiles(2, 0x10, 0x10, 0x10, 0x10);  // the rule fails
  tiles(3, 0x10, 0x11, 0x20, 0x20);  // the pair fails
  block(0, 0, 1);
  block(1, 0, 2);
  block(2, 0, 3);
  start();
  EXPECT_EQ(mt_pattern_at(0, 0), 1);
  EXPECT_EQ(mt_pattern_at(15, 15), 1);
  EXPECT_EQ(mt_pattern_at(16, 0), 0);
  EXPECT_EQ(mt_pattern_at(32, 0), 0);
  EXPECT_EQ(mt_pattern_at(0, 16), 0);
  // A pair with a value: entry(a) = entry(b) ^ value.
  const MetatileCellTest xor_pair[] = {{0, 1, 0x01}};
  pattern = {2, 2, 1, 0, xor_pair, nullptr};
  attach(f);
  EXPECT_EQ(mt_pattern_at(32, 0), 1);
  EXPECT_EQ(mt_pattern_at(0, 0), 0);
  // A cell outside the window fails the candidate.
  const MetatileCellTest outside[] = {{0, 4, 0}};
  pattern = {2, 2, 0, 1, nullptr, outside};
  attach(f);
  EXPECT_EQ(mt_pattern_at(0, 0), 0);
}

TEST_F(MetatilePattern_, NoPatternOrOutsideTheMapIsNoMatch) {
  pattern = {2, 2, 1, 1, kTopPair, kLeftRule};
  tiles(1, 0x10, 0x10, 0x20, 0x20);
  for (int b = 0; b < 16; b++) f.wram[mt_test::kBlockMap[0] + b] = 1;
  start();
  EXPECT_EQ(mt_pattern_at(63, 63), 1);
  EXPECT_EQ(mt_pattern_at(64, 0), 0);
  EXPECT_EQ(mt_pattern_at(0, 64), 0);
  EXPECT_EQ(mt_pattern_at(-1, 0), 0);
  EXPECT_EQ(mt_pattern_at(0, -1), 0);
  MetatilePattern big = {9, 8, 1, 1, kTopPair, kLeftRule};  // 72 cells
  f.layout.pattern = &big;
  attach(f);
  EXPECT_EQ(mt_pattern_at(0, 0), 0);
  f.layout.pattern = nullptr;
  attach(f);
  EXPECT_EQ(mt_pattern_at(0, 0), 0);
}

TEST_F(MetatilePattern_, QuickRejectReadsTwoTilesAndIsCached) {
  pattern = {2, 2, 1, 1, kTopPair, kLeftRule};
  tiles(3, 0x10, 0x11, 0x20, 0x20);
  tiles(1, 0x10, 0x10, 0x20, 0x20);
  block(1, 1, 3);
  block(2, 1, 1);
  start();
  g_cart_reads = 0;
  EXPECT_EQ(mt_pattern_at(16, 16), 0);
  EXPECT_EQ(g_cart_reads, 4u);  // the two tiles of the first pair only
  EXPECT_EQ(mt_pattern_at(31, 31), 0);
  EXPECT_EQ(g_cart_reads, 4u);
  g_cart_reads = 0;
  EXPECT_EQ(mt_pattern_at(32, 16), 1);
  EXPECT_EQ(g_cart_reads, 8u);  // the whole window
  EXPECT_EQ(mt_pattern_at(40, 20), 1);
  EXPECT_EQ(g_cart_reads, 8u);
  // The results stand for the frame: a pattern under which both sub-blocks
  // swap their answers changes nothing until the next frame.
  const MetatileCellTest xor_pair[] = {{0, 1, 0x01}};
  pattern = {2, 2, 1, 1, xor_pair, kLeftRule};
  EXPECT_EQ(mt_pattern_at(16, 16), 0);
  EXPECT_EQ(mt_pattern_at(32, 16), 1);
  attach(f);
  g_cart_reads = 0;
  EXPECT_EQ(mt_pattern_at(16, 16), 1);
  EXPECT_EQ(g_cart_reads, 8u);
  EXPECT_EQ(mt_pattern_at(32, 16), 0);
}

TEST_F(MetatilePattern_, TallWindowsTryTheRowsAboveAndStayInTheMap) {
  // A window of 2 x 4 tiles (two sub-blocks high): cell 0 equals cell 4 with
  // bit 10 flipped. The first pair's b lies below the first row, so there
  // is no quick reject.
  const MetatileCellTest down[] = {{0, 4, 0x0400}};
  pattern = {2, 4, 1, 0, down, nullptr};
  tiles(1, 0x0010, 0x0001, 0x0002, 0x0003);
  tiles(2, 0x0410, 0x0005, 0x0006, 0x0007);
  struct Case {
    int column_types[4];  // block types of one column, rows 0-3
    int row, expected;
  } cases[] = {
      {{1, 2, 0, 0}, 0, 1},  // the window that starts here
      {{1, 2, 0, 0}, 1, 1},  // the window that starts one sub-block up
      {{0, 1, 2, 0}, 0, 0},
      {{0, 0, 1, 2}, 3, 1},  // the last row: only the window above fits
      // The window starting in the last row would reach row 0 again.
      {{2, 0, 0, 1}, 3, 0},
      {{2, 0, 0, 1}, 0, 0},  // by - 1 above the map is skipped
  };
  for (const Case& c : cases) {
    for (int r = 0; r < 4; r++) block(1, r, (uint8_t)c.column_types[r]);
    start();
    EXPECT_EQ(mt_pattern_at(16, 16 * c.row), c.expected)
        << c.column_types[0] << c.column_types[1] << c.column_types[2] << c.column_types[3] << " row " << c.row;
  }
}

}  // namespace

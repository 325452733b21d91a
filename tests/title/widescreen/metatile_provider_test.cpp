// The margin builder's world provider: the map's bounds, the wrap boundary,
// the second layer and the repeat-pattern shift.
#include <gtest/gtest.h>

#include "tests/title/widescreen/metatile_field.h"

namespace {

using mt_test::Field;

class MetatileProvider : public ::testing::Test {
 protected:
  void SetUp() override {
    mt_reset_for_test();
    ws_reset_all();
  }
  void TearDown() override {
    ws_reset_all();
    mt_reset_for_test();
  }
};

struct Answer {
  int result;
  uint16_t entry;
};

Answer ask(const MetatileLayer* layer, int tx, int ty) {
  uint16_t out = 0xBEEF;
  int r = mt_tile_provider(const_cast<MetatileLayer*>(layer), tx, ty, &out);
  return {r, out};
}

TEST_F(MetatileProvider, MapTilesInsideTheMapNothingOutside) {
  Field f(2, 1, 5, 3);  // 128 x 32 tiles
  f.frame(0);
  for (int i = 0; i < 2; i++) {
    Answer a = ask(f.layer(i), 127, 31);
    EXPECT_EQ(a.result, 1);
    EXPECT_EQ(a.entry, f.truth(i, 127, 31));
    EXPECT_EQ(ask(f.layer(i), 128, 0).result, 0);
    EXPECT_EQ(ask(f.layer(i), 0, 32).result, 0);
    EXPECT_EQ(ask(f.layer(i), -1, 0).result, 0);
    EXPECT_EQ(ask(f.layer(i), 0, -1).result, 0);
  }
}

TEST_F(MetatileProvider, SecondLayerIsAuthoritativeWithDirectSecond) {
  Field f(2, 1, 5, 3);
  f.frame(0, 0, 1);
  Answer a = ask(f.layer(1), 40, 9);
  EXPECT_EQ(a.result, 3);
  EXPECT_EQ(a.entry, f.truth(1, 40, 9));
  EXPECT_EQ(ask(f.layer(0), 40, 9).result, 1);
  EXPECT_EQ(ask(f.layer(1), 128, 9).result, 0);
  f.frame(0, 0, 0);
  EXPECT_EQ(ask(f.layer(1), 40, 9).result, 1);
}

TEST_F(MetatileProvider, WrapBoundaryRepeatsTheColumnsBeforeIt) {
  Field f(2, 1, 5, 3);
  struct Case {
    uint16_t boundary;
    int tx, result, from;
  } cases[] = {
      {512, 63, 1, 63}, {512, 64, 3, 32}, {512, 95, 3, 63}, {512, 96, 3, 32},
      {512, 127, 3, 63}, {256, 32, 3, 0},  {256, 31, 1, 31}, {300, 64, 1, 64},
      {200, 64, 1, 64}, {0, 100, 1, 100},
  };
  for (const Case& c : cases) {
    f.frame(0, c.boundary);
    Answer a = ask(f.layer(0), c.tx, 5);
    EXPECT_EQ(a.result, c.result) << c.boundary << " " << c.tx;
    EXPECT_EQ(a.entry, f.truth(0, c.from, 5)) << c.boundary << " " << c.tx;
    // The second layer keeps its own columns.
    EXPECT_EQ(ask(f.layer(1), c.tx, 5).entry, f.truth(1, c.tx, 5));
  }
}

// A map 16 sub-blocks wide (2 x 2-tile blocks, one sub-block each) whose
// pattern is a sub-block with its top row alike and its left column not.
class MetatileShift : public MetatileProvider {
 protected:
  Field f{1, 1, 4, 2};  // 32 x 8 tiles
  const MetatileCellTest pairs[1] = {{0, 1, 0}};
  const MetatileCellTest rules[1] = {{0, 2, 0xFFFF}};
  MetatilePattern pattern{2, 2, 1, 1, pairs, rules};

  void SetUp() override {
    MetatileProvider::SetUp();
    // Block type t is sub-block t; types 1 and 15 match the pattern (with
    // tiles of their own), the others do not.
    for (int t = 0; t < 16; t++) {
      f.poke16(mt_test::kSubTable[0] + 2 * t, (uint16_t)t);
      for (int k = 0; k < 4; k++) f.rom_poke16(0x02, (uint16_t)(0x8000 + 8 * t + 2 * k), (uint16_t)(0x100 + 4 * t + k));
    }
    for (int k = 0; k < 4; k++) {
      f.rom_poke16(0x02, (uint16_t)(0x8000 + 8 * 1 + 2 * k), k < 2 ? 0x10 : 0x20);
      f.rom_poke16(0x02, (uint16_t)(0x8000 + 8 * 15 + 2 * k), k < 2 ? 0x30 : 0x40);
    }
    f.layout.pattern = &pattern;
  }
  // Pattern sub-blocks in the given columns of every row, other columns
  // each a type of its own.
  void columns(std::initializer_list<int> pattern_columns, uint16_t camera_x) {
    for (int by = 0; by < 4; by++)
      for (int bx = 0; bx < 16; bx++) f.wram[mt_test::kBlockMap[0] + by * 16 + bx] = (uint8_t)(2 + bx % 13);
    for (int bx : pattern_columns)
      for (int by = 0; by < 4; by++) f.wram[mt_test::kBlockMap[0] + by * 16 + bx] = (bx & 1) ? 1 : 15;
    f.camera(0, camera_x, 0);
    f.load();
    f.frame(0);
  }
  uint16_t tile(int tx, int ty) { return mt_tile_at(f.layer(0), 8 * tx, 8 * ty); }
};

TEST_F(MetatileShift, PatternEdgesShiftTowardsTheCamera) {
  struct Case {
    const char* what;
    std::initializer_list<int> pattern_columns;
    uint16_t camera_x;
    int tx, result, from;
  } cases[] = {
      // Right neighbour, centre at or right of s + 16: one sub-block left.
      {"right, centre past", {4, 5}, 0, 8, 2, 6},
      {"right, centre at s + 16", {12, 13}, 208 - 128, 24, 2, 22},
      {"right, centre before, left too", {10, 11, 12}, 0, 22, 2, 24},
      {"right only, centre before", {10, 11}, 0, 20, 1, 20},
      {"left only, s at or left of centre", {4, 5}, 0, 10, 1, 10},
      {"left only, s right of centre", {10, 11}, 0, 22, 2, 24},
      {"no neighbour", {4}, 0, 8, 1, 8},
      {"no pattern", {4}, 0, 12, 1, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    columns(c.pattern_columns, c.camera_x);
    Answer a = ask(f.layer(0), c.tx, 3);
    EXPECT_EQ(a.result, c.result);
    EXPECT_EQ(a.entry, tile(c.from, 3));
    if (c.from != c.tx) {
      EXPECT_NE(a.entry, tile(c.tx, 3));
    }
  }
}

TEST_F(MetatileShift, CentreExactlyAtTheNextSubBlockShiftsLeft) {
  // s = 192, hp = 16: a centre of 208 shifts, 207 does not (and there is
  // no left neighbour to shift towards).
  columns({12, 13}, 208 - 128);
  EXPECT_EQ(ask(f.layer(0), 24, 0).result, 2);
  EXPECT_EQ(ask(f.layer(0), 24, 0).entry, tile(22, 0));
  columns({12, 13}, 207 - 128);
  EXPECT_EQ(ask(f.layer(0), 24, 0).result, 1);
  EXPECT_EQ(ask(f.layer(0), 24, 0).entry, tile(24, 0));
}

TEST_F(MetatileShift, ShiftsOffTheMapHaveNoTile) {
  // A pattern in the map's first column with the centre right of it would
  // take column -2 or -1; one in the last column with a left neighbour and
  // the centre left of it would take columns 32 and 33.
  columns({0, 1}, 0);
  EXPECT_EQ(ask(f.layer(0), 0, 2).result, 0);
  EXPECT_EQ(ask(f.layer(0), 1, 2).result, 0);
  EXPECT_EQ(ask(f.layer(0), 2, 2).result, 1);  // only a left neighbour, left of the centre
  columns({14, 15}, 0);
  EXPECT_EQ(ask(f.layer(0), 30, 2).result, 0);
  EXPECT_EQ(ask(f.layer(0), 31, 2).result, 0);
}

TEST_F(MetatileShift, SecondLayerIsNeverShifted) {
  columns({4, 5}, 0);
  f.layout.layers[1] = f.layout.layers[0];
  f.frame(0);
  EXPECT_EQ(ask(f.layer(0), 8, 1).result, 2);
  Answer a = ask(f.layer(1), 8, 1);
  EXPECT_EQ(a.result, 1);
  EXPECT_EQ(a.entry, tile(8, 1));
}

}  // namespace

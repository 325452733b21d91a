// Pictures of scenes built here: hand-computed pixels, plus a CRC of the
// whole picture against a reference made by this renderer and checked by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/console/ppu/ppu.h"
#include "tests/runtime/console/ppu/ppu_test_util.h"

using ppu_test::out_of;
using ppu_test::rgb;
using ppu_test::Scene;

namespace {

// Distinct colours for CGRAM index i.
// References of the scene pictures below, made by this renderer and
// checked by eye once (PPU_TEST_WRITE_PICTURES=1 writes them).
const uint32_t CRC_WINDOWS[4] = {0x5b243d22, 0x2ec1ff36, 0x19fea89a, 0x156d11b};
const uint32_t CRC_MATHS[9] = {0x9f6a3ca2, 0xa4c64139, 0x1c973c67, 0x5ee1f6eb, 0x5ba6fe5a,
                               0x32d44019, 0x4ca8869f, 0x49a980fc, 0x17613095};
const uint32_t CRC_BRIGHTNESS[4] = {0xf7b7f56, 0x7865e9fc, 0x4914d16e, 0x4914d16e};
const uint32_t CRC_MOSAIC[12] = {0x635dc9db, 0x635dc9db, 0x635dc9db, 0x635dc9db, 0x635dc9db, 0x59311dd3,
                                 0x59311dd3, 0x59311dd3, 0x59311dd3, 0x59311dd3, 0xd23e1f57, 0xd23e1f57};
const uint32_t CRC_SLICES[3] = {0xb0e7b325, 0x46f52628, 0xb2606fc};
const uint32_t CRC_X300[2] = {0x6f9d154b, 0x9118b4c};
const uint32_t CRC_ROTATION = 0x93431c59;
const uint32_t CRC_INTERLACE[2] = {0xaf5a47f6, 0x793737d4};
const uint32_t CRC_DIRECT = 0xf6169537;
const uint32_t CRC_EXTBG[2] = {0x84ba66d, 0x757bbbf};

uint16_t hue(int i) { return rgb((i * 7 + 3) & 31, (i * 13 + 5) & 31, (i * 3 + 11) & 31); }

// The picture colour of CGRAM entry i at full brightness.
uint32_t cg(const Scene& s, int i) { return out_of(s.p->cgram[i]); }

void palette(Scene& s) {
  for (int i = 0; i < 256; i++) s.colour(i, hue(i));
  s.colour(0, rgb(2, 4, 6));
}

// Maps at $0000/$0400/$0800/$0C00, character data at $2000/$3000/$4000/$5000.
void layout(Scene& s) {
  s.w(0x00, 0x0F);
  s.w(0x07, 0x00);
  s.w(0x08, 0x04);
  s.w(0x09, 0x08);
  s.w(0x0A, 0x0C);
  s.w(0x0B, 0x32);
  s.w(0x0C, 0x54);
  s.hide_all_sprites();
}

TEST(PpuRender, Mode0LayersUseTheirOwnPaletteBlockAndDepth) {
  Scene s;
  palette(s);
  layout(s);
  s.w(0x05, 0x00);
  s.w(0x2C, 0x0F);
  const unsigned base[4] = {0x2000, 0x3000, 0x4000, 0x5000};
  const unsigned value[4] = {1, 2, 3, 1};
  for (int l = 0; l < 4; l++) {
    s.solid_tile(base[l], 1, 2, value[l]);
    for (int ty = 0; ty < 32; ty++)
      for (int k = 0; k < 4; k++) s.map(l, 2 * l + k, ty, (uint16_t)(1 | (l << 10)));
  }
  // BG4's tile column 7 with priority lies over BG3's low tiles.
  for (int ty = 0; ty < 32; ty++) s.map(3, 7, ty, (uint16_t)(1 | (3 << 10) | 0x2000));
  s.frame();
  const struct {
    int x;
    int index;
  } cases[] = {{0, 1}, {31, 1}, {32, 32 + 4 + 2}, {47, 38}, {48, 64 + 8 + 3}, {55, 75},
               {56, 96 + 12 + 1}, {63, 109}, {64, 109}, {79, 109}, {80, 0}};
  for (auto c : cases) EXPECT_EQ(s.px(c.x, 100), cg(s, c.index)) << c.x;
  EXPECT_PICTURE(s, "mode0_layers", 0xd781dc48);
}


TEST(PpuRender, Mode1Bg3PriorityBitAndSprites) {
  for (int bit3 = 0; bit3 < 2; bit3++) {
    Scene s;
    palette(s);
    layout(s);
    s.w(0x05, (uint8_t)(0x01 | (bit3 << 3)));
    s.w(0x2C, 0x15);  // BG1, BG3, sprites
    s.w(0x01, 0x03);  // sprite tiles at $6000
    s.tile(0x2000, 1, 4, [](int x, int) { return x < 4 ? 5 : 0; });
    s.solid_tile(0x4000, 1, 2, 2);
    s.solid_tile(0x6000, 0, 4, 9);
    s.fill_map(0, 1 | (2 << 10), 32, 32);       // BG1 low, palette 2: index 37 at x&7 < 4
    s.fill_map(2, 1 | (1 << 10) | 0x2000, 32, 32);  // BG3 high, palette 1: index 6
    s.sprite(0, 16, 49, 0, 0x30 | (3 << 1));    // priority 3, palette 3: index 128+48+9
    s.frame();
    EXPECT_EQ(s.px(0, 52), cg(s, bit3 ? 6 : 37));   // BG1 low over BG3 high only without bit 3
    EXPECT_EQ(s.px(4, 52), cg(s, 6));               // BG3 where BG1 is transparent
    EXPECT_EQ(s.px(16, 52), cg(s, bit3 ? 6 : 185));  // bit 3 puts BG3 high over sprites
    EXPECT_EQ(s.px(23, 57), cg(s, bit3 ? 6 : 185));
    EXPECT_EQ(s.px(16, 49), cg(s, bit3 ? 6 : 37));   // the sprite starts at line Y + 1
    EXPECT_EQ(s.px(16, 58), cg(s, bit3 ? 6 : 37));
    EXPECT_PICTURE(s, bit3 ? "mode1_bg3_front" : "mode1_bg3_back", bit3 ? 0x40d9843d : 0x141f33);
  }
}

TEST(PpuRender, Mode2OffsetPerTileStartsAfterTheFirstPartialTile) {
  Scene s;
  palette(s);
  layout(s);
  s.w(0x05, 0x02);
  s.w(0x2C, 0x01);
  for (int t = 0; t < 64; t++) s.solid_tile(0x2000, t, 4, 1 + (t % 15));
  for (int ty = 0; ty < 64; ty++)
    for (int tx = 0; tx < 32; tx++) s.map(0, tx, ty, (uint16_t)((tx + 2 * ty) & 63));
  s.w16(0x0D, 5);  // BG1 HOFS 5
  // BG3 row for horizontal offsets (BG3VOFS - 1 = map row 31) and vertical
  // offsets (row 0): column 0 moves BG1 by 16 pixels and 8 lines.
  s.map(2, 0, 31, (uint16_t)(0x2000 | 16));
  s.map(2, 0, 0, (uint16_t)(0x2000 | 7));
  s.frame();
  // Line 1: map row 0 at columns 0-2 (tile (0 + 5) / 8 = 0), then column 3
  // reads map column (3 + 16 + 5) / 8 = 3 on map row (1 + 8) / 8 = 1.
  EXPECT_EQ(s.px(0, 1), cg(s, 1 + 0));
  EXPECT_EQ(s.px(2, 1), cg(s, 1 + 0));
  EXPECT_EQ(s.px(3, 1), cg(s, 1 + ((3 + 2 * 1) % 15)));
  // Column 11 starts the next tile: BG3 column (11 - 1) / 8 = 1 holds nothing.
  EXPECT_EQ(s.px(11, 1), cg(s, 1 + 2));
  EXPECT_PICTURE(s, "mode2_offset_per_tile", 0xdd6247c8);
}

TEST(PpuRender, Mode3EightBitLayerOverFourBitLayer) {
  Scene s;
  palette(s);
  layout(s);
  s.w(0x05, 0x03);
  s.w(0x2C, 0x03);
  s.tile(0x2000, 1, 8, [](int x, int y) { return x < 4 ? 0 : 200 + y; });
  s.solid_tile(0x3000, 1, 4, 3);
  s.fill_map(0, 1 | (5 << 10), 32, 32);  // the palette does not move an 8-bit pixel
  s.fill_map(1, 1 | (2 << 10), 32, 32);
  s.frame();
  EXPECT_EQ(s.px(4, 1), cg(s, 201));  // line L shows pixel row L
  EXPECT_EQ(s.px(5, 3), cg(s, 203));
  EXPECT_EQ(s.px(0, 1), cg(s, 32 + 3));
  EXPECT_PICTURE(s, "mode3_layers", 0xe0ba5c54);
}

TEST(PpuRender, Mode7WrapTransparentAndTileZero) {
  const struct {
    uint8_t m7sel;
    int outside_index;  // -1 backdrop
    const char* name;
    uint32_t crc;
  } cases[] = {{0x00, 11, "mode7_wrap", 0xf4b90c4},
      {0x80, -1, "mode7_transparent", 0xe0bb258b},
      {0xC0, 9, "mode7_tile0", 0x746eff17}};
  for (auto c : cases) {
    Scene s;
    palette(s);
    layout(s);
    s.w(0x05, 0x07);
    s.w(0x2C, 0x01);
    s.w(0x1A, c.m7sel);
    s.w16(0x1B, 0x0100);
    s.w16(0x1E, 0x0100);
    s.w16(0x0D, (uint16_t)(-8 & 0x1FFF));  // M7HOFS = -8
    for (int i = 0; i < 128 * 128; i++) s.p->vram[i] = 2;  // map: tile 2 everywhere
    s.p->vram[0] = 1;                                       // map (0, 0): tile 1
    for (int i = 0; i < 64; i++) {
      s.p->vram[0 * 64 + i] |= (uint16_t)(9 << 8);
      s.p->vram[1 * 64 + i] |= (uint16_t)(7 << 8);
      s.p->vram[2 * 64 + i] |= (uint16_t)(11 << 8);
    }
    s.frame();
    uint32_t outside = c.outside_index < 0 ? cg(s, 0) : cg(s, c.outside_index);
    EXPECT_EQ(s.px(0, 1), outside) << c.name;
    EXPECT_EQ(s.px(7, 1), outside) << c.name;
    EXPECT_EQ(s.px(8, 1), cg(s, 7)) << c.name;
    EXPECT_EQ(s.px(16, 1), cg(s, 11)) << c.name;
    EXPECT_EQ(s.px(8, 7), cg(s, 7)) << c.name;   // line L shows texel row L
    EXPECT_EQ(s.px(8, 8), cg(s, 11)) << c.name;  // row 8: the next map row
    EXPECT_PICTURE(s, c.name, c.crc);
  }
}

TEST(PpuRender, MapWrapsIntoTheWideColumns) {
  Scene s(64);
  palette(s);
  layout(s);
  s.w(0x05, 0x01);
  s.w(0x2C, 0x01);
  for (int t = 0; t < 32; t++) s.solid_tile(0x2000, t, 4, 1 + t % 15);
  for (int ty = 0; ty < 32; ty++)
    for (int tx = 0; tx < 32; tx++) s.map(0, tx, ty, (uint16_t)(tx | ((tx / 15) << 10)));
  s.w16(0x0D, 3);
  s.frame();
  auto index_at = [](int map_x) {
    int tx = (map_x & 255) / 8;
    return 16 * (tx / 15) + 1 + tx % 15;
  };
  EXPECT_EQ(s.px(-1, 10), cg(s, index_at(255 + 3)));
  EXPECT_EQ(s.px(256, 10), cg(s, index_at(3)));
  EXPECT_EQ(s.px(-64, 10), cg(s, index_at(-64 + 3)));
  EXPECT_EQ(s.px(319, 10), cg(s, index_at(319 + 3)));
  EXPECT_EQ(s.width(), 384);
  EXPECT_PICTURE(s, "map_wrap_wide", 0x83d2576);
}

TEST(PpuRender, Bg3StaysInsideTheConsoleColumns) {
  Scene s(64);
  palette(s);
  layout(s);
  s.w(0x05, 0x01);
  s.w(0x2C, 0x04);
  s.solid_tile(0x4000, 1, 2, 1);
  s.fill_map(2, 1, 32, 32);
  s.frame(10);
  EXPECT_EQ(s.px(-1, 5), cg(s, 0));
  EXPECT_EQ(s.px(0, 5), cg(s, 1));
  EXPECT_EQ(s.px(255, 5), cg(s, 1));
  EXPECT_EQ(s.px(256, 5), cg(s, 0));
}

TEST(PpuRender, Mode0Bg4TakesItsOwnColourMathsBit) {
  Scene s;
  palette(s);
  layout(s);
  s.w(0x05, 0x00);
  s.w(0x2C, 0x0A);  // BG2 and BG4
  s.solid_tile(0x3000, 1, 2, 1);
  s.solid_tile(0x5000, 1, 2, 1);
  for (int ty = 0; ty < 32; ty++) {
    s.map(1, 0, ty, 1);  // BG2 at x 0-7 ($71 depth, low nibble 1)
    s.map(3, 1, ty, 1);  // BG4 at x 8-15 ($11, low nibble 1 too)
  }
  s.colour(32 + 1, rgb(10, 10, 10));
  s.colour(96 + 1, rgb(10, 10, 10));
  s.w(0x32, 0xE0 | 5);
  s.w(0x31, 0x08);  // maths on BG4 only
  s.frame(10);
  EXPECT_EQ(s.px(0, 5), out_of(rgb(10, 10, 10)));
  EXPECT_EQ(s.px(8, 5), out_of(rgb(15, 15, 15)));
  uint32_t span = s.px(8, 5);
  ppu_reference_line(s.p, 5);
  EXPECT_EQ(s.px(8, 5), span);
}

TEST(PpuRender, ExtraColumnRules) {
  // BG1's map column c (8 pixels) shows index 1 + c % 15 in palette c / 15.
  auto index_at = [](int map_x) {
    int tx = (map_x & 255) / 8;
    return 16 * (tx / 15) + 1 + tx % 15;
  };
  enum Rule { kBlank, kMirror, kWrapLines, kNudge, kRemap, kHud };
  const struct {
    Rule rule;
    int x;
    int map_x;  // -1: backdrop
  } cases[] = {
      {kBlank, -1, -1},     {kBlank, 256, -1},      {kBlank, 0, 0},
      {kMirror, -1, 1},     {kMirror, -64, 64},     {kMirror, 256, 254},
      {kWrapLines, -1, 255}, {kWrapLines, 300, 44},
      {kNudge, -1, 255 - 16}, {kNudge, 0, 0},       {kNudge, 256, 256 + 8},
      // Columns -64..-1 show centre columns 0..31 doubled; 256..319 nothing.
      {kRemap, -64, 0},     {kRemap, -61, 1},       {kRemap, -1, 31},  {kRemap, 256, -1},
      // A HUD from 16 to 240: its left part moves to -64, its right part to 304.
      {kHud, -64, 0},       {kHud, -49, 15},        {kHud, -48, -1},   {kHud, 15, -1},
      {kHud, 16, 16},       {kHud, 239, 239},       {kHud, 240, -1},   {kHud, 304, 240},
      {kHud, 319, 255},
  };
  for (auto c : cases) {
    Scene s(64);
    palette(s);
    layout(s);
    s.w(0x05, 0x01);
    s.w(0x2C, 0x01);
    for (int t = 0; t < 32; t++) s.solid_tile(0x2000, t, 4, 1 + t % 15);
    for (int ty = 0; ty < 32; ty++)
      for (int tx = 0; tx < 32; tx++) s.map(0, tx, ty, (uint16_t)(tx | ((tx / 15) << 10)));
    switch (c.rule) {
      case kBlank: column_blank_mask(s.p, 0x01); break;
      case kMirror: column_mirror_mask(s.p, 0x01); break;
      case kWrapLines: column_mirror_lines(s.p, 0, 5, 20); break;
      case kNudge: column_nudge_set(s.p, 0, 16, 8); break;
      case kHud: hud_rect_set(s.p, 1, 0, 5, 20, 16, 240); break;
      case kRemap: {
        const PpuRemapSegment seg = {0, 32, -64, 0};
        column_remap_set(s.p, 2, 0, 1, 30, &seg, 1);
        break;
      }
    }
    s.frame(30);
    SCOPED_TRACE(testing::Message() << int(c.rule) << " " << c.x);
    EXPECT_EQ(s.px(c.x, 10), cg(s, c.map_x < 0 ? 0 : index_at(c.map_x)));
    if (c.rule == kHud) {  // the reference renderer places the HUD alike
      uint32_t span = s.px(c.x, 10);
      s.line(10);
      ppu_reference_line(s.p, 10);
      EXPECT_EQ(s.px(c.x, 10), span);
    }
    // Outside the mirror lines the layer is drawn natively again.
    if (c.rule == kWrapLines) {
      EXPECT_EQ(s.px(c.x, 25), cg(s, index_at(c.x)));
    }
  }
}

TEST(PpuRender, BigTilesAndFlips) {
  Scene s;
  palette(s);
  layout(s);
  s.w(0x05, 0x11);  // mode 1, BG1 16x16
  s.w(0x2C, 0x03);
  s.solid_tile(0x2000, 0x20, 4, 1);
  s.solid_tile(0x2000, 0x21, 4, 2);
  s.solid_tile(0x2000, 0x30, 4, 3);
  s.solid_tile(0x2000, 0x31, 4, 4);
  s.map(0, 0, 0, 0x20);
  s.map(0, 1, 0, 0x20 | 0x4000);
  s.map(0, 2, 0, 0x20 | 0x8000);
  s.map(0, 3, 0, 0x20 | 0xC000);
  // BG2 8x8: pixel x has colour x + 1; flips reverse rows and columns.
  s.tile(0x3000, 1, 4, [](int x, int y) { return y == 0 ? x + 1 : 9; });
  for (int tx = 0; tx < 4; tx++) s.map(1, 8 + tx, 4, (uint16_t)(1 | (tx << 14)));
  s.frame();
  const struct {
    int x, line, value;
  } cases[] = {{0, 1, 1},   {8, 1, 2},   {0, 9, 3},   {15, 15, 4},  // plain
               {16, 1, 2},  {24, 1, 1},  {16, 9, 4},               // h flip
               {32, 1, 3},  {40, 1, 4},  {32, 9, 1},               // v flip
               {48, 1, 4},  {56, 1, 3},  {48, 15, 2}};             // both
  for (auto c : cases) EXPECT_EQ(s.px(c.x, c.line), cg(s, c.value)) << c.x << "," << c.line;
  // BG2 map row 4 (lines 32-39): tile column 9 is mirrored, 10 flipped
  // vertically.
  EXPECT_EQ(s.px(64 + 0, 32), cg(s, 1));
  EXPECT_EQ(s.px(64 + 8 + 0, 32), cg(s, 8));
  EXPECT_EQ(s.px(64 + 16, 32), cg(s, 9));
  EXPECT_EQ(s.px(64 + 16 + 2, 39), cg(s, 3));
  EXPECT_PICTURE(s, "big_tiles_flips", 0xf9958660);
}


// Mode 1 with BG1 of one solid colour (index 1) on the main screen.
void solid_bg1(Scene& s) {
  palette(s);
  layout(s);
  s.w(0x05, 0x01);
  s.w(0x2C, 0x01);
  s.solid_tile(0x2000, 1, 4, 1);
  s.fill_map(0, 1, 32, 32);
}

TEST(PpuRender, WindowEdgesReachIntoTheWideColumns) {
  const struct {
    int wide;
    uint8_t w12sel;
    int hidden_from, hidden_to;  // inclusive
    uint32_t crc;
  } cases[] = {{64, 0x02, -64, 100, 0x63c4e20f},
               {0, 0x02, 0, 100, 0xb427e51},
               {64, 0x03, 101, 319, 0x6d81ee52}};
  for (auto c : cases) {
    Scene s(c.wide);
    solid_bg1(s);
    s.w(0x2E, 0x01);
    s.w(0x23, c.w12sel);
    s.w(0x26, 0);
    s.w(0x27, 100);
    s.frame();
    for (int x = -c.wide; x < 256 + c.wide; x++) {
      bool hidden = x >= c.hidden_from && x <= c.hidden_to;
      ASSERT_EQ(s.px(x, 50), cg(s, hidden ? 0 : 1)) << c.wide << " " << x;
    }
    EXPECT_PICTURE(s, "window_" + std::to_string(c.wide) + "_" + std::to_string(c.w12sel), c.crc);
  }
}

TEST(PpuRender, TwoWindowsCombineByTheLayerLogic) {
  // Window 1 covers 50..100, window 2 covers 80..200.
  const struct {
    uint8_t logic;
    bool hidden_at[4];  // columns 60, 90, 150, 250
  } cases[] = {{0, {true, true, true, false}},
               {1, {false, true, false, false}},
               {2, {true, false, true, false}},
               {3, {false, true, false, true}}};
  for (auto c : cases) {
    Scene s;
    solid_bg1(s);
    s.w(0x2E, 0x01);
    s.w(0x23, 0x0A);
    s.w(0x26, 50);
    s.w(0x27, 100);
    s.w(0x28, 80);
    s.w(0x29, 200);
    s.w(0x2A, c.logic);
    s.frame(60);
    const int xs[4] = {60, 90, 150, 250};
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(s.px(xs[i], 60), cg(s, c.hidden_at[i] ? 0 : 1)) << int(c.logic) << " " << xs[i];
    EXPECT_PICTURE(s, "window_logic_" + std::to_string(c.logic), CRC_WINDOWS[c.logic]);
  }
}

TEST(PpuRender, ColourMaths) {
  const uint16_t M = rgb(20, 10, 4), S = rgb(8, 30, 2), F = rgb(1, 2, 3);
  const struct {
    uint8_t cgwsel, cgadsub;
    uint16_t with_sub, over_sub_backdrop, backdrop;
  } cases[] = {
      {0x02, 0x01, rgb(28, 31, 6), rgb(21, 12, 7), rgb(2, 4, 6)},   // add the sub screen
      {0x02, 0x41, rgb(14, 20, 3), rgb(21, 12, 7), rgb(2, 4, 6)},   // half, not over the backdrop
      {0x02, 0x81, rgb(12, 0, 2), rgb(19, 8, 1), rgb(2, 4, 6)},     // subtract, floor 0
      {0x02, 0xC1, rgb(6, 0, 1), rgb(19, 8, 1), rgb(2, 4, 6)},      // subtract and halve
      {0x00, 0x41, rgb(10, 6, 3), rgb(10, 6, 3), rgb(2, 4, 6)},     // fixed colour, halved
      {0xC0, 0x00, 0, 0, 0},                                        // clip everything
      {0xC2, 0x41, S, F, 0},                                        // clipped main plus sub, whole
      {0x32, 0x01, M, M, rgb(2, 4, 6)},                             // maths never
      {0x00, 0x20, M, M, rgb(3, 6, 9)},                             // backdrop only
  };
  for (const auto& c : cases) {
    const int k = int(&c - cases);
    Scene s;
    solid_bg1(s);
    s.colour(1, M);
    s.colour(17, S);
    s.solid_tile(0x3000, 1, 4, 1);
    for (int ty = 0; ty < 32; ty++)
      for (int tx = 0; tx < 8; tx++) s.map(1, tx, ty, (uint16_t)(1 | (1 << 10)));  // BG2: x 0-63
    for (int ty = 0; ty < 32; ty++)
      for (int tx = 24; tx < 32; tx++) s.map(0, tx, ty, 0);  // BG1 leaves x 192-255 to the backdrop
    s.w(0x2D, 0x02);
    s.w(0x32, 0x20 | 1);
    s.w(0x32, 0x40 | 2);
    s.w(0x32, 0x80 | 3);
    s.w(0x30, c.cgwsel);
    s.w(0x31, c.cgadsub);
    s.frame(20);
    SCOPED_TRACE(testing::Message() << std::hex << int(c.cgwsel) << " " << int(c.cgadsub));
    EXPECT_EQ(s.px(10, 20), out_of(c.with_sub));
    EXPECT_EQ(s.px(80, 20), out_of(c.over_sub_backdrop));
    EXPECT_EQ(s.px(200, 20), out_of(c.backdrop));
    EXPECT_PICTURE(s, "colour_maths_" + std::to_string(k), CRC_MATHS[k]);
    // The reference renderer agrees.
    uint32_t span[3] = {s.px(10, 20), s.px(80, 20), s.px(200, 20)};
    ppu_reference_line(s.p, 20);
    EXPECT_EQ(s.px(10, 20), span[0]);
    EXPECT_EQ(s.px(80, 20), span[1]);
    EXPECT_EQ(s.px(200, 20), span[2]);
  }
}

TEST(PpuRender, BrightnessAndForcedBlank) {
  const struct {
    uint8_t inidisp;
    uint32_t expected;
  } cases[] = {{0x0F, 0xFF0800}, {0x08, 0x8C0800}, {0x00, 0x000000}, {0x8F, 0x000000}};
  for (const auto& c : cases) {
    const int k = int(&c - cases);
    Scene s(64);
    layout(s);
    s.colour(0, rgb(31, 1, 0));
    s.w(0x00, c.inidisp);
    // 40 sprites on line 10: the sprite pass does not run under forced blank.
    for (int n = 0; n < 40; n++) s.sprite(n, 6 * n, 9, 0, 0);
    s.w(0x2C, 0x10);
    s.frame(20);
    for (int x = -64; x < 320; x++) ASSERT_EQ(s.px(x, 10), c.expected) << x;
    EXPECT_EQ(ppu_read(s.p, 0x3E), (c.inidisp & 0x80) ? 0x01 : 0x41);
    EXPECT_PICTURE(s, "brightness_" + std::to_string(k), CRC_BRIGHTNESS[k]);
  }
  EXPECT_EQ(ppu_colour_value(31, 15), 255);
  EXPECT_EQ(ppu_colour_value(1, 15), 8);
  EXPECT_EQ(ppu_colour_value(31, 8), 140);
}

TEST(PpuRender, MosaicBlocks) {
  const struct {
    uint8_t mosaic;
    int line;
    int x;
    int value;
  } cases[] = {
      // Blocks of lines count from line 1: size 4 blocks lines 1-4 and 5-8,
      // size 3 lines 1-3 and 4-6; odd lines show the tile's odd rows.
      {0x31, 5, 0, 8},  {0x31, 5, 3, 8},  {0x31, 5, 4, 12}, {0x31, 7, 9, 8},  {0x31, 3, 6, 12},
      {0x21, 4, 0, 1},  {0x21, 4, 2, 1},  {0x21, 4, 3, 4},  {0x21, 5, 5, 4},  {0x21, 6, 6, 7},
      {0x01, 5, 3, 11}, {0x30, 5, 3, 11},  // size 1, or no layer bit: no mosaic
  };
  for (const auto& c : cases) {
    const int k = int(&c - cases);
    Scene s;
    palette(s);
    layout(s);
    s.w(0x05, 0x01);
    s.w(0x2C, 0x01);
    s.w(0x06, c.mosaic);
    s.tile(0x2000, 1, 4, [](int x, int y) { return 1 + x + (y & 1) * 7; });
    s.fill_map(0, 1, 32, 32);
    s.frame(10);
    EXPECT_EQ(s.px(c.x, c.line), cg(s, c.value))
        << std::hex << int(c.mosaic) << std::dec << " line " << c.line << " x " << c.x;
    EXPECT_PICTURE(s, "mosaic_" + std::to_string(k), CRC_MOSAIC[k]);
  }
}


// Sprites only, tiles at $6000: tile 0 solid colour 1, tiles 0-1 and
// 16-17 make a solid 16x16 sprite.
void sprite_scene(Scene& s) {
  palette(s);
  layout(s);
  s.w(0x05, 0x01);
  s.w(0x01, 0x03);
  s.w(0x2C, 0x10);
  for (int t : {0, 1, 16, 17}) s.solid_tile(0x6000, (unsigned)t, 4, 1);
}
int sprite_index(int palette) { return 128 + 16 * palette + 1; }

TEST(PpuSprites, ThirtyThreeSpritesOnALine) {
  for (int wide : {0, 64}) {
    Scene s(wide);
    sprite_scene(s);
    for (int n = 0; n < 33; n++) s.sprite(n, 7 * n, 9, 0, (n & 7) << 1);
    s.sprite(33, 260, 9, 0, 5 << 1);  // wholly in the right columns: not counted
    s.frame(20);
    SCOPED_TRACE(wide);
    EXPECT_EQ(s.px(0, 10), cg(s, sprite_index(0)));
    EXPECT_EQ(s.px(224, 10), cg(s, sprite_index(31 & 7)));
    EXPECT_EQ(s.px(225, 10), cg(s, 0));  // sprite 32, the 33rd, is dropped
    EXPECT_EQ(s.px(231, 10), cg(s, 0));
    if (wide) {
      EXPECT_EQ(s.px(260, 10), cg(s, sprite_index(5)));
    }
    EXPECT_EQ(ppu_read(s.p, 0x3E), 0x41);  // range over
    EXPECT_PICTURE(s, wide ? "sprites33_wide" : "sprites33", wide ? 0xeb865943 : 0x6aafdcbd);
  }
}

TEST(PpuSprites, ThirtyFiveSlicesOnALine) {
  const struct {
    int wide;
    uint32_t render_flags;
    bool first_drawn, left_drawn;
    uint8_t stat77;
  } cases[] = {{0, 0, false, false, 0x81}, {64, 0, false, true, 0x81}, {0, 8, true, false, 0x01}};
  for (const auto& c : cases) {
    const int k = int(&c - cases);
    Scene s(c.wide);
    ppu_set_output(s.p, s.picture.data(), s.stride * 4, c.render_flags);
    sprite_scene(s);
    s.sprite(0, -40, 9, 0, 0, true);  // left columns only: never counted
    for (int n = 1; n <= 18; n++) s.sprite(n, 14 * (n - 1), 9, 0, (n & 7) << 1, true);
    s.frame(20);
    SCOPED_TRACE(testing::Message() << c.wide << " " << c.render_flags);
    // Slices are counted from the last sprite: sprite 1's two slices are the
    // 35th and 36th.
    EXPECT_EQ(s.px(0, 10), cg(s, c.first_drawn ? sprite_index(1) : 0));
    EXPECT_EQ(s.px(16, 10), cg(s, sprite_index(2)));
    EXPECT_EQ(s.px(253, 10), cg(s, sprite_index(18 & 7)));
    if (c.wide) {
      EXPECT_EQ(s.px(-40, 10), cg(s, c.left_drawn ? sprite_index(0) : 0));
    }
    EXPECT_EQ(ppu_read(s.p, 0x3E), c.stat77);
    EXPECT_PICTURE(s, "slices_" + std::to_string(k), CRC_SLICES[k]);
  }
}

TEST(PpuSprites, PlacementPastColumn255) {
  for (int wide : {0, 64}) {
    Scene s(wide);
    sprite_scene(s);
    s.sprite(0, 300, 9, 0, 3 << 1);
    s.frame(20);
    EXPECT_EQ(sprite_x(s.p, 0), wide ? 300 : -212);
    for (int x = -wide; x < 256 + wide; x++)
      ASSERT_EQ(s.px(x, 10), cg(s, (wide && x >= 300 && x < 308) ? sprite_index(3) : 0)) << x;
    EXPECT_PICTURE(s, "sprite_x300_" + std::to_string(wide), wide ? CRC_X300[1] : CRC_X300[0]);
  }
}

TEST(PpuSprites, WidescreenPlacementRules) {
  Scene s(64);
  sprite_scene(s);
  s.sprite(0, 300, 9, 0, 1 << 1);   // X 300 with bit 8
  s.sprite(1, 260, 29, 0, 2 << 1);  // X 260 with bit 8
  s.sprite(2, 500, 49, 0, 3 << 1, true);  // 16 wide at -12: partly left of column 0
  uint8_t right[16] = {0x02};       // only sprite 1 may stand on the right
  sprite_right_mask(s.p, right);
  uint8_t exempt[16] = {0};
  sprite_edge_exempt_mask(s.p, exempt);
  s.frame(60);
  EXPECT_EQ(sprite_x(s.p, 0), 300 - 512);
  EXPECT_EQ(s.px(300, 10), cg(s, 0));
  EXPECT_EQ(s.px(260, 30), cg(s, sprite_index(2)));
  EXPECT_EQ(s.px(-12, 50), cg(s, 0));  // cut at column 0
  EXPECT_EQ(s.px(0, 50), cg(s, sprite_index(3)));
  // An override gives an unwrapped X while the written X matches its low 9
  // bits; a CPU write of the position word drops it.
  sprite_right_mask(s.p, nullptr);
  sprite_x_override_enable(s.p, 1);
  sprite_x_override(s.p, 0, 300 + 512);
  EXPECT_EQ(sprite_x(s.p, 0), 812);
  s.w(0x02, 0);
  s.w(0x03, 0);
  s.w(0x04, 44);
  s.w(0x04, 9);
  EXPECT_EQ(sprite_x(s.p, 0), 300);
}

TEST(PpuSprites, OverlaySpritesBringTheirOwnColours) {
  Scene s;
  sprite_scene(s);
  s.sprite(0, 0, 9, 0, 0);  // an ordinary sprite at columns 0-7
  std::vector<uint16_t> red(16 * 4, (uint16_t)(0x8000 | rgb(31, 0, 0)));
  std::vector<uint16_t> blue(16 * 4, (uint16_t)(0x8000 | rgb(0, 0, 31)));
  blue[1] = 0;  // transparent pixel at column 5 of the first row
  PpuOverlaySprite list[2] = {};
  list[0] = {4, 9, 16, 4, 16, 1, 1, 3, 0, red.data()};
  list[1] = {4, 9, 16, 4, 16, 1, 0, 2, 0, blue.data()};  // ordered first: on top
  ppu_set_sprite_overlay(s.p, list, 2);
  s.w(0x32, 0xE0 | 4);
  s.w(0x31, 0x10);  // colour maths on sprites of palettes 4-7
  s.frame(20);
  EXPECT_EQ(s.px(2, 10), cg(s, sprite_index(0)));
  EXPECT_EQ(s.px(4, 10), out_of(rgb(0, 0, 31)));  // no maths for the blue one
  EXPECT_EQ(s.px(5, 10), out_of(rgb(31, 4, 4)));  // red shows through, with maths
  EXPECT_EQ(s.px(9, 13), out_of(rgb(0, 0, 31)));
  EXPECT_EQ(s.px(9, 14), cg(s, 0));  // four rows only
  s.line(10);
  uint32_t span[2] = {s.px(4, 10), s.px(5, 10)};
  ppu_reference_line(s.p, 10);
  EXPECT_EQ(s.px(4, 10), span[0]);
  EXPECT_EQ(s.px(5, 10), span[1]);
  ppu_set_sprite_overlay(s.p, nullptr, 0);
}

TEST(PpuSprites, LowerIndexWinsWhatEverThePriority) {
  for (bool with_bg : {false, true}) {
    Scene s;
    sprite_scene(s);
    if (with_bg) {
      s.w(0x2C, 0x11);
      s.solid_tile(0x2000, 1, 4, 2);
      s.fill_map(0, 1, 32, 32);  // BG1 low priority
    }
    s.sprite(0, 10, 9, 0, (0 << 4) | (1 << 1));  // priority 0, palette 1
    s.sprite(1, 14, 9, 0, (3 << 4) | (2 << 1));  // priority 3, palette 2
    s.frame(20);
    SCOPED_TRACE(with_bg);
    EXPECT_EQ(s.px(12, 10), cg(s, with_bg ? 2 : sprite_index(1)));
    EXPECT_EQ(s.px(15, 10), cg(s, with_bg ? 2 : sprite_index(1)));  // sprite 0 hides sprite 1
    EXPECT_EQ(s.px(20, 10), cg(s, sprite_index(2)));
    EXPECT_PICTURE(s, with_bg ? "sprite_order_bg" : "sprite_order",
                   with_bg ? 0xc0ce9183 : 0x3ec5f321);
  }
}

TEST(PpuSprites, PriorityRotationStartsAtTheOamAddress) {
  Scene s;
  sprite_scene(s);
  for (int n = 0; n < 33; n++) s.sprite(n, 7 * n, 9, 0, (n & 7) << 1);
  s.w(0x02, 10);
  s.w(0x03, 0x80);  // first sprite 5
  s.frame(20);
  EXPECT_EQ(s.px(225, 10), cg(s, sprite_index(32 & 7)));  // sprite 32 is drawn now
  EXPECT_EQ(s.px(30, 10), cg(s, 0));                      // sprite 4 is the 33rd
  EXPECT_EQ(s.px(28, 10), cg(s, sprite_index(3)));
  EXPECT_EQ(s.px(35, 10), cg(s, sprite_index(5)));
  EXPECT_EQ(ppu_read(s.p, 0x3E), 0x41);
  EXPECT_PICTURE(s, "sprite_rotation", CRC_ROTATION);
}

TEST(PpuSprites, InterlaceShowsEveryOtherRow) {
  Scene s;
  sprite_scene(s);
  s.w(0x33, 0x02);
  s.tile(0x6000, 2, 4, [](int, int y) { return 1 + y; });
  s.tile(0x6000, 3, 4, [](int, int y) { return 1 + y; });
  s.tile(0x6000, 18, 4, [](int, int y) { return 8 + y; });
  s.tile(0x6000, 19, 4, [](int, int y) { return 8 + y; });
  s.sprite(0, 0, 19, 2, 0, true);
  s.frame(40);
  // The first frame start leaves the field flag at 1: even rows.
  EXPECT_EQ(s.p->field, 1);
  const struct {
    int line, value;
  } cases[] = {{19, 0}, {20, 1}, {21, 3}, {23, 7}, {24, 8}, {27, 14}, {28, 0}};
  for (auto c : cases)
    EXPECT_EQ(s.px(3, c.line), cg(s, c.value ? 128 + c.value : 0)) << c.line;
  EXPECT_PICTURE(s, "sprite_interlace_even", CRC_INTERLACE[0]);
  s.frame(40);  // the other field: odd rows
  EXPECT_EQ(s.px(3, 20), cg(s, 128 + 2));
  EXPECT_EQ(s.px(3, 27), cg(s, 128 + 15));
  EXPECT_PICTURE(s, "sprite_interlace_odd", CRC_INTERLACE[1]);
}


TEST(PpuReference, Mode5HiresMainAndSubPixels) {
  Scene s;
  palette(s);
  layout(s);
  std::vector<uint32_t> hires(256 * 240, 0xDEADBEEF);
  ASSERT_EQ(ppu_set_hires_output(s.p, hires.data(), 1024), 1);
  EXPECT_EQ(ppu_set_hires_output(s.p, hires.data(), 1000), 0);
  s.w(0x05, 0x05);
  s.w(0x2C, 0x01);
  s.w(0x2D, 0x01);
  s.tile(0x2000, 2, 4, [](int x, int) { return 1 + x; });
  s.tile(0x2000, 3, 4, [](int x, int) { return 8 + x; });
  s.fill_map(0, 2, 32, 32);
  uint64_t before = ppu_frame_services.reference_lines;
  s.frame();
  EXPECT_EQ(ppu_frame_services.reference_lines - before, 224u);
  // Main: hi-res column 2x + 1; sub: 2x.
  EXPECT_EQ(s.px(0, 1), cg(s, 2));
  EXPECT_EQ(s.px(3, 1), cg(s, 8));
  EXPECT_EQ(s.px(4, 1), cg(s, 9));
  EXPECT_EQ(hires[0], cg(s, 1));
  EXPECT_EQ(hires[4], cg(s, 8));
  EXPECT_EQ(hires[256 * 5 + 7], cg(s, 14));
  EXPECT_EQ(ppu_hires_lines_present(s.p), 1);
  EXPECT_EQ(ppu_hires_line_flag(s.p, 1), 1);
  EXPECT_EQ(ppu_hires_line_flag(s.p, 225), 0);
  EXPECT_PICTURE(s, "mode5_hires", 0x6dc9aae);
}

TEST(PpuReference, Modes4And6) {
  const struct {
    uint8_t mode;
    int x, index;
    const char* name;
    uint32_t crc;
  } cases[] = {{4, 2, 77, "mode4", 0x38f72895}, {6, 2, 5 + 16, "mode6", 0xc21e8886}};
  for (auto c : cases) {
    Scene s;
    palette(s);
    layout(s);
    s.w(0x05, c.mode);
    s.w(0x2C, 0x01);
    if (c.mode == 4)
      s.tile(0x2000, 1, 8, [](int, int) { return 77; });
    else
      s.tile(0x2000, 1, 4, [](int x, int) { return x; });
    s.fill_map(0, c.mode == 4 ? 1 : (1 | (1 << 10)), 32, 32);
    s.frame();
    EXPECT_EQ(s.px(c.x, 10), cg(s, c.index)) << c.name;
    EXPECT_PICTURE(s, c.name, c.crc);
  }
}

TEST(PpuReference, Mode3DirectColour) {
  Scene s;
  palette(s);
  layout(s);
  s.w(0x05, 0x03);
  s.w(0x2C, 0x01);
  s.w(0x30, 0x01);
  s.tile(0x2000, 1, 8, [](int x, int) { return x < 4 ? 0xFF : 0x49; });
  s.tile(0x2000, 2, 8, [](int x, int) { return x < 4 ? 0xFF : 0x49; });
  for (int ty = 0; ty < 32; ty++) {
    s.map(0, 0, ty, (uint16_t)(1 | (7 << 10)));
    s.map(0, 1, ty, 2);
  }
  uint64_t before = ppu_frame_services.reference_lines;
  s.frame(10);
  EXPECT_EQ(ppu_frame_services.reference_lines - before, 10u);
  EXPECT_EQ(s.px(0, 5), ppu_test::out_colour(30, 30, 28));  // $FF with palette 7
  EXPECT_EQ(s.px(4, 5), ppu_test::out_colour(6, 6, 12));    // $49 with palette 7
  EXPECT_EQ(s.px(8, 5), ppu_test::out_colour(28, 28, 24));  // $FF with palette 0
  EXPECT_EQ(s.px(12, 5), ppu_test::out_colour(4, 4, 8));    // $49 with palette 0
  EXPECT_PICTURE(s, "mode3_direct", CRC_DIRECT);
}

TEST(PpuReference, Mode7ExtbgPriorityAgainstSprites) {
  for (bool bg2 : {false, true}) {
    Scene s;
    palette(s);
    layout(s);
    s.w(0x05, 0x07);
    s.w(0x33, 0x40);
    s.w(0x2C, bg2 ? 0x13 : 0x11);
    s.w(0x01, 0x03);
    s.w16(0x1B, 0x0100);
    s.w16(0x1E, 0x0100);
    for (int i = 0; i < 64; i++) s.p->vram[i] = (uint16_t)(0x85 << 8);  // tile 0: $85
    s.solid_tile(0x6000, 0, 4, 1);
    s.hide_all_sprites();
    s.sprite(0, 0, 9, 0, (1 << 4) | (1 << 1));  // priority 1
    s.sprite(1, 8, 9, 0, (2 << 4) | (2 << 1));  // priority 2
    s.frame(20);
    SCOPED_TRACE(bg2);
    EXPECT_EQ(s.px(0, 10), cg(s, bg2 ? 5 : sprite_index(1)));  // BG2.1 ranks above OBJ.1
    EXPECT_EQ(s.px(8, 10), cg(s, sprite_index(2)));
    EXPECT_EQ(s.px(16, 10), cg(s, bg2 ? 5 : 0x85));
    EXPECT_PICTURE(s, bg2 ? "mode7_extbg_bg2" : "mode7_extbg", CRC_EXTBG[bg2]);
  }
}

}  // namespace

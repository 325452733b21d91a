// The extra-column rules that keep a HUD at the picture edges, edge
// records, the layer colour planes and the tile capture, on scenes built
// here with hand-computed pixels.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/console/ppu/ppu.h"
#include "tests/runtime/console/ppu/ppu_test_util.h"

using ppu_test::out_of;
using ppu_test::rgb;
using ppu_test::Scene;

namespace {

uint16_t hue(int i) { return rgb((i * 7 + 3) & 31, (i * 13 + 5) & 31, (i * 3 + 11) & 31); }
uint32_t cg(const Scene& s, int i) { return out_of(s.p->cgram[i]); }

// BG1 (4 bpp, map $0000, tiles $2000): map column c shows index_at(c).
// BG3 (2 bpp, map $0800, tiles $4000): map column c shows index3(c).
// Sprite tiles at $6000 are solid colour 1.
void scene(Scene& s, uint8_t tm) {
  for (int i = 0; i < 256; i++) s.colour(i, hue(i));
  s.colour(0, rgb(2, 4, 6));
  s.w(0x00, 0x0F);
  s.w(0x01, 0x03);
  s.w(0x05, 0x01);
  s.w(0x07, 0x00);
  s.w(0x08, 0x04);
  s.w(0x09, 0x08);
  s.w(0x0B, 0x32);
  s.w(0x0C, 0x54);
  s.w(0x2C, tm);
  s.hide_all_sprites();
  for (int t = 0; t < 32; t++) s.solid_tile(0x2000, t, 4, 1 + t % 15);
  for (int t = 1; t <= 3; t++) s.solid_tile(0x4000, t, 2, t);
  for (int t : {0, 1, 16, 17}) s.solid_tile(0x6000, (unsigned)t, 4, 1);
  for (int ty = 0; ty < 32; ty++)
    for (int tx = 0; tx < 32; tx++) {
      s.map(0, tx, ty, (uint16_t)(tx | ((tx / 15) << 10)));
      s.map(2, tx, ty, (uint16_t)((1 + tx % 3) | (((tx / 3) & 7) << 10)));
    }
}

int index_at(int map_x) {
  int tx = (map_x & 255) / 8;
  return 16 * (tx / 15) + 1 + tx % 15;
}
int index3(int map_x) {
  int tx = (map_x & 255) / 8;
  return 4 * ((tx / 3) & 7) + 1 + tx % 3;
}
int sprite_index(int palette) { return 128 + 16 * palette + 1; }

TEST(PpuHud, StripMovesBg3SidesToThePictureEdges) {
  Scene s(64);
  scene(s, 0x04);
  s.w16(0x11, 4);  // BG3 HOFS: content column c shows map column c + 4
  hud_strip_set(s.p, 40, 32, 224);
  s.frame(60);
  const struct {
    int line, x, content;  // content -1: backdrop
  } cases[] = {
      {10, -64, 0},   {10, -33, 31},  {10, -32, -1}, {10, 0, -1},   {10, 31, -1},
      {10, 32, 32},   {10, 223, 223}, {10, 224, -1}, {10, 287, -1}, {10, 288, 224},
      {10, 319, 255}, {39, -64, 0},
      // From the limit on BG3 is native again, within the console's columns.
      {40, -64, -1},  {50, -1, -1},   {50, 0, 0},    {50, 255, 255}, {50, 256, -1},
  };
  for (auto c : cases)
    EXPECT_EQ(s.px(c.x, c.line), cg(s, c.content < 0 ? 0 : index3(c.content + 4)))
        << c.line << " " << c.x;
}

TEST(PpuHud, SpriteSetsMoveWithTheStrip) {
  Scene s(64);
  scene(s, 0x10);
  hud_strip_set(s.p, 40, 32, 224);
  hud_sprite_set_a(s.p, 0, 2);
  hud_sprite_set_b(s.p, 3, 1);
  s.sprite(0, 8, 9, 0, 0 << 1);    // set A, left of 32: -64
  s.sprite(1, 8, 99, 0, 1 << 1);   // set A, below the line limit: stays
  s.sprite(2, 16, 9, 0, 2 << 1);   // no set: stays
  s.sprite(3, 240, 9, 0, 3 << 1);  // set B, right of 224: +64
  s.sprite(4, 240, 19, 0, 4 << 1); // no set: stays
  s.frame(110);
  EXPECT_EQ(s.px(-56, 10), cg(s, sprite_index(0)));
  EXPECT_EQ(s.px(8, 10), cg(s, 0));
  EXPECT_EQ(s.px(16, 10), cg(s, sprite_index(2)));
  EXPECT_EQ(s.px(304, 10), cg(s, sprite_index(3)));
  EXPECT_EQ(s.px(240, 10), cg(s, 0));
  EXPECT_EQ(s.px(240, 20), cg(s, sprite_index(4)));
  EXPECT_EQ(s.px(8, 100), cg(s, sprite_index(1)));
}

// Picture columns wider than the BG columns: outside the BG columns only
// HUD pixels show, the rest is black.
TEST(PpuHud, PictureEdgesOutsideTheBgColumns) {
  Scene s(64);
  scene(s, 0x11);
  ppu_set_column_split(s.p, 32, 32, 0);  // BG -32..287, picture -64..319
  hud_strip_set(s.p, 40, 32, 224);
  hud_sprites_use_picture_edges(s.p, 1);
  hud_sprite_set_a(s.p, 0, 1);
  s.sprite(0, 8, 9, 0, (5 << 1) | 0x30);
  hud_rect_set(s.p, 0, 0, 45, 60, 16, 240);
  s.frame(70);
  const struct {
    int line, x;
    int want;  // CGRAM index, or -1 for black
  } cases[] = {
      // Strip line: the HUD sprite stands at the picture edge; BG1 is black there.
      {10, -56, sprite_index(5)}, {10, -40, -1}, {10, -20, index_at(-20)}, {10, 300, -1},
      // HUD rectangle line: BG1's sides move by the picture counts.
      {50, -64, index_at(0)}, {50, -49, index_at(15)}, {50, -40, -1}, {50, -20, 0},
      {50, 16, index_at(16)}, {50, 290, -1}, {50, 304, index_at(240)}, {50, 319, index_at(255)},
      // Neither: the picture outside the BG columns is black.
      {65, -40, -1}, {65, -32, index_at(-32)}, {65, 300, -1},
  };
  for (auto c : cases)
    EXPECT_EQ(s.px(c.x, c.line), c.want < 0 ? 0u : cg(s, c.want)) << c.line << " " << c.x;
}

TEST(PpuHud, Mode2LayerKeepsItsHudAtTheEdges) {
  Scene s(64);
  scene(s, 0x01);
  s.w(0x05, 0x02);
  hud_rect_set(s.p, 0, 0, 5, 20, 16, 240);
  s.frame(30);
  EXPECT_EQ(s.px(-64, 10), cg(s, index_at(0)));
  EXPECT_EQ(s.px(-49, 10), cg(s, index_at(15)));
  EXPECT_EQ(s.px(-48, 10), cg(s, 0));
  EXPECT_EQ(s.px(16, 10), cg(s, index_at(16)));
  EXPECT_EQ(s.px(240, 10), cg(s, 0));
  EXPECT_EQ(s.px(304, 10), cg(s, index_at(240)));
  EXPECT_EQ(s.px(-64, 25), cg(s, index_at(-64)));  // outside the rectangle's lines
}

TEST(PpuHud, RemapSlotFromTwoHudRanges) {
  Scene s(64);
  scene(s, 0x01);
  ASSERT_EQ(column_remap_hud(s.p, 0, 0, 1, 30, 16, 32, 224, 240), 1);
  s.frame(40);
  const struct {
    int x, content;
  } cases[] = {
      {-64, 0}, {-49, 15},                   // left of h at the left edge
      {-48, 16}, {-1, 16 + (95 * 16) / 160}, // [16, 32) over -48..31
      {0, 0}, {255, 255},                    // centre columns as drawn
      {256, 224 + (65 * 16) / 160},          // [224, 240) over 224..303
      {304, 240}, {319, 255},                // right of o at the right edge
  };
  for (auto c : cases) EXPECT_EQ(s.px(c.x, 10), cg(s, index_at(c.content))) << c.x;
  EXPECT_EQ(s.px(-1, 35), cg(s, index_at(-1)));
  // Out of order ranges clear the slot.
  EXPECT_EQ(column_remap_hud(s.p, 0, 0, 1, 30, 32, 16, 224, 240), 0);
  EXPECT_EQ(s.p->remap[0][0].count, 0);
  EXPECT_EQ(column_remap_hud(s.p, 0, 0, 1, 30, 16, 32, 224, 257), 0);
}

TEST(PpuEdgeRecords, FillTheExtraColumnsFromTheirRange) {
  enum Kind { kReflect, kPeriod, kNative, kSource, kOffscreen, kRows };
  const int kNone = -1000;  // the backdrop
  const struct {
    Kind kind;
    int x, map_x;
  } cases[] = {
      {kReflect, -1, 0},       {kReflect, -64, 63},      {kReflect, 256, kNone}, {kReflect, 100, 100},
      {kPeriod, -1, 31},       {kPeriod, -9, 23},        {kPeriod, -64, 16},     {kPeriod, 256, 32},
      {kPeriod, 264, 40},
      {kNative, -1, kNone},    {kNative, 256, 256},      {kNative, 299, 299},    {kNative, 300, kNone},
      {kSource, -1, -1},       {kSource, -64, -64},      {kSource, 256, kNone},
      {kOffscreen, 300, 300},  {kOffscreen, 280, kNone}, {kOffscreen, -1, kNone},
      {kRows, -1, 0},          {kRows, -64, 63},
  };
  for (auto c : cases) {
    Scene s(64);
    scene(s, 0x01);
    s.w16(0x0F, 100);  // BG2 HOFS, the source of kSource
    switch (c.kind) {
      case kReflect: edge_record_set_bg(s.p, 0, 0, 1, 30, 0, 64); break;
      case kPeriod: edge_record_set_period(s.p, 1, 0, 1, 30, 16, 48, 16); break;
      case kNative: edge_record_set_source(s.p, 0, 0, 1, 30, 0, 300, -1); break;
      case kSource: edge_record_set_source(s.p, 0, 0, 1, 30, 0, 300, 1); break;  // [-100, 200)
      case kOffscreen: edge_record_set_source(s.p, 0, 0, 1, 30, 300, 310, -1); break;
      case kRows: edge_record_set_bg0(s.p, 0, 0, 0, 29, 0, 64); break;
    }
    s.frame(40);
    SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.x);
    int want = c.map_x == kNone ? 0 : index_at(c.map_x);
    EXPECT_EQ(s.px(c.x, 10), cg(s, want));
    EXPECT_EQ(s.px(c.x, 31), cg(s, index_at(c.x)));  // past the record: native
  }
}

TEST(PpuEdgeRecords, SpriteRecordLimitsTheExtraColumns) {
  Scene s(64);
  scene(s, 0x10);
  s.sprite(0, -16, 9, 0, 1 << 1, true);  // 16 wide over -16..-1
  s.sprite(1, 260, 9, 0, 2 << 1);
  s.sprite(2, 100, 9, 0, 3 << 1);
  edge_record_set(s.p, 0, 4, 1, 30, -8, 0);
  s.frame(20);
  EXPECT_EQ(s.px(-16, 10), cg(s, 0));
  EXPECT_EQ(s.px(-9, 10), cg(s, 0));
  EXPECT_EQ(s.px(-8, 10), cg(s, sprite_index(1)));
  EXPECT_EQ(s.px(-1, 10), cg(s, sprite_index(1)));
  EXPECT_EQ(s.px(260, 10), cg(s, 0));
  EXPECT_EQ(s.px(100, 10), cg(s, sprite_index(3)));  // the centre keeps its sprites
}

TEST(PpuLayerPlanes, BgLayerDrawsIntoItsPlane) {
  for (int exclusive = 0; exclusive < 2; exclusive++) {
    Scene s;
    scene(s, 0x01);
    for (int ty = 0; ty < 32; ty++) s.map(0, 2, ty, 40);  // tile 40 is empty: columns 16-23
    std::vector<uint32_t> plane(256 * 240, 0x12345678u);
    ASSERT_EQ(layer_plane_set(s.p, 0, plane.data(), 1024), 1);
    EXPECT_EQ(layer_plane_active(s.p, 0, 6), 0);  // no rectangle yet
    ASSERT_EQ(layer_plane_rect_set(s.p, 0, 8, 4, 16, 5, exclusive), 1);
    EXPECT_EQ(layer_plane_active(s.p, 0, 5), 1);
    EXPECT_EQ(layer_plane_active(s.p, 0, 10), 0);
    s.frame(30);
    SCOPED_TRACE(exclusive);
    const uint32_t* row5 = &plane[5 * 256];
    EXPECT_EQ(row5[8], 0xFF000000u | cg(s, index_at(8)));
    EXPECT_EQ(row5[15], 0xFF000000u | cg(s, index_at(15)));
    EXPECT_EQ(row5[16], 0u);  // transparent
    EXPECT_EQ(row5[7], 0u);   // outside the rectangle: the row is cleared
    EXPECT_EQ(plane[20 * 256 + 8], 0u);
    EXPECT_EQ(plane[230 * 256 + 8], 0x12345678u);  // a line not drawn
    EXPECT_EQ(s.px(7, 6), cg(s, index_at(7)));
    EXPECT_EQ(s.px(8, 6), cg(s, exclusive ? 0 : index_at(8)));
    EXPECT_EQ(s.px(8, 20), cg(s, index_at(8)));
    // A reset keeps the buffer and drops the rectangle.
    ppu_reset(s.p);
    EXPECT_EQ(s.p->plane[0].buffer, plane.data());
    EXPECT_EQ(layer_plane_active(s.p, 0, 6), 0);
  }
}

TEST(PpuLayerPlanes, SpritePlaneTakesItsSpriteRange) {
  Scene s;
  scene(s, 0x11);
  s.sprite(0, 40, 9, 0, (1 << 1) | 0x30);
  s.sprite(1, 60, 9, 0, (2 << 1) | 0x30);
  std::vector<uint32_t> plane(256 * 240, 0);
  ASSERT_EQ(layer_plane_set(s.p, 4, plane.data(), 1024), 1);
  ASSERT_EQ(layer_plane_rect_set(s.p, 4, 32, 0, 64, 20, 1), 1);
  obj_plane_sprite_range(s.p, 0, 1);
  s.frame(20);
  EXPECT_EQ(plane[9 * 256 + 40], 0xFF000000u | cg(s, sprite_index(1)));
  EXPECT_EQ(plane[9 * 256 + 60], 0u);
  EXPECT_EQ(s.px(40, 10), cg(s, index_at(40)));  // taken out of the picture
  EXPECT_EQ(s.px(60, 10), cg(s, sprite_index(2)));
}

TEST(PpuLayerPlanes, RefusedPitchesAndRectangles) {
  Scene s;
  std::vector<uint32_t> plane(1344 * 240);
  const struct {
    uint32_t pitch;
    int ok;
  } pitches[] = {{1020, 0}, {1024, 1}, {1026, 0}, {5376, 1}, {5380, 0}};
  for (auto c : pitches) EXPECT_EQ(layer_plane_set(s.p, 1, plane.data(), c.pitch), c.ok) << c.pitch;
  EXPECT_EQ(layer_plane_set(s.p, 5, plane.data(), 1024), 0);
  EXPECT_EQ(layer_plane_rect_set(s.p, 1, -545, 0, 10, 10, 0), 0);
  EXPECT_EQ(layer_plane_rect_set(s.p, 1, 790, 0, 11, 10, 0), 0);
  EXPECT_EQ(layer_plane_rect_set(s.p, 1, 0, 235, 10, 6, 0), 0);
  EXPECT_EQ(layer_plane_rect_set(s.p, 1, 0, 0, 0, 10, 0), 0);
  EXPECT_EQ(layer_plane_rect_set(s.p, 1, -544, 0, 1344, 240, 0), 1);
  EXPECT_EQ(layer_plane_active(s.p, 1, 240), 1);
  layer_plane_rects_clear(s.p);
  EXPECT_EQ(layer_plane_active(s.p, 1, 1), 0);
  layer_planes_clear(s.p);
  EXPECT_EQ(s.p->plane[1].buffer, nullptr);
}

TEST(PpuTileCapture, PaletteAndPixelOfTheChosenLayer) {
  for (int mode : {1, 2, 0}) {
    Scene s;
    scene(s, 0x03);
    s.w(0x05, (uint8_t)mode);
    s.tile(0x3000, 1, 4, [](int x, int) { return x < 4 ? 3 : 0; });
    s.solid_tile(0x3000, 2, 4, 5);
    s.fill_map(1, 1 | (2 << 10), 32, 32);
    for (int ty = 0; ty < 32; ty++) s.map(1, 1, ty, 2 | (2 << 10));  // map x 8-15: colour 5
    s.fill_map(0, 1 | (3 << 10), 32, 32);
    // Mode 2: BG3's offset row moves BG2's columns 6-8 (its first whole
    // tile) by 8 more pixels.
    s.map(2, 0, 31, 0x4000 | 8);
    s.w16(0x0F, 2);  // BG2 HOFS
    std::vector<uint8_t> pix(224 * 256, 0xAA), attr(224 * 256, 0xAA);
    tile_capture_layer(s.p, 1);
    tile_capture_plane(s.p, pix.data());
    tile_capture_attr_plane(s.p, attr.data());
    s.frame(20);
    SCOPED_TRACE(mode);
    for (int x = 0; x < 256; x++) {
      int mx = x + (mode == 2 && x >= 6 && x < 9 ? 10 : 2);
      int value = ((mx >> 3) & 31) == 1 ? 5 : ((mx & 7) < 4 ? 3 : 0);
      int want_pix = mode == 0 ? 0xAA : (value ? 32 + value : 0);
      ASSERT_EQ(pix[9 * 256 + x], want_pix) << x;
      ASSERT_EQ(attr[9 * 256 + x], mode == 0 ? 0xAA : 48) << x;
    }
    EXPECT_EQ(pix[30 * 256], 0xAA);  // lines not drawn
    tile_capture_layer(s.p, 2);
    EXPECT_EQ(s.p->tile_capture, 0);
  }
}

TEST(PpuColumns, HudAndEdgeSetters) {
  Scene s(64);
  Ppu* p = s.p;
  hud_strip_set(p, 0x85, 32, 224);
  EXPECT_EQ(p->hud_strip_limit, 5);
  EXPECT_EQ(p->hud_sprite_limit, 5);
  hud_line_limit_set(p, 30, 10, 20);
  EXPECT_EQ(p->hud_strip_limit, 5);
  EXPECT_EQ(p->hud_sprite_limit, 30);
  for (auto lr : {std::pair<int, int>{0, 224}, {100, 50}, {60, 60}}) {
    hud_strip_set(p, 40, lr.first, lr.second);
    EXPECT_EQ(p->hud_strip_limit, 0) << lr.first;
  }
  hud_sprite_set_a(p, 120, 20);
  EXPECT_EQ(p->hud_set_count[0], 8);
  hud_sprite_set_a(p, 128, 1);  // ignored
  EXPECT_EQ(p->hud_set_first[0], 120);
  hud_sprite_set_a_count(p, 3);
  EXPECT_EQ(p->hud_set_count[0], 3);

  edge_record_set_bg(p, 0, 4, 1, 10, 0, 8);  // the sprite layer is not a BG
  EXPECT_EQ(p->edge[4][0].start_line, 0);
  edge_record_set(p, 0, 4, 1, 10, 0, 8);
  EXPECT_EQ(p->edge[4][0].start_line, 1);
  edge_record_set(p, 0, 4, 1, 10, 8, 8);  // empty range
  EXPECT_EQ(p->edge[4][0].start_line, 0);
  edge_record_set_source(p, 1, 2, 5, 9, 0, 16, 7);
  EXPECT_EQ(p->edge[2][1].mode, 1);
  EXPECT_EQ(p->edge[2][1].source, 0);
  edge_record_set_source0(p, 1, 2, 4, 8, 0, 16, 3);
  EXPECT_EQ(p->edge[2][1].start_line, 5);
  EXPECT_EQ(p->edge[2][1].source, 4);
  edge_record_set_period0(p, 0, 1, 0, 9, 16, 32, 100);
  EXPECT_EQ(p->edge[1][0].period, 16);
  EXPECT_EQ(p->edge[1][0].mode, 0);
  hud_rect_set0(p, 0, 1, 0, 9, 16, 200);
  EXPECT_EQ(p->hud_rect[1][0][0], 1);
  EXPECT_EQ(p->hud_rect[1][0][1], 10);
  const PpuRemapSegment seg = {0, 32, -64, 0};
  column_remap_set0(p, 0, 1, 0, 9, &seg, 1);
  EXPECT_EQ(p->remap[1][0].start_line, 1);

  // A new column count starts without rules; the capture count too.
  ppu_set_wide_columns(p, 64);
  EXPECT_EQ(p->edge[1][0].start_line, 0);
  EXPECT_EQ(p->hud_strip_limit, 0);  // the strip setting stays (it was cleared above)
  EXPECT_EQ(p->hud_set_count[0], 3);
  hud_rect_set(p, 0, 1, 1, 9, 16, 200);
  ppu_set_capture_columns(p, 64);
  EXPECT_EQ(p->hud_rect[1][0][0], 0);
}

// A drawn line starts as the backdrop from the picture's left edge rounded
// down to a multiple of 4 through its right edge rounded up to one, and
// leaves every word outside that range as it was.
TEST(PpuBackdropFill, CoversTheRoundedPictureColumnsExactly) {
  for (int n : {0, 1, 3, 4, 61, 272}) {
    SCOPED_TRACE(n);
    Scene s(n);
    s.w(0x00, 0x0F);
    s.w(0x2C, 0x00);
    s.hide_all_sprites();
    for (uint16_t& w : s.p->main_line) w = 0xBEEF;
    ppu_render_line(s.p, 10, 1, 0);
    const int a = -((n + 3) / 4 * 4), b = (255 + n + 3) / 4 * 4;
    for (int x = -PPU_LINE_ORIGIN; x < PPU_LINE_WORDS - PPU_LINE_ORIGIN; x++)
      ASSERT_EQ(s.p->main_line[x + PPU_LINE_ORIGIN], x >= a && x <= b ? 0x0500 : 0xBEEF) << "column " << x;
  }
}

}  // namespace

// The margin builder through the PPU: 32 extra columns on each side of a
// synthetic field map scrolled to its middle, with the builder run before
// every frame.
#include <gtest/gtest.h>

#include <vector>

#include "tests/runtime/console/ppu/ppu_test_util.h"
#include "tests/title/widescreen/metatile_field.h"

namespace {

using mt_test::Field;
using mt_test::kForeign;

constexpr int kWide = 32;

class MetatilePpu : public ::testing::Test {
 protected:
  Field f{2, 1, 5, 4};  // 1024 x 512 pixels
  std::vector<uint32_t> picture = std::vector<uint32_t>((256 + 2 * kWide) * 240, 0);
  const uint32_t stride = 256 + 2 * kWide;

  void SetUp() override {
    mt_reset_for_test();
    ws_reset_all();
    ppu_set_draw_enabled(1);
    ppu_set_output(f.ppu, picture.data(), stride * 4, 0);
    ppu_set_wide_columns(f.ppu, kWide);
    // Tiles 1-15: every pixel the tile's number; palette p, colour v:
    // a colour of its own.
    for (unsigned t = 1; t < 16; t++)
      for (unsigned y = 0; y < 8; y++) {
        f.ppu->vram[0x4000 + 16 * t + y] = (uint16_t)(((t & 1) ? 0x00FF : 0) | ((t & 2) ? 0xFF00 : 0));
        f.ppu->vram[0x4000 + 16 * t + 8 + y] = (uint16_t)(((t & 4) ? 0x00FF : 0) | ((t & 8) ? 0xFF00 : 0));
      }
    w(0x21, 0);
    for (unsigned c = 0; c < 128; c++) {
      uint16_t colour = colour_of(c);
      w(0x22, (uint8_t)colour);
      w(0x22, (uint8_t)(colour >> 8));
    }
  }
  void TearDown() override {
    ws_reset_all();
    mt_reset_for_test();
  }
  static uint16_t colour_of(unsigned index) {
    return ppu_test::rgb(2 * (index & 15), 4 * (index >> 4), (index * 3) & 31);
  }
  void w(uint8_t reg, uint8_t v) { ppu_write(f.ppu, reg, v); }
  void w16(uint8_t reg, uint16_t v) {
    w(reg, (uint8_t)v);
    w(reg, (uint8_t)(v >> 8));
  }
  // The game's screen at the two cameras, through the PPU's registers.
  void screen(uint16_t x0, uint16_t y0, uint16_t x1, uint16_t y1) {
    f.screen(x0, y0, x1, y1);
    w(0x00, 0x0F);
    w(0x05, 0x01);
    w(0x07, f.layout.layers[0].screen_base);
    w(0x08, f.layout.layers[1].screen_base);
    w(0x0B, 0x44);
    w16(0x0D, (uint16_t)(x0 & 0x3FF));
    w16(0x0E, (uint16_t)(y0 & 0xFF));
    w16(0x0F, (uint16_t)(x1 & 0x3FF));
    w16(0x10, (uint16_t)(y1 & 0xFF));
  }
  // One frame of one layer: the builder, then the lines.
  void draw(int layer) {
    w(0x2C, (uint8_t)(1 << layer));
    f.frame();
    ppu_scanline_draw(f.ppu, 0);
    for (int line = 1; line <= 224; line++) ppu_scanline_draw(f.ppu, line);
  }
  uint32_t pixel(int x, int line) const {
    return picture[(size_t)(line - 1) * stride + (size_t)(f.ppu->pic_left + x)];
  }
  static uint32_t shown(uint16_t entry) {
    return ppu_test::out_of(colour_of(16 * ((entry >> 10) & 7) + (entry & 15)));
  }
  // Every margin pixel of a layer: the entry it should show, by world pixel.
  template <typename Expected>
  void check_margins(int layer, int x0, int y0, Expected expected) {
    int wrong = 0;
    for (int line = 1; line <= 224; line++)
      for (int x = -kWide; x < 256 + kWide; x++) {
        if (x == 0) x = 256;
        const uint16_t entry = expected(x0 + x, y0 + line);
        if (pixel(x, line) != shown(entry) && wrong++ < 5)
          ADD_FAILURE() << "BG" << layer + 1 << " x " << x << " line " << line << " wants " << std::hex << entry;
      }
    EXPECT_EQ(wrong, 0);
  }
};

TEST_F(MetatilePpu, MarginsShowTheMapsOwnTiles) {
  // The field scrolls right and down over three frames.
  for (int step = 0; step < 3; step++) {
    SCOPED_TRACE(step);
    const int x0 = 400 + 5 * step, y0 = 272 + 3 * step, x1 = 300 + 7 * step, y1 = 264;
    screen((uint16_t)x0, (uint16_t)y0, (uint16_t)x1, (uint16_t)y1);
    for (int layer = 0; layer < 2; layer++) {
      const int sx = layer ? x1 : x0, sy = layer ? y1 : y0;
      draw(layer);
      ASSERT_TRUE(ws_scene_has_source(layer));
      check_margins(layer, sx, sy, [&](int px, int py) {
        EXPECT_EQ(mt_tile_at(f.layer(layer), px, py), f.truth(layer, px >> 3, py >> 3));
        return f.truth(layer, px >> 3, py >> 3);
      });
      // The wrapped tilemap would have shown something else there.
      EXPECT_EQ(f.ppu->vram[Field::vram_word(f.layout.layers[layer].vram_map, sx - 16, sy + 8)], kForeign);
      EXPECT_EQ(f.ppu->vram[Field::vram_word(f.layout.layers[layer].vram_map, sx + 256 + 16, sy + 8)], kForeign);
    }
  }
}

TEST_F(MetatilePpu, LayerThatDisagreesWithVramKeepsTheWrappedTilemap) {
  const int x0 = 400, y0 = 272, x1 = 300, y1 = 264;
  screen(x0, y0, x1, y1);
  // Two probe points of BG2 show other tiles.
  f.ppu->vram[Field::vram_word(f.layout.layers[1].vram_map, x1 + 10, y1 + 12)] = kForeign;
  f.ppu->vram[Field::vram_word(f.layout.layers[1].vram_map, x1 + 30, y1 + 48)] = kForeign;
  draw(1);
  EXPECT_FALSE(ws_scene_has_source(1));
  check_margins(1, x1, y1, [&](int px, int py) {
    return f.ppu->vram[Field::vram_word(f.layout.layers[1].vram_map, px, py)];
  });
  draw(0);
  EXPECT_TRUE(ws_scene_has_source(0));
  check_margins(0, x0, y0, [&](int px, int py) { return f.truth(0, px >> 3, py >> 3); });
}

}  // namespace

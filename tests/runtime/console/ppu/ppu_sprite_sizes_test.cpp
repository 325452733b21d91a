// Sprite extents for every OBSEL size, small and large, with and without
// flips: each pixel of the sprite shows the tile and tile pixel the
// hardware's size and flip rules select, and nothing is drawn around it.
#include <gtest/gtest.h>

#include "tests/runtime/console/ppu/ppu_test_util.h"

using ppu_test::out_of;
using ppu_test::rgb;
using ppu_test::Scene;

namespace {

struct Size {
  int w, h;
};
// Small and large (width x height) by OBSEL bits 5-7.
const Size kSmall[8] = {{8, 8}, {8, 8}, {8, 8}, {16, 16}, {16, 16}, {32, 32}, {16, 32}, {16, 32}};
const Size kLarge[8] = {{16, 16}, {32, 32}, {64, 64}, {32, 32}, {64, 64}, {64, 64}, {32, 64}, {32, 32}};

// Colour of pixel (x, y) of name-table tile (tx, ty): the tile's own colour,
// with its top-left pixel marked so that flips inside a tile show.
int tile_value(int tx, int ty, int x, int y) {
  if (x == 0 && y == 0) return 15;
  return 1 + (tx + 3 * ty) % 14;
}

// The value the hardware shows at sprite pixel (dx, dy): flips mirror the
// whole width, and each square half of a tall sprite on its own.
int expected_value(Size s, bool hf, bool vf, int dx, int dy) {
  int sx = hf ? s.w - 1 - dx : dx;
  int sy = dy;
  if (vf) sy = (dy / s.w) * s.w + (s.w - 1 - dy % s.w);
  return tile_value(sx >> 3, sy >> 3, sx & 7, sy & 7);
}

TEST(PpuSpriteSizes, EverySizeAndFlipCoversItsExactRectangle) {
  const int X = 40, Y = 20;
  for (int sz = 0; sz < 8; sz++) {
    for (int large = 0; large < 2; large++) {
      for (int flips = 0; flips < 4; flips++) {
        const bool hf = flips & 1, vf = flips & 2;
        const Size size = large ? kLarge[sz] : kSmall[sz];
        SCOPED_TRACE(testing::Message() << "size " << sz << (large ? " large" : " small") << " hflip "
                                        << hf << " vflip " << vf);
        Scene s;
        for (int i = 0; i < 256; i++) s.colour(i, rgb(i & 31, (i * 5) & 31, (i * 11) & 31));
        s.colour(0, rgb(1, 2, 3));
        s.w(0x00, 0x0F);
        s.w(0x05, 0x01);
        s.w(0x2C, 0x10);
        s.w(0x01, (uint8_t)((sz << 5) | 0x03));  // sprite tiles at $6000
        s.hide_all_sprites();
        for (int ty = 0; ty < 8; ty++)
          for (int tx = 0; tx < 16; tx++)
            s.tile(0x6000, (unsigned)(16 * ty + tx), 4,
                   [=](int x, int y) { return tile_value(tx, ty, x, y); });
        s.sprite(0, X, Y, 0, (hf ? 0x40 : 0) | (vf ? 0x80 : 0) | 0x30, large);
        s.frame(100);
        int wrong = 0;
        for (int line = Y; line <= Y + size.h + 1 && wrong < 5; line++) {
          for (int x = X - 1; x <= X + size.w && wrong < 5; x++) {
            const int dx = x - X, dy = line - (Y + 1);
            const bool inside = dx >= 0 && dx < size.w && dy >= 0 && dy < size.h;
            const int index = inside ? 128 + expected_value(size, hf, vf, dx, dy) : 0;
            if (s.px(x, line) != out_of(s.p->cgram[index])) {
              ADD_FAILURE() << "column " << x << " line " << line << " expected index " << index;
              wrong++;
            }
          }
        }
        int x, y, w, h;
        sprite_attributes(s.p, 0, &x, &y, &w, &h);
        EXPECT_EQ(w, size.w);
        EXPECT_EQ(h, size.h);
      }
    }
  }
}

// Sprite interlace halves the height of tall sprites too: a 16x32 sprite
// covers 16 lines and shows every other row of its 32.
TEST(PpuSpriteSizes, InterlacedTallSpriteShowsEveryOtherRow) {
  Scene s;
  for (int i = 0; i < 256; i++) s.colour(i, rgb(i & 31, (i * 5) & 31, (i * 11) & 31));
  s.w(0x00, 0x0F);
  s.w(0x05, 0x01);
  s.w(0x2C, 0x10);
  s.w(0x01, 0xC3);  // size 6: small 16x32
  s.w(0x33, 0x02);
  s.hide_all_sprites();
  for (int ty = 0; ty < 4; ty++)
    for (int tx = 0; tx < 2; tx++)
      s.tile(0x6000, (unsigned)(16 * ty + tx), 4, [=](int, int y) { return 1 + (8 * ty + y) / 3; });
  s.sprite(0, 0, 9, 0, 0x30);
  s.frame(40);
  ASSERT_EQ(s.p->field, 1);  // even rows on this field
  for (int k = 0; k < 16; k++)
    EXPECT_EQ(s.px(3, 10 + k), out_of(s.p->cgram[128 + 1 + (2 * k) / 3])) << k;
  EXPECT_EQ(s.px(3, 26), out_of(s.p->cgram[0]));
}

}  // namespace

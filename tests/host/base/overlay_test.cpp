/*
 * Checks the overlay's software drawing and blitting on small in-memory images, comparing chosen
 * pixels and whole-image colour counts with values worked out by hand. The drawing tests share a
 * canvas type whose raw pixel pointer goes to the function under test along with the image size.
 * The glyph lookups are tested first, and the text and button tests then use the same bitmaps as
 * their reference. The blit tests cover nearest scaling, two kinds of alpha blending and
 * aspect-preserving placement. Each test builds its own images, so order does not matter.
 */
#include "host/base/overlay.h"

#include <gtest/gtest.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Pixels are stored row by row without padding, so the byte pitch is w * 4. at() does no bounds
// check, so coordinates must lie inside the canvas.
struct Canvas {
  int32_t w, h;
  std::vector<uint32_t> px;
  Canvas(int32_t w_, int32_t h_, uint32_t fill = 0) : w(w_), h(h_), px((size_t)w_ * h_, fill) {}
  uint32_t at(int x, int y) const { return px[(size_t)y * w + x]; }
  int count(uint32_t c) const {
    int n = 0;
    for (uint32_t p : px) n += p == c;
    return n;
  }
};

TEST(OverlayFont, GlyphsDistinctAndMapped) {
  std::set<std::string> shapes;
  for (int c = 0x20; c <= 0x7E; c++) {
    const uint8_t* g = overlay_hud_glyph(c);
    // The explicit length keeps zero rows, which would otherwise end the string early.
    std::string s((const char*)g, 8);
    EXPECT_TRUE(shapes.insert(s).second) << "duplicate glyph for " << (char)c;
    if (c != ' ') {
      EXPECT_NE(s, std::string(8, '\0')) << (char)c;
    }
  }
  EXPECT_EQ(std::string((const char*)overlay_hud_glyph(' '), 8), std::string(8, '\0'));
  struct Case {
    int in, menu, hud;
  } cases[] = {{'a', 'A', 'a'}, {'z', 'Z', 'z'}, {'[', '?', '['}, {'~', '?', '~'},
               {0x7F, '?', '?'}, {0x10, '?', '?'}, {200, '?', '?'}, {'Z', 'Z', 'Z'}};
  for (const Case& c : cases) {
    // This compares pointers, not shapes: both lookups must return the same table entry. For 'a'
    // the menu lookup gives the capital's entry, while the HUD lookup keeps the lowercase one.
    EXPECT_EQ(overlay_menu_glyph(c.in), overlay_hud_glyph(c.menu)) << c.in;
    EXPECT_EQ(overlay_hud_glyph(c.in), overlay_hud_glyph(c.hud)) << c.in;
  }
}

TEST(OverlayDraw, RectFrameClip) {
  Canvas c(10, 8);
  overlay_fill_rect(c.px.data(), c.w, c.h, -2, -3, 5, 5, 1);  // clipped to 3 x 2
  EXPECT_EQ(c.count(1), 6);
  EXPECT_EQ(c.at(2, 1), 1u);
  EXPECT_EQ(c.at(3, 1), 0u);
  overlay_fill_rect(c.px.data(), c.w, c.h, 8, 6, 100, 100, 2);  // clipped to 2 x 2
  EXPECT_EQ(c.count(2), 4);
  Canvas f(10, 8);
  overlay_draw_frame(f.px.data(), f.w, f.h, 1, 1, 4, 3, 5);
  EXPECT_EQ(f.count(5), 10);  // 4 + 4 + 1 + 1
  EXPECT_EQ(f.at(2, 2), 0u);
  EXPECT_EQ(f.at(4, 3), 5u);
  overlay_draw_frame(f.px.data(), f.w, f.h, 7, 5, 10, 10, 6);  // right and bottom edges off the canvas
  // The top edge keeps x = 7 to 9 and the left edge y = 5 to 7; the shared corner counts once.
  EXPECT_EQ(f.count(6), 3 + 2);
}

TEST(OverlayDraw, Disc) {
  Canvas c(40, 40);
  overlay_fill_disc(c.px.data(), c.w, c.h, 20, 20, 9, 7);
  // By symmetry this is 4 * 54 inside the quadrants, 4 * 9 on the axes and the centre.
  EXPECT_EQ(c.count(7), 253);  // lattice points with x^2 + y^2 <= 81
  EXPECT_EQ(c.at(29, 20), 7u);
  EXPECT_EQ(c.at(28, 27), 0u);  // 64 + 49 > 81
  Canvas e(40, 40);
  overlay_fill_disc(e.px.data(), e.w, e.h, 0, 0, 9, 7);  // a quarter stays
  // 54 points with dx, dy > 0, 9 on each positive axis and the centre.
  EXPECT_EQ(e.count(7), 54 + 9 + 9 + 1);
}

TEST(OverlayDraw, TextAndScale) {
  Canvas c(64, 32);
  overlay_draw_text(c.px.data(), c.w, c.h, 1, 2, "aZ", 9, 2);
  const uint8_t* a = overlay_menu_glyph('A');
  const uint8_t* z = overlay_menu_glyph('Z');
  int set = 0;
  for (int r = 0; r < 8; r++)
    for (int b = 0; b < 8; b++) {
      // Bit 0 is the leftmost column of a glyph row.
      const bool pa = (a[r] >> b) & 1, pz = (z[r] >> b) & 1;
      set += pa + pz;
      // At scale 2 a glyph bit fills a 2 x 2 block and a cell is 16 wide, so Z starts at 1 + 16 =
      // 17. A is sampled at each block's lower right pixel and Z at its upper left; the total
      // count below then rules out stray or missing pixels.
      EXPECT_EQ(c.at(1 + 2 * b + 1, 2 + 2 * r + 1) == 9u, pa);
      EXPECT_EQ(c.at(17 + 2 * b, 2 + 2 * r) == 9u, pz);
    }
  EXPECT_EQ(c.count(9), 4 * set);
}

TEST(OverlayDraw, ButtonGlyph) {
  Canvas c(24, 24, 0xFF000000u);
  overlay_draw_button_glyph(c.px.data(), c.w, c.h, 2, 2, 'A', 0xFF6BE06Bu);
  EXPECT_EQ(c.at(11, 2), 0xFF6BE06Bu);   // ring top
  EXPECT_EQ(c.at(11, 3), 0xFF171B25u);   // inside the ring
  EXPECT_EQ(c.at(1, 11), 0xFF000000u);   // outside
  const uint8_t* a = overlay_menu_glyph('A');
  // The letter's cell starts 5 pixels in from the button's origin, and its clear bits must show
  // the inner fill.
  for (int r = 0; r < 8; r++)
    for (int b = 0; b < 8; b++)
      EXPECT_EQ(c.at(7 + b, 7 + r), (a[r] >> b) & 1 ? 0xFF6BE06Bu : 0xFF171B25u);
}

TEST(OverlayBlit, ScaledNearest) {
  const uint32_t src[2 * 3] = {1, 2, 3, 4, 5, 6};  // 3 wide, 2 high
  uint32_t dst[4 * 6] = {};
  // Pitches are in bytes, sizes in pixels. Column x reads source column x * 3 / 6, so each one is
  // doubled.
  blit_scaled(dst, 6 * 4, 6, 4, src, 3 * 4, 3, 2);
  const uint32_t want[4 * 6] = {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6};
  EXPECT_EQ(memcmp(dst, want, sizeof dst), 0);
  uint32_t small[2] = {};
  blit_scaled(small, 8, 2, 1, src, 12, 3, 2);  // columns 0 and 1 of row 0
  EXPECT_EQ(small[0], 1u);
  EXPECT_EQ(small[1], 2u);
}

TEST(OverlayBlit, AlphaBlend) {
  const uint32_t src[4] = {0x00FFFFFFu, 0xFF123456u, 0x80FF0000u, 0x40000000u};
  Canvas c(6, 3, 0x00204060u);
  // Source pixel i covers x = 2i - 1 and 2i. Clipping the left edge must not shift the sampling: x
  // = 0 still shows pixel 0, and x = 5 shows pixel 3, whose second half falls off the right.
  blit_alpha(c.px.data(), c.w * 4, c.w, c.h, src, 4, 1, -1, 1, 8, 1);  // 2 x 1 per source pixel, one off
  EXPECT_EQ(c.at(0, 1), 0x00204060u);  // alpha 0 skipped
  EXPECT_EQ(c.at(1, 1), 0xFF123456u);  // 255 copied
  // 0x80: (255 * 128 + 0x20 * 127) / 255 = 143 = 0x8F; 0x40 * 127 / 255 = 0x1F; 0x60 * 127 / 255 = 0x2F.
  EXPECT_EQ(c.at(3, 1), 0xFF8F1F2Fu);
  // 0x40: (0x20 * 191) / 255 = 0x17; 0x40 -> 0x2F; 0x60 -> 0x47.
  EXPECT_EQ(c.at(5, 1), 0xFF172F47u);
  EXPECT_EQ(c.at(3, 0), 0x00204060u);
  EXPECT_EQ(c.at(3, 2), 0x00204060u);
}

// Over a premultiplied layer: over 0 the colour is premultiplied by the
// source alpha; over a drawn pixel the alphas add up.
TEST(OverlayBlit, OverALayer) {
  const uint32_t src[4] = {0x00FFFFFFu, 0xFF123456u, 0x80FF0000u, 0x40000000u};
  Canvas c(4, 2, 0);
  // Index 4 + 3 is (3, 1), the one pixel that already holds something when the layer is blended
  // over.
  c.px[4 + 3] = 0x80404040u;
  blit_over(c.px.data(), c.w * 4, c.w, c.h, src, 4, 1, 0, 1, 4, 1);
  EXPECT_EQ(c.at(0, 1), 0u);            // alpha 0: nothing
  EXPECT_EQ(c.at(1, 1), 0xFF123456u);   // opaque
  EXPECT_EQ(c.at(2, 1), 0x80800000u);   // 255 x 128 / 255 = 0x80
  // 0x40 + 0x80 x 191 / 255 = 0x9F; 0x40 x 191 / 255 = 0x2F.
  EXPECT_EQ(c.at(3, 1), 0x9F2F2F2Fu);
  EXPECT_EQ(c.at(2, 0), 0u);
}

TEST(OverlayBlit, FitCentred) {
  const uint32_t src[2] = {0xFF0000FFu, 0xFF00FF00u};  // 2 x 1
  Canvas c(10, 10);
  // The scale is 5, and the spare 5 rows halve to 2 above, leaving 3 below; the picture fills rows
  // 2 to 6.
  blit_fit(c.px.data(), c.w * 4, c.w, c.h, src, 2, 1);  // 10 x 5 at (0, 2)
  EXPECT_EQ(c.at(0, 1), 0u);
  EXPECT_EQ(c.at(0, 2), 0xFF0000FFu);
  EXPECT_EQ(c.at(9, 6), 0xFF00FF00u);
  EXPECT_EQ(c.at(9, 7), 0u);
  // The limiting side sets the size: 480 high allows 480 * 4 / 3 = 640 wide, leaving (800 - 640) /
  // 2 = 80 at each side.
  struct Case {
    int32_t w, h, x, y, fw, fh;
  } cases[] = {{640, 480, 0, 0, 640, 480}, {800, 480, 80, 0, 640, 480}, {640, 600, 0, 60, 640, 480}};
  for (const Case& k : cases) {
    int32_t x, y, w, h;
    overlay_fit_4_3(k.w, k.h, &x, &y, &w, &h);
    EXPECT_EQ(x, k.x);
    EXPECT_EQ(y, k.y);
    EXPECT_EQ(w, k.fw);
    EXPECT_EQ(h, k.fh);
  }
}

}  // namespace

/*
 * Draws shapes, text and scaled pictures straight into the caller's pixel memory and keeps no
 * state between calls. Text goes from string to character to glyph, and each set font bit ends as
 * a filled rectangle, so the clipping in overlay_fill_rect covers frames and text as well; discs
 * clip pixel by pixel. The shape functions take the row length in pixels, while the blits take the
 * destination's in bytes. Blits walk the destination and look up a source pixel for each place, so
 * enlarging leaves no holes.
 */
#include "host/base/overlay.h"

#include <stddef.h>

namespace {

inline void put(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y, uint32_t colour) {
  if (x >= 0 && y >= 0 && x < stride && y < height) canvas[(size_t)y * (size_t)stride + (size_t)x] = colour;
}

// The pitch counts bytes, so the step is made on a byte pointer; adding it to a uint32_t pointer
// would move four times too far.
inline uint32_t* row_at(uint32_t* base, int32_t pitch, int32_t y) {
  return (uint32_t*)((uint8_t*)base + (size_t)y * (size_t)pitch);
}

}  // namespace

extern "C" void overlay_fill_rect(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y, int32_t w,
                                  int32_t h, uint32_t colour) {
  if (!canvas) return;
  int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  // The far edges are summed in 64 bits, so a large x + w cannot wrap before it is clipped. They
  // start from the unclipped x and y: x = -3 with w = 10 fills columns 0 to 6, not 0 to 9. A zero
  // or negative size leaves the loops empty.
  int64_t x1 = (int64_t)x + w, y1 = (int64_t)y + h;
  if (x1 > stride) x1 = stride;
  if (y1 > height) y1 = height;
  for (int32_t yy = y0; yy < y1; yy++)
    for (int32_t xx = x0; xx < x1; xx++) canvas[(size_t)yy * (size_t)stride + (size_t)xx] = colour;
}

extern "C" void overlay_draw_frame(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y, int32_t w,
                                   int32_t h, uint32_t colour) {
  // Without this test a height of 0 would still draw the top edge, and a bottom edge one row above
  // it.
  if (w <= 0 || h <= 0) return;
  overlay_fill_rect(canvas, stride, height, x, y, w, 1, colour);
  overlay_fill_rect(canvas, stride, height, x, y + h - 1, w, 1, colour);
  overlay_fill_rect(canvas, stride, height, x, y, 1, h, colour);
  overlay_fill_rect(canvas, stride, height, x + w - 1, y, 1, h, colour);
}

extern "C" void overlay_fill_disc(uint32_t* canvas, int32_t stride, int32_t height, int32_t cx, int32_t cy,
                                  int32_t radius, uint32_t colour) {
  // A radius of 0 passes and draws the single centre pixel.
  if (!canvas || radius < 0) return;
  for (int32_t dy = -radius; dy <= radius; dy++)
    for (int32_t dx = -radius; dx <= radius; dx++)
      if (dx * dx + dy * dy <= radius * radius) put(canvas, stride, height, cx + dx, cy + dy, colour);
}

static void draw_glyph(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y, const uint8_t* g,
                       uint32_t colour, int32_t scale) {
  // Bit 0 is the leftmost pixel, so c counts up from the low bit. At scale 3, bit 2 of row 1 fills
  // a 3 x 3 block at x + 6, y + 3.
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++)
      if (g[r] & (1u << c)) overlay_fill_rect(canvas, stride, height, x + c * scale, y + r * scale, scale, scale, colour);
}

extern "C" void overlay_draw_char(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y,
                                  int character, uint32_t colour, int32_t scale) {
  if (!canvas || scale <= 0) return;
  draw_glyph(canvas, stride, height, x, y, overlay_menu_glyph(character), colour, scale);
}

extern "C" void overlay_draw_text(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y,
                                  const char* text, uint32_t colour, int32_t scale) {
  if (!text) return;
  // Characters advance by 8 * scale and stay on one line, as a line break gets no special
  // handling. The cast keeps bytes above 127 from reaching the glyph lookup as negative numbers.
  for (int32_t i = 0; text[i]; i++)
    overlay_draw_char(canvas, stride, height, x + i * 8 * scale, y, (unsigned char)text[i], colour, scale);
}

extern "C" void overlay_draw_button_glyph(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y,
                                          int character, uint32_t colour) {
  // The order matters: the dark disc, one pixel smaller in radius, covers the coloured one down to
  // a ring, and the character goes on top. The outer disc spans x to x + 18.
  overlay_fill_disc(canvas, stride, height, x + 9, y + 9, 9, colour);
  overlay_fill_disc(canvas, stride, height, x + 9, y + 9, 8, 0xFF171B25u);
  overlay_draw_char(canvas, stride, height, x + 5, y + 5, character, colour, 1);
}

extern "C" void blit_scaled(uint32_t* dst, int32_t dst_pitch, int32_t dst_w, int32_t dst_h, const uint32_t* src,
                            int32_t src_pitch, int32_t src_w, int32_t src_h) {
  if (!dst || !src || dst_w <= 0 || dst_h <= 0 || src_w <= 0 || src_h <= 0) return;
  for (int32_t y = 0; y < dst_h; y++) {
    // Multiplying before dividing keeps the index below src_h: 2 source rows on 3 destination rows
    // are read as 0, 0, 1. The product is 64-bit so that large sizes do not overflow.
    const uint32_t* in = row_at((uint32_t*)src, src_pitch, (int32_t)((int64_t)y * src_h / dst_h));
    uint32_t* out = row_at(dst, dst_pitch, y);
    for (int32_t x = 0; x < dst_w; x++) out[x] = in[(int64_t)x * src_w / dst_w];
  }
}

extern "C" void blit_alpha(uint32_t* dst, int32_t pitch, int32_t width, int32_t height, const uint32_t* src,
                           int32_t src_stride, int32_t src_h, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  if (!dst || !src || src_stride <= 0 || src_h <= 0 || w <= 0 || h <= 0) return;
  // Clipping moves the first row drawn, but sampling still counts from y0. With y0 = -4, h = 8 and
  // 4 source rows, row 0 reads source row 2, so the hidden part is cut off rather than the picture
  // shifted.
  for (int32_t y = y0 < 0 ? 0 : y0; y < (int64_t)y0 + h && y < height; y++) {
    const uint32_t* in = src + (size_t)((int64_t)(y - y0) * src_h / h) * (size_t)src_stride;
    uint32_t* out = row_at(dst, pitch, y);
    for (int32_t x = x0 < 0 ? 0 : x0; x < (int64_t)x0 + w && x < width; x++) {
      // src_stride is also the source width here, so padding at the end of a row would be drawn as
      // picture.
      const uint32_t s = in[(int64_t)(x - x0) * src_stride / w];
      const uint32_t a = s >> 24;
      if (a == 0) continue;
      if (a == 255) {
        out[x] = s;
        continue;
      }
      const uint32_t d = out[x];
      uint32_t r = 0xFF000000u;
      // The three colour bytes are mixed, and the top byte stays 0xFF. A source byte of 200 at
      // alpha 128 over 100 gives (25600 + 12700) / 255 = 150.
      for (int sh = 0; sh < 24; sh += 8) r |= ((((s >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (255 - a)) / 255) << sh;
      out[x] = r;
    }
  }
}

extern "C" void blit_over(uint32_t* dst, int32_t pitch, int32_t width, int32_t height, const uint32_t* src,
                          int32_t src_stride, int32_t src_h, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  if (!dst || !src || src_stride <= 0 || src_h <= 0 || w <= 0 || h <= 0) return;
  for (int32_t y = y0 < 0 ? 0 : y0; y < (int64_t)y0 + h && y < height; y++) {
    const uint32_t* in = src + (size_t)((int64_t)(y - y0) * src_h / h) * (size_t)src_stride;
    uint32_t* out = row_at(dst, pitch, y);
    for (int32_t x = x0 < 0 ? 0 : x0; x < (int64_t)x0 + w && x < width; x++) {
      const uint32_t s = in[(int64_t)(x - x0) * src_stride / w];
      const uint32_t a = s >> 24;
      if (a == 0) continue;
      const uint32_t d = out[x];
      // Unlike blit_alpha, the destination keeps a real alpha, so the layer can be composited
      // again later: 128 over 128 gives 128 + 63 = 191. A source alpha of 255 needs no case of its
      // own, as the formulas then return the source pixel.
      uint32_t r = (a + (d >> 24) * (255 - a) / 255) << 24;
      for (int sh = 0; sh < 24; sh += 8) r |= ((((s >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (255 - a)) / 255) << sh;
      out[x] = r;
    }
  }
}

extern "C" void blit_fit(uint32_t* dst, int32_t pitch, int32_t width, int32_t height, const uint32_t* src,
                         int32_t src_w, int32_t src_h) {
  if (src_w <= 0 || src_h <= 0 || width <= 0 || height <= 0) return;
  // Full width is tried first, full height if that is too tall: 256 x 224 in 800 x 600 would be
  // 700 high, so it becomes 685 x 600 at x = 57.
  int32_t w = width, h = (int32_t)((int64_t)src_h * width / src_w);
  if (h > height) {
    h = height;
    w = (int32_t)((int64_t)src_w * height / src_h);
  }
  blit_alpha(dst, pitch, width, height, src, src_w, src_h, (width - w) / 2, (height - h) / 2, w, h);
}

extern "C" void overlay_fit_4_3(int32_t width, int32_t height, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
  // 1920 x 1080 would need 1440 rows, so the height rules and the result is 1440 x 1080 at x =
  // 240.
  int32_t fw = width, fh = (int32_t)((int64_t)width * 3 / 4);
  if (fh > height) {
    fh = height;
    fw = (int32_t)((int64_t)height * 4 / 3);
  }
  // A caller may pass null for a value it does not need.
  if (x) *x = (width - fw) / 2;
  if (y) *y = (height - fh) / 2;
  if (w) *w = fw;
  if (h) *h = fh;
}

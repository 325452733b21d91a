// Compositing colour glyph strikes and box-filtering the canvas.
#include "launcher/content/emoji/emoji_raster.h"

#include <algorithm>
#include <cstdlib>

void composite_bgra_glyph(uint8_t* canvas, int32_t canvas_width, int32_t canvas_height, const BgraGlyph& glyph,
                          int32_t left, int32_t top) {
  if (!canvas || !glyph.row0) return;
  for (int32_t r = 0; r < glyph.rows; ++r) {
    const int64_t y = (int64_t)top + r;
    if (y < 0 || y >= canvas_height) continue;
    const uint8_t* src = glyph.row0 + r * glyph.stride;
    for (int32_t c = 0; c < glyph.width; ++c, src += 4) {
      const int64_t x = (int64_t)left + c;
      if (x < 0 || x >= canvas_width) continue;
      uint8_t* dst = canvas + ((size_t)y * (size_t)canvas_width + (size_t)x) * 4;
      const unsigned keep = 255u - src[3];
      // Source order B, G, R, A onto the canvas's R, G, B, A. A malformed
      // strike may hold a colour above its alpha: saturate, never wrap.
      const uint8_t s[4] = {src[2], src[1], src[0], src[3]};
      for (int k = 0; k < 4; ++k) dst[k] = (uint8_t)std::min(255u, dst[k] * keep / 255u + s[k]);
    }
  }
}

int downscale_emoji_canvas(const uint8_t* canvas, int32_t canvas_width, int32_t canvas_height, int32_t height,
                           EmojiBitmap* out) {
  if (!out) return 0;
  *out = EmojiBitmap{};
  if (!canvas || canvas_width <= 0 || canvas_height <= 0 || height <= 0) return 0;
  const double s = (double)height / canvas_height;
  const double wide = canvas_width * s + 0.5;
  if (wide >= (double)INT32_MAX) return 0;
  const int32_t width = std::max(1, (int32_t)wide);
  size_t bytes = 0;
  if (__builtin_mul_overflow((size_t)width, (size_t)height, &bytes) || __builtin_mul_overflow(bytes, 4, &bytes))
    return 0;
  auto* pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (!pixels) return 0;
  // The source span of output index i along an axis of `limit` pixels.
  auto span = [s](int32_t i, int32_t limit, int32_t* lo, int32_t* hi) {
    *lo = (int32_t)std::min<double>(i / s, limit);
    int32_t end = (int32_t)std::min<double>((i + 1) / s, limit);
    if (end <= *lo) end = *lo + 1;
    *hi = std::min(end, limit);
  };
  for (int32_t y = 0; y < height; ++y) {
    int32_t y0 = 0, y1 = 0;
    span(y, canvas_height, &y0, &y1);
    for (int32_t x = 0; x < width; ++x) {
      int32_t x0 = 0, x1 = 0;
      span(x, canvas_width, &x0, &x1);
      if (y0 >= y1 || x0 >= x1) continue;
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int32_t sy = y0; sy < y1; ++sy) {
        const uint8_t* p = canvas + ((size_t)sy * (size_t)canvas_width + (size_t)x0) * 4;
        for (int32_t sx = x0; sx < x1; ++sx, p += 4)
          for (int k = 0; k < 4; ++k) sum[k] += p[k];
      }
      const uint64_t n = (uint64_t)(y1 - y0) * (uint64_t)(x1 - x0);
      if (sum[3] < n) continue;  // less than one unit of coverage: fully transparent
      const uint64_t a = sum[3] / n;
      uint8_t* dst = pixels + ((size_t)y * (size_t)width + (size_t)x) * 4;
      // Back from premultiplied to straight colour.
      for (int k = 0; k < 3; ++k) dst[k] = (uint8_t)std::min<uint64_t>(255, sum[k] / n * 255 / a);
      dst[3] = (uint8_t)a;
    }
  }
  out->width = width;
  out->height = height;
  out->pixels = pixels;
  return 1;
}

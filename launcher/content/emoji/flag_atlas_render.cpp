// One flag cell scaled to a requested height, averaging colour by coverage.
#include <algorithm>
#include <cstdlib>

#include "launcher/content/emoji/flag_atlas.h"
#include "launcher/content/emoji/flag_atlas_sheet.h"

namespace {

// The source span [lo, hi) of output index i, at least one pixel, inside limit.
void span(int32_t i, float step, int32_t limit, int32_t* lo, int32_t* hi) {
  *lo = (int32_t)std::min((float)i * step, (float)limit);
  int32_t end = (int32_t)std::min((float)(i + 1) * step, (float)limit);
  // When enlarging, a step can truncate to an empty span: with step 0.5, index 0 gives [0, 0),
  // widened here to [0, 1), so a source pixel is repeated. When shrinking with step 4, index 3
  // covers [12, 16).
  if (end <= *lo) end = *lo + 1;
  *hi = std::min(end, limit);
}

}  // namespace

int render_flag(int first, int second, int height, EmojiBitmap* out) {
  if (!out) return 0;
  *out = EmojiBitmap{};
  if (height <= 0 || !flag_atlas_has(first, second)) return 0;
  const FlagSheet& sheet = flag_sheet();
  // The width follows the cell's proportions, rounded to nearest: a 100 x 75 cell at height 30
  // gives 40.5, cut to 40.
  const float wide = (float)sheet.cell_width * (float)height / (float)sheet.cell_height + 0.5f;
  // Tested while still a float, because converting a value outside the int32_t range is undefined.
  if (!(wide < (float)INT32_MAX)) return 0;
  const int32_t width = (int32_t)wide;
  if (width <= 0) return 0;
  size_t bytes = 0;
  if (__builtin_mul_overflow((size_t)width, (size_t)height, &bytes) || __builtin_mul_overflow(bytes, 4, &bytes))
    return 0;
  auto* pixels = static_cast<uint8_t*>(std::malloc(bytes));
  if (!pixels) return 0;
  const float sx = (float)sheet.cell_width / (float)width;
  const float sy = (float)sheet.cell_height / (float)height;
  // The second letter picks the column and the first the row, matching the order of the present
  // table.
  const size_t origin_x = (size_t)flag_letter_index(second) * sheet.cell_width;
  const size_t origin_y = (size_t)flag_letter_index(first) * sheet.cell_height;
  for (int32_t i = 0; i < height; ++i) {
    int32_t t0 = 0, t1 = 0;
    span(i, sy, sheet.cell_height, &t0, &t1);
    for (int32_t v = 0; v < width; ++v) {
      int32_t a0 = 0, a1 = 0;
      span(v, sx, sheet.cell_width, &a0, &a1);
      float weight = 0, r = 0, g = 0, b = 0;
      int64_t n = 0;
      for (int32_t t = t0; t < t1; ++t) {
        const uint8_t* p = sheet.pixels + ((origin_y + t) * sheet.sheet_width + origin_x + a0) * 4;
        for (int32_t a = a0; a < a1; ++a, p += 4, ++n) {
          // Weighting by alpha keeps the colour stored in transparent pixels from tinting the
          // edges.
          const float w = p[3] / 255.0f;
          weight += w;
          r += p[0] * w;
          g += p[1] * w;
          b += p[2] * w;
        }
      }
      uint8_t* dst = pixels + ((size_t)i * width + v) * 4;
      if (n == 0 || weight <= 0) {
        dst[0] = dst[1] = dst[2] = dst[3] = 0;  // never a coloured transparent pixel
        continue;
      }
      auto channel = [](float x) { return (uint8_t)std::min(255.0f, x + 0.5f); };
      dst[0] = channel(r / weight);
      dst[1] = channel(g / weight);
      dst[2] = channel(b / weight);
      // Colour is divided by the covered weight, alpha by the full pixel count. One opaque and one
      // transparent pixel give the opaque one's colour at alpha 128.
      dst[3] = channel(weight / (float)n * 255.0f);
    }
  }
  // The output is filled only at the end, so each earlier return leaves it empty; the buffer now
  // belongs to the caller.
  out->width = width;
  out->height = height;
  out->pixels = pixels;
  return 1;
}

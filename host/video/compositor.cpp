/*
 * Draws scaled pictures over one another into a single canvas that is kept between calls. The
 * sources are all checked before the canvas is touched, then each is clipped and sampled in array
 * order. The returned pointer stays owned here: the next compose overwrites the pixels and may
 * move them, and layer_canvas_free ends their life.
 */
#include "host/video/compositor.h"

#include <stdlib.h>
#include <string.h>

namespace {
uint32_t* g_canvas = nullptr;
size_t g_capacity = 0; /* pixels */
constexpr int32_t kMaxSide = 16384;
}  // namespace

static_assert(sizeof(LayerSource) == 56, "layer entries are 56 bytes");

extern "C" uint32_t* layer_canvas_compose(int32_t width, int32_t height, const LayerSource* sources, int32_t count) {
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || count < 0) return nullptr;
  if (count > 0 && !sources) return nullptr;
  for (int32_t i = 0; i < count; i++) {
    const LayerSource& s = sources[i];
    if (!s.pixels || s.source_width < 1 || s.source_height < 1 || s.source_w < 1 || s.source_h < 1 ||
        s.dest_w < 1 || s.dest_h < 1 || s.pitch < 4ull * (uint64_t)s.source_width)
      return nullptr;
  }
  const size_t need = (size_t)width * (size_t)height;
  if (need > g_capacity) {
    // Held apart from g_canvas, so a failed realloc leaves the old canvas and its capacity valid.
    void* grown = realloc(g_canvas, need * sizeof(uint32_t));
    if (!grown) return nullptr;
    g_canvas = (uint32_t*)grown;
    g_capacity = need;
  }
  memset(g_canvas, 0, need * sizeof(uint32_t));
  for (int32_t i = 0; i < count; i++) {
    const LayerSource& s = sources[i];
    // Only the part of the destination that lies on the canvas.
    const int64_t x0 = s.dest_x < 0 ? 0 : s.dest_x, y0 = s.dest_y < 0 ? 0 : s.dest_y;
    // Summed in 64 bits, as dest_x + dest_w can exceed the int32_t range.
    const int64_t x1 = (int64_t)s.dest_x + s.dest_w < width ? (int64_t)s.dest_x + s.dest_w : width;
    const int64_t y1 = (int64_t)s.dest_y + s.dest_h < height ? (int64_t)s.dest_y + s.dest_h : height;
    for (int64_t y = y0; y < y1; y++) {
      // Integer division rounds down: 2 source rows over 4 destination rows give 0, 0, 1, 1.
      const int64_t sy = s.source_y + (y - s.dest_y) * s.source_h / s.dest_h;
      // The source rectangle may reach outside its picture; those pixels keep what lies beneath.
      if (sy < 0 || sy >= s.source_height) continue;
      const uint32_t* row = (const uint32_t*)((const uint8_t*)s.pixels + (uint64_t)sy * s.pitch);
      uint32_t* out = g_canvas + (size_t)y * (size_t)width;
      for (int64_t x = x0; x < x1; x++) {
        const int64_t sx = s.source_x + (x - s.dest_x) * s.source_w / s.dest_w;
        if (sx >= 0 && sx < s.source_width) out[x] = row[sx];
      }
    }
  }
  return g_canvas;
}

extern "C" void layer_canvas_free(void) {
  free(g_canvas);
  g_canvas = nullptr;
  g_capacity = 0;
}

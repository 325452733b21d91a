/*
 * Works out each output pixel by itself, walking the layer list where the GPU path relies on depth
 * tests. A first walk finds the winning indexed texel and, separately, the winning resolved one;
 * the resolved winner then competes once with the indexed winner, and a second walk lets a direct
 * layer cover both. Softening is a separate step over a finished picture. Nothing is kept between
 * calls.
 */
#include "gpu/layers/layers_reference.h"

#include <algorithm>
#include <cmath>

namespace {

// Repeats the checks of gpu_layer_upload, slot included although no slot is used here, so that
// both paths skip the same layers.
bool layer_usable(const GpuLayer& l) {
  return l.slot < GPU_LAYER_SLOTS && l.width > 0 && l.height > 0 && l.pixels && l.kind <= GPU_LAYER_DIRECT;
}

// The layer's texel under output pixel (x, y), or false when the pixel lies
// outside the layer or its clip.
bool texel_at(const GpuLayer& l, int32_t scale, int32_t x, int32_t y, uint32_t* texel) {
  if (l.clip_x0 < l.clip_x1 && l.clip_y0 < l.clip_y1 &&
      (x < l.clip_x0 || x >= l.clip_x1 || y < l.clip_y0 || y >= l.clip_y1))
    return false;
  const int64_t dx = (int64_t)x - l.origin_x, dy = (int64_t)y - l.origin_y;
  // Tested before the division, which rounds toward zero: at scale 4 an offset of -1 would
  // otherwise land on texel 0. An offset of 7 gives texel 1.
  if (dx < 0 || dy < 0) return false;
  const int64_t tx = dx / scale, ty = dy / scale;
  if (tx >= l.width || ty >= l.height) return false;
  const uint32_t row = l.row_length ? l.row_length : (uint32_t)l.width;
  *texel = static_cast<const uint32_t*>(l.pixels)[(size_t)ty * row + (size_t)tx];
  return true;
}

// Indexed texels hold c in the low half (first u16) and z in the high half.
uint16_t index_of(uint32_t t) { return (uint16_t)(t & 0xFFFF); }
// Returns all 16 bits, class above order, so comparing whole values ranks the class first.
uint16_t order_of(uint32_t t) { return (uint16_t)(t >> 16); }

}  // namespace

extern "C" bool gpu_layers_reference_compose(const GpuLayerFrame* f, uint32_t* out) {
  if (!f || f->scale < 1 || f->scale > 8 || f->width <= 0 || f->height <= 0 || !f->palette) return false;
  const int32_t W = f->width * f->scale, H = f->height * f->scale;
  for (int32_t y = 0; y < H; y++) {
    for (int32_t x = 0; x < W; x++) {
      // Index buffer: the smallest order wins, a tie keeps the earlier.
      bool resolved = false;
      uint32_t resolved_texel = 0;
      // Colour pass: depth z + 1 against a cleared 0, largest wins.
      uint32_t best = 0, colour = 0xFF000000u;
      bool direct = false;
      for (uint32_t i = 0; i < f->layer_count; i++) {
        const GpuLayer& l = f->layers[i];
        uint32_t t = 0;
        if (!layer_usable(l) || !texel_at(l, f->scale, x, y, &t)) continue;
        if (l.kind == GPU_LAYER_DIRECT) continue;
        if (!(index_of(t) & 0x8000)) continue;
        if (l.kind == GPU_LAYER_RESOLVED) {
          // The class bits are masked off, as in the index pass, where depth comes from the order
          // alone.
          if (!resolved || (order_of(t) & 0xFFF) < (order_of(resolved_texel) & 0xFFF)) resolved_texel = t;
          resolved = true;
        } else if ((uint32_t)order_of(t) + 1 > best) {
          best = (uint32_t)order_of(t) + 1;
          colour = f->palette[index_of(t) & 0x7FFF] | 0xFF000000u;
        }
      }
      // The resolved winner keeps its class but takes order 0xFFE: z 0x3005 competes as 0x3FFE,
      // beats an indexed 0x3FFD, and loses to 0x3FFE (a tie) and 0x3FFF.
      if (resolved && (uint32_t)((order_of(resolved_texel) & 0xF000) | 0xFFE) + 1 > best)
        colour = f->palette[index_of(resolved_texel) & 0x7FFF] | 0xFF000000u;
      // The first direct layer with an opaque texel here ends the walk, whatever z the indexed
      // winner had.
      for (uint32_t i = 0; i < f->layer_count && !direct; i++) {
        const GpuLayer& l = f->layers[i];
        uint32_t t = 0;
        if (l.kind != GPU_LAYER_DIRECT || !layer_usable(l) || !texel_at(l, f->scale, x, y, &t)) continue;
        if ((t >> 24) < 128) continue;
        colour = t | 0xFF000000u;
        direct = true;
      }
      out[(size_t)y * W + x] = colour;
    }
  }
  return true;
}

extern "C" void gpu_layers_reference_soften(const uint32_t* in, int32_t w, int32_t h, float amount,
                                            int32_t radius, uint32_t* out) {
  amount = std::min(amount, 1.0f);
  radius = std::clamp(radius, 1, 4);
  for (int32_t y = 0; y < h; y++) {
    for (int32_t x = 0; x < w; x++) {
      float sum[3] = {0, 0, 0};
      for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) {
          // Samples beyond an edge repeat the edge pixel, so the weights still sum to 16.
          const int32_t sx = std::clamp(x + dx * radius, 0, w - 1), sy = std::clamp(y + dy * radius, 0, h - 1);
          const uint32_t p = in[(size_t)sy * w + sx];
          const float weight = (float)((2 - std::abs(dx)) * (2 - std::abs(dy)));
          // Channels 0, 1 and 2 use shifts 16, 8 and 0: red, green, blue.
          for (int c = 0; c < 3; c++) sum[c] += weight * (float)((p >> (16 - 8 * c)) & 0xFF) / 255.0f;
        }
      }
      const uint32_t p = in[(size_t)y * w + x];
      uint32_t result = 0xFF000000u;
      for (int c = 0; c < 3; c++) {
        const float v = (float)((p >> (16 - 8 * c)) & 0xFF) / 255.0f;
        // A black pixel with a blurred value of 0.5 and amount 0.5 becomes 0.25, stored as 64.
        const float mixed = v + (sum[c] / 16.0f - v) * amount;
        result |= (uint32_t)std::lround(std::clamp(mixed, 0.0f, 1.0f) * 255.0f) << (16 - 8 * c);
      }
      out[(size_t)y * w + x] = result;
    }
  }
}

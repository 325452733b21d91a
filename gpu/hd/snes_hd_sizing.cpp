// How large the HD picture is drawn: no GL, only the limits and the budget.
#include "gpu/hd/snes_hd_internal.h"

namespace {

// The target and the coordinate plane together.
uint64_t target_cost(uint64_t width, uint64_t w, uint64_t h) { return 4 * h * (4 * (width + 1) + w); }

// Each side stops at 1 by itself and odd sides round down, so the aspect can shift: 7x3 becomes
// 3x1, then 1x1.
void halve(uint32_t* w, uint32_t* h) {
  *w = *w > 1 ? *w / 2 : 1;
  *h = *h > 1 ? *h / 2 : 1;
}

}  // namespace

bool hd_full_target(uint32_t max_texture, uint32_t width, uint32_t lines, uint32_t scale, uint64_t budget,
                    uint32_t* w, uint32_t* h) {
  // These bounds keep the products below within 32 bits: at most 65,536 x 32,768.
  if (width < 1 || width > 1024 || lines < 1 || lines > 512 || scale < 1 || scale > 64 || budget < 4) return false;
  uint32_t tw = width * scale, th = lines * scale;
  // For width 256, 224 lines and scale 4, 1024x896 costs 7,354,368 bytes. A budget of 4,000,000
  // halves it once, to 512x448 at 2,759,680.
  while ((tw > th ? tw : th) > max_texture || target_cost(width, tw, th) > budget) {
    if (tw == 1 && th == 1) return false;
    halve(&tw, &th);
  }
  *w = tw;
  *h = th;
  return true;
}

bool hd_choose_size(uint32_t max_texture, uint32_t width, uint32_t lines, uint32_t scale, uint32_t sampling,
                    bool visible_samples, uint32_t viewport_w, uint32_t viewport_h, uint64_t budget, uint32_t* w,
                    uint32_t* h) {
  uint32_t tw = 0, th = 0;
  // Checked even when the viewport replaces the result, so a request out of range is refused in
  // both modes.
  if (!hd_full_target(max_texture, width, lines, scale, budget, &tw, &th)) return false;
  if (visible_samples) {
    if (viewport_w == 0 || viewport_h == 0 || viewport_w > max_texture || viewport_h > max_texture ||
        target_cost(width, viewport_w, viewport_h) > budget)
      return false;
    tw = viewport_w;
    th = viewport_h;
  }
  const uint64_t s = sampling ? sampling : 1;
  const uint64_t limit = max_texture / s;
  // Sampled s times, a frame needs the s * s larger picture plus the resolved target: 5 pictures
  // for s = 2.
  const uint64_t pictures = s == 1 ? 1 : s * s + 1;
  for (;;) {
    if (tw <= limit && th <= limit &&
        budget >= 4 * (pictures * tw * th + 4 * ((uint64_t)width + 1) * s * th)) {
      *w = tw;
      *h = th;
      return true;
    }
    if (tw == 1 && th == 1) return false;
    // A viewport size is halved too, so the target can end up smaller than the viewport.
    halve(&tw, &th);
  }
}

// Takes the centre of output row j / s in the raster and keeps the sample row j % s. With scale 8,
// sampling 2, 224 lines and height 896, row 3 is sample 1 of output row 1 and gives 1 + 2 * 3 = 7.
// Sampling must be at least 1, as it divides.
uint32_t hd_source_row(uint32_t j, uint32_t scale, uint32_t sampling, uint32_t lines, uint32_t height) {
  const uint64_t s = sampling, rows = height / s;
  if (rows == 0) return j;
  return (uint32_t)(j % s + s * ((uint64_t)(scale / s) * (2 * (j / s) + 1) * lines / (2 * rows)));
}

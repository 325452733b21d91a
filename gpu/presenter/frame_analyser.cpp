/*
 * Damps abrupt changes of a picture's average colour by mixing the new picture with the kept one.
 * Two baselines are held: reference_average follows the raw input and drives flash detection,
 * while kept_average follows what was shown and decides whether and how far to soften. Each
 * processed picture updates both, so pictures have to arrive in display order.
 */
#include "gpu/presenter/frame_analyser.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

namespace {

// The stride is in bytes, hence the step through a byte pointer.
const uint32_t* row_of(const uint32_t* pixels, int32_t stride, int32_t y) {
  return (const uint32_t*)((const uint8_t*)pixels + (size_t)y * (size_t)stride);
}

// Drops the stride padding; a->pixels must already have room for width x height.
void keep(FrameAnalyser* a, const uint32_t* pixels, int32_t stride, const int32_t average[3]) {
  for (int32_t y = 0; y < a->height; y++)
    memcpy(a->pixels + (size_t)y * (size_t)a->width, row_of(pixels, stride, y), (size_t)a->width * 4);
  memcpy(a->kept_average, average, sizeof a->kept_average);
}

// The pixel memory stays allocated; with has_frame at 0 the next picture passes unchanged and
// becomes the new baseline.
void forget(FrameAnalyser* a) { a->has_frame = a->run = a->direction = a->hold = 0; }

int32_t largest_difference(const int32_t x[3], const int32_t y[3]) {
  return std::max({abs(x[0] - y[0]), abs(x[1] - y[1]), abs(x[2] - y[2])});
}

// Flash detection against the last input picture.
void watch_direction(FrameAnalyser* a, const int32_t cur[3]) {
  const int32_t d = largest_difference(cur, a->reference_average);
  int32_t sum = 0;
  for (int i = 0; i < 3; i++) sum += cur[i] - a->reference_average[i];
  // Channels that move in opposite directions by equal amounts sum to 0, which counts as no
  // direction.
  const int32_t dir = (sum > 0) - (sum < 0);
  a->largest_change = std::max(a->largest_change, d);
  if (d >= a->threshold && dir != 0) {
    // With threshold 12, averages of 20, 200, 20 set direction 1 and then reverse it: a flash.
    // Small changes leave the direction alone, so the reversal may come many pictures later.
    if (a->direction != 0 && a->direction != dir) {
      // A reversal during a hold renews it without counting another flash.
      if (a->hold == 0) a->flashes++;
      a->hold = FRAME_ANALYSER_HOLD;
    }
    a->direction = dir;
  }
  // This also runs on the picture that set the hold, so the softening test sees 44 then.
  if (a->hold > 0) a->hold--;
  memcpy(a->reference_average, cur, sizeof a->reference_average);
}

}  // namespace

extern "C" FrameAnalyser* frame_analyser_create(void) {
  FrameAnalyser* a = (FrameAnalyser*)calloc(1, sizeof(FrameAnalyser));
  if (a) a->threshold = FRAME_ANALYSER_DEFAULT_THRESHOLD;
  return a;
}

extern "C" void frame_analyser_destroy(FrameAnalyser* a) {
  if (!a) return;
  free(a->pixels);
  free(a);
}

extern "C" void frame_analyser_set_threshold(FrameAnalyser* a, int32_t t) {
  // A threshold of 0 switches processing off.
  if (a) a->threshold = std::clamp(t, 0, 255);
}

extern "C" int32_t frame_analyser_threshold(const FrameAnalyser* a) { return a ? a->threshold : 0; }

extern "C" void frame_analyser_reset(FrameAnalyser* a) {
  if (a) forget(a);
}

extern "C" void frame_average(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
                              int32_t out[3]) {
  uint64_t sum[3] = {0, 0, 0}, samples = 0;
  for (int32_t y = 0; y < height; y += 2) {
    const uint32_t* row = row_of(pixels, stride, y);
    for (int32_t x = 0; x < width; x += 4) {
      for (int i = 0; i < 3; i++) sum[i] += (row[x] >> (8 * i)) & 0xFF;
      samples++;
    }
  }
  // An empty picture has no samples; the divisor of 1 makes its average 0.
  samples = std::max<uint64_t>(samples, 1);
  for (int i = 0; i < 3; i++) out[i] = (int32_t)(sum[i] / samples);
}

extern "C" bool frame_analyser_process(FrameAnalyser* a, uint32_t* pixels, int32_t width, int32_t height,
                                       int32_t stride) {
  if (!a || !pixels || width <= 0 || height <= 0 || (int64_t)stride < (int64_t)width * 4 || a->threshold <= 0)
    return false;
  if (width != a->width || height != a->height || !a->pixels) {
    const size_t n = (size_t)width * (size_t)height;
    // The buffer grows but does not shrink. When realloc fails, the old buffer and size stay valid
    // and the picture passes unsoftened.
    if (n > a->capacity) {
      uint32_t* grown = (uint32_t*)realloc(a->pixels, n * sizeof(uint32_t));
      if (!grown) return false;
      a->pixels = grown;
      a->capacity = n;
    }
    a->width = width;
    a->height = height;
    forget(a);
  }
  a->analysed++;
  int32_t cur[3];
  frame_average(pixels, width, height, stride, cur);
  if (!a->has_frame) {
    if (a->hold > 0) a->hold--;
    memcpy(a->reference_average, cur, sizeof cur);
    keep(a, pixels, stride, cur);
    a->has_frame = 1;
    a->run = 0;
    return false;
  }
  watch_direction(a, cur);

  const int32_t d2 = largest_difference(cur, a->kept_average);
  // Without a hold, at most two pictures in a row are softened and the third is shown as it is, so
  // a lasting scene change catches up quickly. During a hold only coming within the threshold ends
  // the softening.
  if (d2 <= a->threshold || (a->run > 1 && a->hold == 0)) {
    a->run = 0;
    keep(a, pixels, stride, cur);
    return false;
  }
  // The step in 256ths: threshold 12 and d2 = 48 give k = 64, a quarter of the way, or about 12
  // levels.
  const int32_t k = std::clamp(a->threshold * 256 / d2, 1, 255);
  for (int32_t y = 0; y < height; y++) {
    uint32_t* row = (uint32_t*)row_of(pixels, stride, y);
    uint32_t* kept = a->pixels + (size_t)y * (size_t)width;
    for (int32_t x = 0; x < width; x++) {
      uint32_t out = row[x] & 0xFF000000u;
      for (int i = 0; i < 3; i++) {
        // The result stays between was and in, so it fits its byte: with k = 64, 100 toward 200
        // gives 125 and 100 toward 99 gives 99.
        const int32_t in = (int32_t)((row[x] >> (8 * i)) & 0xFF), was = (int32_t)((kept[x] >> (8 * i)) & 0xFF);
        // An arithmetic shift: the step rounds toward minus infinity.
        out |= (uint32_t)(was + (((in - was) * k) >> 8)) << (8 * i);
      }
      row[x] = kept[x] = out;
    }
  }
  // Measured again from the blended pixels, because per-pixel rounding moves the average off the
  // computed step.
  frame_average(pixels, width, height, stride, a->kept_average);
  a->run++;
  a->softened++;
  return true;
}

extern "C" void frame_analyser_stats(const FrameAnalyser* a, FrameAnalyserStats* out) {
  if (!out) return;
  memset(out, 0, sizeof *out);
  if (!a) return;
  out->analysed = a->analysed;
  out->softened = a->softened;
  out->flashes = a->flashes;
  out->largest_change = (uint32_t)a->largest_change;
  out->hold_active = a->hold > 0 ? 1u : 0u;
}

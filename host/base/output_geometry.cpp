/*
 * Places a picture in an output area: its width is corrected for the display aspect, the result is
 * enlarged as far as both directions allow, then centred.
 */
#include <math.h>

#include "host/base/output_ops.h"

extern "C" double display_aspect_factor(int32_t mode) {
  switch (mode) {
    case 1:
      return 1.0;
    case 2:
      return 7.0 / 8.0;
    default:
      return 7.0 / 6.0;
  }
}

extern "C" OutputRect output_viewport(int32_t width, int32_t height, int32_t hmul, int32_t out_w,
                                      int32_t out_h, int32_t aspect_mode, bool ignore_aspect) {
  if (out_w < 1) out_w = 1;
  if (out_h < 1) out_h = 1;
  OutputRect r = {0, 0, out_w, out_h};
  const int32_t u = width / (hmul > 0 ? hmul : 1);
  if (u <= 0 || ignore_aspect || height <= 0) return r;
  const double dw = u * display_aspect_factor(aspect_mode);
  // 256 x 224 at factor 7/6 in 1920 x 1080: min(6.43, 4.82) gives 1440 x 1080, at x = 240.
  const double s = fmin(out_w / dw, (double)out_h / height);
  int32_t w = (int32_t)(dw * s + 0.5);
  int32_t h = (int32_t)(height * s + 0.5);
  // A gap narrower than one source pixel is filled.
  const int32_t gap_w = out_w - w, gap_h = out_h - h;
  // With 256 columns across 1920, a total gap of up to 8 is stretched away.
  if (gap_w > 0 && gap_w <= (int32_t)ceil((double)out_w / u)) w = out_w;
  if (gap_h > 0 && gap_h <= (int32_t)ceil((double)out_h / height)) h = out_h;
  r.x = (out_w - w) / 2;
  r.y = (out_h - h) / 2;
  r.w = w;
  r.h = h;
  return r;
}

#include "gpu/presenter/presenter_viewport.h"

#include <math.h>

#include "host/base/output_ops.h"

extern "C" void gl_viewport_fit(const GlViewportInput* in, int32_t rect[4]) {
  const int32_t nw = in->native_width, nh = in->native_height;
  const int32_t W = in->drawable_width, H = in->drawable_height;
  rect[0] = rect[1] = 0;
  rect[2] = W > 1 ? W : 1;
  rect[3] = H > 1 ? H : 1;
  if (nw <= 0 || nh <= 0 || W <= 0 || H <= 0 || in->ignore_aspect) return;
  const double dw = nw * display_aspect_factor(in->display_aspect);
  const double s = fmin(W / dw, (double)H / nh);
  int32_t w, h;
  if (in->whole_pixels && !in->tv_fill) {
    // A window smaller than the picture still shows all of it, unrounded.
    const double m = s >= 1.0 ? floor(s) : s;
    w = (int32_t)(dw * m + 0.5);
    h = (int32_t)(nh * m + 0.5);
  } else {
    w = (int32_t)(dw * s + 0.5);
    h = (int32_t)(nh * s + 0.5);
    // A gap narrower than one source pixel is filled.
    if (W - w > 0 && W - w <= (W + nw - 1) / nw) w = W;
    if (H - h > 0 && H - h <= (H + nh - 1) / nh) h = H;
  }
  rect[0] = (W - w) / 2;
  rect[1] = (H - h) / 2;
  rect[2] = w;
  rect[3] = h;
}

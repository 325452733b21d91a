// The launcher window's size and place rules, apart from SDL so that they
// can be checked on plain numbers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "launcher/shell/config_schema.h"
#include "launcher/shell/window.h"

namespace {

constexpr int kAreaMargin = 64;
constexpr int kMinFittedWidth = 820;
constexpr int kMinFittedHeight = 600;

}  // namespace

bool forced_usable_bounds(const char* text, LauncherRect* out) {
  if (!text || !text[0] || !out) return false;
  int w = 0, h = 0;
  char tail = 0;
  // The %c catches anything after the height: "1280x720" converts two items and passes,
  // "1280x720p" converts three and is refused.
  if (std::sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0) return false;
  *out = {0, 0, w, h};
  return true;
}

void launcher_fit_request(int width, int height, const LauncherRect* area, int* out_width, int* out_height) {
  int w = width, h = height;
  const int aw = area ? area->w - kAreaMargin : 0;
  const int ah = area ? area->h - kAreaMargin : 0;
  if (area && width > 0 && height > 0 && aw > 0 && ah > 0 && (width > aw || height > ah)) {
    // Integer scaling by the smaller factor, so the bound side lands exactly.
    if ((int64_t)aw * height <= (int64_t)ah * width) {
      w = aw;
      h = (int)((int64_t)height * aw / width);
    } else {
      // A 1600 x 1000 request in a 1366 x 768 area has 1302 x 704 to fill; 1302 * 1000 exceeds 704
      // * 1600, so the height binds and the width becomes 1126.
      h = ah;
      w = (int)((int64_t)width * ah / height);
    }
    // A floor applies only where the reduced area can hold it, so the result still fits, at the
    // cost of the proportions: 440 x 704 becomes 820 x 704.
    if (w < kMinFittedWidth && aw >= kMinFittedWidth) w = kMinFittedWidth;
    if (h < kMinFittedHeight && ah >= kMinFittedHeight) h = kMinFittedHeight;
    if (w <= 0) w = width;
    if (h <= 0) h = height;
  }
  if (out_width) *out_width = w;
  if (out_height) *out_height = h;
}

void launcher_centre_in_area(const LauncherRect* area, const LauncherBorders* b, int width, int height, int* x,
                             int* y) {
  const LauncherBorders none{};
  if (!b) b = &none;
  // The area must not be null here. The result is the place of the content inside the borders:
  // width 1280 in 1920 with 8 on either side gives 8 + 624 / 2 = 320.
  int px = area->x + b->left + (area->w - width - b->left - b->right) / 2;
  int py = area->y + b->top + (area->h - height - b->top - b->bottom) / 2;
  // An oversized window makes the halved gap negative; this pins its top left corner and lets the
  // overflow go right and down.
  if (px < area->x + b->left) px = area->x + b->left;
  if (py < area->y + b->top) py = area->y + b->top;
  if (x) *x = px;
  if (y) *y = py;
}

void launcher_fit_visible(int width, int height, float ratio, const LauncherRect* area, const LauncherBorders* b,
                          int* out_width, int* out_height, bool* maximise) {
  if (ratio <= 0) ratio = 1;
  int w = (int)(width * ratio), h = (int)(height * ratio);
  bool max = false;
  if (area) {
    const LauncherBorders none{};
    if (!b) b = &none;
    const int margin = 2 * (int)(16 * ratio);
    const int free_w = area->w - b->left - b->right - margin;
    const int free_h = area->h - b->top - b->bottom - margin;
    // Each side is cut by itself: at ratio 1, 1280 x 800 in a 1280 x 720 area with a top border of
    // 30 becomes 1248 x 658, maximised.
    if (free_w > 0 && free_h > 0 && (w > free_w || h > free_h)) {
      if (w > free_w) w = free_w;
      if (h > free_h) h = free_h;
      max = true;
    }
  }
  if (out_width) *out_width = w;
  if (out_height) *out_height = h;
  if (maximise) *maximise = max;
}

LauncherMetrics launcher_compute_metrics(int ww, int wh, int pw, int ph, float s, const char* force) {
  LauncherMetrics m{ww, wh, 1.0f, 1.0f};
  if (s <= 0) {
    if (!force) return m;
    s = 1;
  }
  if (force && force[0]) {
    const double v = std::atof(force);
    if (v > 1.0 && v <= 4.0) s = (float)v;
  }
  m.display_scale = s;
  // Equal widths mean that window units are pixels, so the scale is divided out: 1920 x 1080 at
  // 1.5 gives 1280 x 720. Otherwise the window size already serves as the logical one.
  if (s > 1 && ww > 0 && ww == pw) {
    m.logical_width = (int)(pw / s);
    m.logical_height = (int)(ph / s);
  }
  if (m.logical_width > 0) m.pixel_ratio = (float)ww / (float)m.logical_width;
  return m;
}

void launcher_minimum_size(float ratio, const LauncherRect* area, const LauncherBorders* b, int* out_width,
                           int* out_height) {
  if (ratio <= 0) ratio = 1;
  int w = (int)(LAUNCHER_WINDOW_MIN_WIDTH * ratio), h = (int)(LAUNCHER_WINDOW_MIN_HEIGHT * ratio);
  if (area) {
    const LauncherBorders none{};
    if (!b) b = &none;
    const int free_w = area->w - b->left - b->right, free_h = area->h - b->top - b->bottom;
    // No margin is taken off here, unlike in launcher_fit_visible.
    if (free_w > 0 && w > free_w) w = free_w;
    if (free_h > 0 && h > free_h) h = free_h;
  }
  if (out_width) *out_width = w;
  if (out_height) *out_height = h;
}

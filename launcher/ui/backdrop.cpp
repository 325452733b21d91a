/*
 * Paints the gradient bands, spiral and scanlines of a screen's backdrop, and hands styles 1 and 2
 * to painters of their own. The short entry point gathers the theme, ImGui's draw lists and its
 * clock for the full one, which works from its arguments alone.
 */
#include "launcher/ui/backdrop.h"

#include <algorithm>
#include <cmath>

#include "launcher/shell/backend_run.h"
#include "launcher/shell/theme.h"
#include "launcher/ui/helpers.h"
#include "launcher/ui/tabs.h"

void qvx_draw_backdrop_with(const LauncherTheme& th, ImDrawList* bg, ImDrawList* fg, ImVec2 pos, ImVec2 size,
                            double t) {
  if (!bg) return;
  const float x = pos.x, y = pos.y, w = size.x, h = size.y;
  if (th.backdrop_style == 2) {
    draw_octagon_backdrop(bg, pos, size, t);
    return;
  }
  if (th.backdrop_style == 1) {
    qvx_draw_city_backdrop(bg, pos, size, (float)t);
    return;
  }
  const ImU32 a = qvx_color_u32(th.background), b = qvx_color_u32(th.background2);
  // The bands meet at 42% of the height, 302.4 pixels down for 720. Both have background2 there,
  // so no seam shows.
  const float split = y + 0.42f * h;
  bg->AddRectFilledMultiColor(ImVec2(x, y), ImVec2(x + w, split), a, a, b, b);
  bg->AddRectFilledMultiColor(ImVec2(x, split), ImVec2(x + w, y + h), b, b, a, a);
  const ImU32 glow = qvx_color_u32(th.accent, 0.1f), none = qvx_color_u32(th.accent, 0.0f);
  bg->AddRectFilledMultiColor(ImVec2(x, y), ImVec2(x + w, y + 90), glow, glow, none, none);
  if (th.backdrop_style == 3) {
    const ImVec2 c(x + 0.81f * w, y + 0.47f * h);
    // Three arms, each about 2.1 turns (13.4 radians) in 160 straight pieces, run from 5% to 100%
    // of R. Later arms are fainter and thinner: widths 10, 8 and 6.
    const float R = 0.43f * std::min(w, h);
    for (int i = 0; i < 3; ++i) {
      const ImU32 col = qvx_color_u32(th.accent, 0.045f - 0.011f * (float)i);
      ImVec2 prev;
      for (int j = 0; j <= 160; ++j) {
        const double s = j / 160.0;
        const double ang = 13.4 * s + 0.035 * t + 0.12 * i;
        const double d = (0.95 * s + 0.05) * R;
        const ImVec2 p(c.x + (float)(d * std::cos(ang)), c.y + (float)(d * std::sin(ang)));
        if (j > 0) bg->AddLine(prev, p, col, 10.0f - 2.0f * (float)i);
        prev = p;
      }
    }
  }
  if (th.scanlines && fg) {
    const ImU32 line = qvx_color_u32(th.scanline_color);
    for (float yy = y; yy < y + h; yy += 3.0f) fg->AddLine(ImVec2(x, yy), ImVec2(x + w, yy), line, 1.0f);
  }
}

void qvx_draw_backdrop(ImVec2 pos, ImVec2 size) {
  const LauncherTheme* t = current_theme();
  // Built once, for calls made while there is no current theme.
  static const LauncherTheme fallback = default_palette();
  qvx_draw_backdrop_with(t ? *t : fallback, ImGui::GetBackgroundDrawList(), ImGui::GetForegroundDrawList(), pos,
                         size, ImGui::GetTime());
}

/*
 * Supplies one built-in dark look as a LauncherTheme, which system_palette copies out for any
 * system id. It keeps no state, so a caller may change its copy freely.
 */
#include "launcher/theme_palette.h"

LauncherTheme default_palette() {
  // The braces zero the whole theme first, so a field that gets no value below is 0. Colours are
  // red, green, blue and alpha from 0 to 1.
  LauncherTheme t{};
  t.background = {0.039f, 0.051f, 0.086f, 1.0f};
  t.background2 = {0.071f, 0.09f, 0.145f, 1.0f};
  t.panel = {0.078f, 0.102f, 0.157f, 1.0f};
  t.panel_hovered = {0.125f, 0.165f, 0.243f, 1.0f};
  t.control = {0.106f, 0.137f, 0.208f, 1.0f};
  t.control_hovered = {0.145f, 0.188f, 0.278f, 1.0f};
  t.border = {0.169f, 0.208f, 0.314f, 1.0f};
  t.accent = {0.604f, 0.361f, 1.0f, 1.0f};
  t.accent_dim = {0.431f, 0.247f, 0.812f, 1.0f};
  t.accent_text = {1.0f, 1.0f, 1.0f, 1.0f};
  t.accent2 = {0.604f, 0.361f, 1.0f, 1.0f};
  t.text = {0.925f, 0.933f, 0.965f, 1.0f};
  t.text_muted = {0.529f, 0.565f, 0.659f, 1.0f};
  t.good = {0.275f, 0.89f, 0.608f, 1.0f};
  t.warn = {0.961f, 0.698f, 0.235f, 1.0f};
  t.focus_ring = {0.22f, 0.882f, 0.902f, 1.0f};
  t.scanline_color = {0.0f, 0.0f, 0.0f, 0.18f};
  t.gap_tiny = 4;
  t.gap_small = 8;
  t.gap = 16;
  t.window_padding = 24;
  t.corner_radius = 6;
  t.panel_radius = 14;
  t.row_height = 44;
  t.font_size = 18;
  t.size_large = 34;
  t.size_small = 13;
  t.focus_ring_width = 2.5f;
  // Style 0 selects the gradient bands, the kind of backdrop on which scanlines are drawn.
  t.backdrop_style = 0;
  t.scanlines = 1;
  return t;
}

void system_palette(LauncherTheme* out, const char* /*system_id*/) {
  // The per-system looks and the theme_game.ini overrides come with the
  // launcher theme; until then every system shares the default.
  if (out) *out = default_palette();
}

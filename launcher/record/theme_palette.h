#pragma once
// The launcher's colours and layout metrics, and the palette a system id
// chooses. Without a shipped theme_game.ini every id gets the default look.
#include <cstdint>

struct ThemeRgba {
  float r, g, b, a;
};

// Plain record of 32-bit values in the order theme_game.ini names them.
struct LauncherTheme {
  ThemeRgba background, background2, panel, panel_hovered, control, control_hovered, border, accent,
      accent_dim, accent_text, accent2, text, text_muted, good, warn, focus_ring;
  ThemeRgba scanline_color;
  float gap_tiny, gap_small, gap, window_padding, corner_radius, panel_radius, row_height, font_size,
      size_large, size_small, focus_ring_width;
  int32_t backdrop_style;
  int32_t scanlines;
};

LauncherTheme default_palette();

// Fills the whole record for the system id (null or unknown ids: default).
void system_palette(LauncherTheme* out, const char* system_id);

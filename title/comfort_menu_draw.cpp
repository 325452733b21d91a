// The comfort menu's picture: drawn only on opening, on a move and on a
// change, through the host's overlay primitives.
#include <cstdio>
#include <string>
#include <vector>

#include "host/base/overlay.h"
#include "title/comfort.h"
#include "title/comfort_menu.h"

namespace {

constexpr int32_t kW = COMFORT_MENU_WIDTH, kH = COMFORT_MENU_HEIGHT;
uint32_t g_pixels[kW * kH];

const ComfortMenuDraw kHostDraw = {overlay_fill_rect, overlay_draw_frame, overlay_draw_text};
ComfortMenuDraw g_draw = kHostDraw;

constexpr uint32_t kBackground = 0xE0101828u, kFrame = 0xFF6080C0u, kWhite = 0xFFFFFFFFu,
                   kTitle = 0xFF90A0C0u, kBar = 0xFF2C3E6Cu, kDimmed = 0xFF606878u, kLabel = 0xFFC8D0E0u,
                   kDefault = 0xFF90E090u, kChanged = 0xFFFFD24Du, kFailed = 0xFFFF6B6Bu,
                   kHint = 0xFF7080A0u;

// Small texts run from x = 24 and must end by x = 504 inside the frame:
// 60 characters of 8 pixels. Longer ones wrap at a space onto a line 12
// pixels lower (a gap as wide as half a glyph). The three small blocks
// (help, status, save failure) follow one another 16 pixels below the last
// line of the one before, a gap twice that between lines, so that a wrapped
// help still reads apart from the status; all of them end above the key
// hints at y = 408 (a two-line help, the status and the failure end at 404).
constexpr int32_t kTextX = 24, kLineStep = 12, kBlockStep = 16, kHintsY = 408;
constexpr size_t kLineChars = (504 - kTextX) / 8;

std::vector<std::string> wrap(const std::string& text) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (rest.size() > kLineChars) {
    size_t cut = rest.rfind(' ', kLineChars);
    if (cut == std::string::npos || cut == 0) cut = kLineChars;  // one long word: cut it
    lines.push_back(rest.substr(0, cut));
    rest = rest.substr(cut);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  }
  lines.push_back(rest);
  return lines;
}

void text(int32_t x, int32_t y, const char* s, uint32_t colour, int32_t scale) {
  g_draw.draw_text(g_pixels, kW, kH, x, y, s, colour, scale);
}

// The lines one under another from y; answers where the next block starts.
int32_t wrapped(int32_t y, const std::string& s, uint32_t colour) {
  const std::vector<std::string> lines = wrap(s);
  for (size_t i = 0; i < lines.size(); ++i) text(kTextX, y + (int32_t)i * kLineStep, lines[i].c_str(), colour, 1);
  return y + (int32_t)(lines.size() - 1) * kLineStep + kBlockStep;
}

std::string status_line(int row) {
  const ComfortRow& r = g_comfort_rows[row];
  char set_by[128];
  std::snprintf(set_by, sizeof set_by, "This run: set by %s (the menu overrides it).", r.env);
  if (comfort_row_dimmed(row)) return "Monitor only: no effect in TV mode (kept for the monitor).";
  if (r.live) return g_comfort_from_env[row] ? set_by : "Applies right away.";
  if (g_comfort_current[row] == g_comfort_at_start[row])
    return g_comfort_from_env[row] ? set_by : "Applies at the next start.";
  return "Takes effect the next time you start the game.";
}

}  // namespace

extern "C" {

const uint32_t* comfort_menu_pixels(void) { return g_pixels; }

void comfort_menu_draw_set(const ComfortMenuDraw* draw) { g_draw = draw ? *draw : kHostDraw; }

void comfort_menu_draw_state(int selected, bool save_failed) {
  g_draw.fill_rect(g_pixels, kW, kH, 0, 0, kW, kH, kBackground);
  g_draw.draw_frame(g_pixels, kW, kH, 2, 2, 508, 444, kFrame);
  text(24, 16, "COMFORT", kWhite, 3);
  text(210, 24, "Vornhollow", kTitle, 1);
  for (int i = 0; i < COMFORT_ROW_COUNT; ++i) {
    const ComfortRow& r = g_comfort_rows[i];
    const int32_t y = 50 + 23 * i;
    const bool sel = i == selected;
    if (sel) g_draw.fill_rect(g_pixels, kW, kH, 12, y - 6, 488, 28, kBar);
    char value[48];
    std::snprintf(value, sizeof value, sel ? "< %s >" : "  %s", r.choice_labels[g_comfort_current[i]]);
    uint32_t label_colour = sel ? kWhite : kLabel;
    uint32_t value_colour = g_comfort_current[i] == r.default_choice ? kDefault : kChanged;
    if (comfort_row_dimmed(i)) label_colour = value_colour = kDimmed;
    text(24, y, r.label, label_colour, 2);
    text(264, y, value, value_colour, 2);
  }
  int32_t y = wrapped(352, g_comfort_rows[selected].help, kLabel);
  y = wrapped(y, status_line(selected).substr(0, 127), kTitle);
  if (save_failed) wrapped(y, "Could not save to config.ini (this session only).", kFailed);
  text(24, kHintsY, "Up/Down choose   Left/Right/A change   B, Esc, Ctrl+M close", kLabel, 1);
  text(24, kHintsY + 18, "Ctrl+M or Select+L opens this menu any time", kHint, 1);
}

}  // extern "C"

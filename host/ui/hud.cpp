#include "host/ui/hud.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "host/base/host_paths.h"
#include "host/base/overlay.h"
#include "host/base/utf8_text.h"
#include "host/config/host_config.h"
#include "runtime/text/env_value.h"

namespace {

constexpr int kRing = 64;
constexpr int kMaxChars = 64;
// A message longer than a line of the picture wraps onto up to this many
// lines below the frame-rate line: enough for a line naming a save by its
// absolute path, and few enough that the box stays inside the smallest
// picture (224 lines high).
constexpr int kToastLines = 16;
// A longer text goes on in pages: room for several lines folded into one.
constexpr int kToastSize = 4 * kToastLines * kMaxChars + 1;
// Rows of 9 box units after a margin of 3 (in 2 x 2 pixels).
constexpr int32_t box_height(int rows) { return 2 * (3 + 9 * rows); }
constexpr int32_t kBoxMaxW = 16 * kMaxChars + 8, kBoxMaxH = box_height(1 + kToastLines);
constexpr int32_t kBarW = 60, kBarH = 160;
constexpr int kTickRows[3] = {36, 68, 100};

uint64_t mono_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}
uint64_t mono_ms() { return mono_ns() / 1000000ull; }

uint64_t (*g_clock)(void) = mono_ms;
uint64_t (*g_counter)(void) = mono_ns;
uint64_t g_frequency = 1000000000ull;

struct Hud {
  bool fps_on, turbo;
  char fps_text[64];
  bool fps_shown;
  float ring[kRing];
  int index;
  bool filled;
  float average;
  uint64_t previous;

  char toast[kToastSize];
  bool toast_shown;
  // The characters a line holds where the box is drawn (0: kMaxChars), and
  // the toast cut into such lines.
  int columns;
  char lines[kToastLines][kMaxChars + 1];
  int line_count;
  // Where the next page of a toast longer than the box starts (0: none),
  // and the time each page is shown.
  size_t toast_rest;
  int32_t toast_ms;
  uint64_t toast_deadline;

  int volume;
  bool volume_shown;
  uint64_t volume_deadline;
  bool volume_redraw;
  bool bar_drawn;

  uint32_t box[kBoxMaxW * kBoxMaxH];
  int32_t box_w, box_h;
  bool box_redraw;
  bool redraw_request;

  uint32_t bar[kBarW * kBarH];
};
Hud g_hud;

// The font has ASCII only: any other letter is shown by its code point, as
// the launcher shows a letter its face lacks ("<U+041C>"), so two names
// never look alike; a byte that starts no UTF-8 letter is "<U+FFFD>". Cut
// at a whole letter to fit size - 1 bytes.
void shown_toast(const char* text, char* out, size_t size) {
  size_t used = 0;
  const size_t length = strlen(text);
  for (size_t i = 0; i < length;) {
    const size_t n = utf8_character_length(text + i, length - i);
    const unsigned char c = (unsigned char)text[i];
    char mark[16];
    if (n == 1 && ((c >= 0x20 && c < 0x7F) || c == '\n')) {
      mark[0] = (char)c;
      mark[1] = 0;
    } else {
      uint32_t cp = n == 0 ? 0xFFFD : n == 1 ? c : (uint32_t)(c & (0x7F >> n));
      for (size_t k = 1; k < n; k++) cp = cp << 6 | ((unsigned char)text[i + k] & 0x3F);
      snprintf(mark, sizeof mark, "<U+%04X>", (unsigned)cp);
    }
    const size_t m = strlen(mark);
    if (used + m + 1 > size) break;
    memcpy(out + used, mark, m);
    used += m;
    i += n ? n : 1;
  }
  out[used] = 0;
}

void show_slot_toast(const char* format, int slot) {
  char text[64];
  snprintf(text, sizeof text, format, slot);
  toast_show(text, 2000);
}

// The toast in lines of at most `columns` characters, broken at spaces (a
// word longer than a line is cut) and at its line breaks. What passes the
// last line is the next page, from the last line break the box holds when
// there is one, so no line of several is cut in two.
void wrap_toast(int columns) {
  Hud& h = g_hud;
  h.line_count = 0;
  h.toast_rest = 0;
  const char* p = h.toast;
  const char* last_break = nullptr;
  int rows_at_break = 0;
  while (*p && h.line_count < kToastLines) {
    while (*p == ' ') p++;
    if (*p == '\n') {
      last_break = ++p;
      rows_at_break = h.line_count;
      continue;
    }
    const char* end = strchr(p, '\n');
    const size_t length = end ? (size_t)(end - p) : strlen(p);
    size_t shown = length, n = length;
    if (length > (size_t)columns) n = utf8_wrap_line(p, (size_t)columns, &shown);
    while (shown > 0 && p[shown - 1] == ' ') shown--;
    if (shown) {
      memcpy(h.lines[h.line_count], p, shown);
      h.lines[h.line_count++][shown] = 0;
    }
    p += n;
  }
  while (*p == ' ' || *p == '\n') p++;
  if (!*p) return;
  if (last_break && rows_at_break > 0) {
    h.line_count = rows_at_break;
    p = last_break;
  }
  h.toast_rest = (size_t)(p - h.toast);
}

void draw_box() {
  Hud& h = g_hud;
  const int columns = h.columns > 0 && h.columns < kMaxChars ? h.columns : kMaxChars;
  if (h.toast_shown) wrap_toast(columns);
  const int toast_rows = h.toast_shown ? h.line_count : 0;
  int n = h.fps_shown ? (int)strlen(h.fps_text) : 0;
  for (int i = 0; i < toast_rows; i++)
    if ((int)strlen(h.lines[i]) > n) n = (int)strlen(h.lines[i]);
  if (n > columns) n = columns;
  const int rows = (h.fps_shown ? 1 : 0) + toast_rows;
  h.box_w = 16 * n + 8;
  h.box_h = box_height(rows > 0 ? rows : 1);
  overlay_fill_rect(h.box, h.box_w, h.box_h, 0, 0, h.box_w, h.box_h, 0xFF202020u);
  int row = 0;
  if (h.fps_shown) hud_text(h.box, h.box_w, h.box_h, 2, 2 + 9 * row++, h.fps_text, 0xFFFFFFFFu);
  for (int i = 0; i < toast_rows; i++) hud_text(h.box, h.box_w, h.box_h, 2, 2 + 9 * row++, h.lines[i], 0xFFFFFFFFu);
  h.box_redraw = false;
}

void draw_bar() {
  Hud& h = g_hud;
  memset(h.bar, 0, sizeof h.bar);
  overlay_fill_rect(h.bar, kBarW, kBarH, 0, 0, kBarW, kBarH, 0xC0202020u);
  overlay_fill_rect(h.bar, kBarW, kBarH, 22, 4, 16, 128, 0xFF505050u);
  const int level = (32 * h.volume + 25) / 50;
  overlay_fill_rect(h.bar, kBarW, kBarH, 22, 132 - 2 * level, 16, 2 * level,
                    h.volume == 0 ? 0xFF808080u : 0xFFFFFFFFu);
  for (const int y : kTickRows) {
    overlay_fill_rect(h.bar, kBarW, kBarH, 20, y, 2, 2, 0xFFC0C0C0u);
    overlay_fill_rect(h.bar, kBarW, kBarH, 38, y, 2, 2, 0xFFC0C0C0u);
  }
  char text[8];
  snprintf(text, sizeof text, "%d%%", h.volume);
  const int len = (int)strlen(text);
  const int x = (int)floor((30 - 8 * len) / 2.0);
  hud_text(h.bar, kBarW, kBarH, x, 69, text, 0xFFFFFFFFu);
  h.volume_redraw = false;
  h.bar_drawn = true;
}

}  // namespace

extern "C" void hud_text(uint32_t* canvas, int32_t width, int32_t height, int32_t x, int32_t y, const char* text,
                         uint32_t colour) {
  if (!canvas || !text) return;
  for (int c = 0; c < kMaxChars && text[c]; c++) {
    const uint8_t* g = overlay_hud_glyph((unsigned char)text[c]);
    for (int r = 0; r < 8; r++)
      for (int b = 0; b < 8; b++)
        if (g[r] & (1u << b)) overlay_fill_rect(canvas, width, height, 2 * x + 16 * c + 2 * b, 2 * y + 2 * r, 2, 2, colour);
  }
}

extern "C" void fps_tick(void) {
  Hud& h = g_hud;
  const uint64_t now = g_counter();
  const uint64_t prev = h.previous;
  h.previous = now;
  if (now != 0 && prev != 0 && now != prev && g_frequency != 0) {
    const float rate = (float)((double)g_frequency / (double)(now - prev));
    h.average += (rate - h.ring[h.index]) / kRing;
    h.ring[h.index] = rate;
    h.index = (h.index + 1) % kRing;
    if (h.index == 0) h.filled = true;
  }
  if (h.fps_on) hud_text_refresh();
}

extern "C" float fps_average(void) {
  const Hud& h = g_hud;
  if (h.filled) return h.average;
  return h.index == 0 ? 0.0f : kRing * h.average / h.index;
}

extern "C" void fps_display_set(bool on) {
  Hud& h = g_hud;
  if (h.fps_on == on) return;
  h.fps_on = on;
  if (on) {
    memset(h.ring, 0, sizeof h.ring);
    h.index = 0;
    h.filled = false;
    h.average = 0;
    h.previous = 0;
  }
  hud_text_refresh();
}

extern "C" void fps_display_toggle(void) { fps_display_set(!g_hud.fps_on); }
extern "C" bool fps_display_on(void) { return g_hud.fps_on; }

extern "C" void hud_startup(void) {
  // A non-zero whole number; anything else is named and leaves it off.
  char var[96];
  long n = 0;
  const bool on = host_env_name("OSD_FPS", var, sizeof var) && env_number("hud", var, LONG_MIN, LONG_MAX, "0", &n) &&
                  n != 0;
  if (on || g_host_settings.display_perf_in_title) fps_display_set(true);
}

extern "C" void turbo_indicator_set(bool on) {
  if (g_hud.turbo == on) return;
  g_hud.turbo = on;
  hud_text_refresh();
}

extern "C" void hud_text_refresh(void) {
  Hud& h = g_hud;
  char text[64];
  const int fps = (int)lroundf(fps_average());
  if (h.fps_on)
    snprintf(text, sizeof text, h.turbo ? "%d FPS  TURBO" : "%d FPS", fps);
  else
    snprintf(text, sizeof text, "%s", h.turbo ? "TURBO" : "");
  if (strcmp(text, h.fps_text) == 0) return;
  snprintf(h.fps_text, sizeof h.fps_text, "%s", text);
  h.fps_shown = text[0] != '\0';
  if (!h.fps_shown) h.redraw_request = true;
  h.box_redraw = true;
}

extern "C" const char* hud_fps_text(void) { return g_hud.fps_text; }

extern "C" void hud_columns_set(int columns) {
  Hud& h = g_hud;
  if (columns < 1) columns = 1;
  if (columns == h.columns) return;
  h.columns = columns;
  h.box_redraw = true;
}
extern "C" const char* hud_toast_text(void) { return g_hud.toast; }

extern "C" void toast_show(const char* text, int32_t ms) {
  if (!text || !text[0]) return;
  Hud& h = g_hud;
  shown_toast(text, h.toast, sizeof h.toast);
  h.toast_shown = true;
  h.toast_rest = 0;
  h.toast_ms = ms > 0 ? ms : 2000;
  h.toast_deadline = g_clock() + (uint64_t)h.toast_ms;
  h.redraw_request = false;
  h.box_redraw = true;
}

extern "C" void toast_slot_saved(int slot) { show_slot_toast("Slot %d saved", slot); }
extern "C" void toast_slot_loaded(int slot) { show_slot_toast("Slot %d loaded", slot); }
extern "C" void toast_slot_empty(int slot) { show_slot_toast("Slot %d empty", slot); }

extern "C" void hud_show_volume(int volume) {
  Hud& h = g_hud;
  if (volume < 0) volume = 0;
  if (volume > 100) volume = 100;
  if (volume != h.volume) h.volume_redraw = true;
  h.volume = volume;
  h.volume_shown = true;
  h.volume_deadline = g_clock() + 1500;
}

extern "C" void toast_hide(void) {
  Hud& h = g_hud;
  if (!h.toast_shown) return;
  h.toast_shown = false;
  h.box_redraw = true;
}

extern "C" bool toast_visible(void) {
  Hud& h = g_hud;
  if (!h.toast_shown) return false;
  if (g_clock() < h.toast_deadline) return true;
  // The next page, for the same time.
  if (h.toast_rest > 0) {
    memmove(h.toast, h.toast + h.toast_rest, strlen(h.toast + h.toast_rest) + 1);
    h.toast_rest = 0;
    h.toast_deadline = g_clock() + (uint64_t)h.toast_ms;
    h.box_redraw = true;
    return true;
  }
  h.toast_shown = false;
  h.toast[0] = '\0';
  h.box_redraw = true;
  h.redraw_request = true;
  return false;
}

extern "C" bool volume_bar_visible(void) {
  Hud& h = g_hud;
  if (!h.volume_shown) return false;
  if (g_clock() < h.volume_deadline) return true;
  h.volume_shown = false;
  h.redraw_request = true;
  return false;
}

extern "C" const uint32_t* hud_box_canvas(int32_t* width, int32_t* height) {
  Hud& h = g_hud;
  toast_visible();
  if (!h.toast_shown && !h.fps_shown) return nullptr;
  if (h.box_redraw) draw_box();
  if (width) *width = h.box_w;
  if (height) *height = h.box_h;
  return h.box;
}

extern "C" const uint32_t* volume_bar_canvas(int32_t* width, int32_t* height) {
  Hud& h = g_hud;
  if (!volume_bar_visible()) return nullptr;
  if (h.volume_redraw || !h.bar_drawn) draw_bar();
  if (width) *width = kBarW;
  if (height) *height = kBarH;
  return h.bar;
}

extern "C" bool hud_needs_redraw(void) {
  const bool toast = toast_visible(), bar = volume_bar_visible();
  return toast || g_hud.fps_shown || bar || g_hud.redraw_request;
}

extern "C" int64_t hud_ms_until_change(void) {
  const Hud& h = g_hud;
  const uint64_t now = g_clock();
  int64_t left = -1;
  auto earliest = [&](bool shown, uint64_t deadline) {
    if (!shown) return;
    const int64_t ms = deadline > now ? (int64_t)(deadline - now) : 0;
    if (left < 0 || ms < left) left = ms;
  };
  // What has run out is put away here, as drawing would.
  earliest(toast_visible(), h.toast_deadline);
  earliest(volume_bar_visible(), h.volume_deadline);
  return left;
}

extern "C" void hud_redraw_done(void) { g_hud.redraw_request = false; }

namespace {

using Blit = void (*)(uint32_t*, int32_t, int32_t, int32_t, const uint32_t*, int32_t, int32_t, int32_t, int32_t,
                      int32_t, int32_t);

// The toast/FPS box top left (over a menu, whose title is there, at half
// size in the top-right corner, and no wider than the picture's right half:
// a menu fitted into the picture has its title left of the middle), the
// volume bar right and centred.
void draw_boxes(uint32_t* picture, int32_t pitch, int32_t width, int32_t height, int32_t hmul, int32_t divisor,
                Blit blit, bool top_right = false) {
  if (!picture) return;
  const int32_t m = hmul > 0 ? hmul : 1, d = divisor > 0 ? divisor : 1;
  // The picture's width in box units, less a margin of 4 on either side and
  // the box's own 8: what is left holds the line, 16 units a character. At
  // half size the same count of characters fills half the width, a longer
  // text taking more lines.
  hud_columns_set((int)((width * d / m - 16) / 16));
  int32_t bw = 0, bh = 0;
  if (const uint32_t* box = hud_box_canvas(&bw, &bh)) {
    if (top_right) {
      const int32_t w = bw * m / (2 * d), h = bh / (2 * d);
      blit(picture, pitch, width, height, box, bw, bh, width - 4 * m / d - w, 4 / d, w, h);
    } else {
      blit(picture, pitch, width, height, box, bw, bh, 4 * m / d, 4 / d, bw * m / d, bh / d);
    }
  }
  if (const uint32_t* bar = volume_bar_canvas(&bw, &bh)) {
    const int32_t w = bw * m / d, h = bh / d;
    blit(picture, pitch, width, height, bar, bw, bh, width - 4 * m / d - w, (height - h) / 2, w, h);
  }
  hud_redraw_done();
}

}  // namespace

extern "C" void hud_overlays_draw(uint32_t* picture, int32_t pitch, int32_t width, int32_t height, int32_t hmul,
                                  int32_t divisor) {
  draw_boxes(picture, pitch, width, height, hmul, divisor, blit_alpha);
}

extern "C" void hud_overlays_draw_menu(uint32_t* picture, int32_t pitch, int32_t width, int32_t height, int32_t hmul,
                                       int32_t divisor) {
  draw_boxes(picture, pitch, width, height, hmul, divisor, blit_alpha, true);
}

extern "C" void hud_overlays_draw_layer(uint32_t* layer, int32_t pitch, int32_t width, int32_t height, int32_t hmul,
                                        int32_t divisor) {
  draw_boxes(layer, pitch, width, height, hmul, divisor, blit_over);
}

extern "C" void hud_clock_set(uint64_t (*ms)(void)) { g_clock = ms ? ms : mono_ms; }

extern "C" void hud_perf_set(uint64_t (*counter)(void), uint64_t frequency) {
  g_counter = counter ? counter : mono_ns;
  g_frequency = counter ? frequency : 1000000000ull;
}

extern "C" void hud_reset(void) {
  memset(&g_hud, 0, sizeof g_hud);
}

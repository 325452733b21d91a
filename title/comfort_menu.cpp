/*
 * Turns pad and key input into moves and changes of the comfort settings while the menu is open.
 * The host reaches it through the operations table: opening resets the input state and draws, a
 * pad call compares the buttons with those of the call before, and the overlay call hands out the
 * finished picture. A change goes through the shared row arrays, the environment and the settings
 * file in that order, and the redraw comes last because it shows the save result.
 */
#include "title/comfort_menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/config/host_config.h"
#include "title/comfort.h"
#include "title/layers/layer_settings.h"
#include "title/rom_patches.h"
#include "title/screen.h"

namespace {

constexpr uint32_t kB = 1u << 0, kStart = 1u << 3, kUp = 1u << 4, kDown = 1u << 5, kLeft = 1u << 6,
                   kRight = 1u << 7, kA = 1u << 8;
constexpr uint64_t kFirstRepeatMs = 350, kRepeatMs = 90;

bool g_open = false;
bool g_primed = false;
uint32_t g_previous = 0;
// Tick in ms from which the next repeat may come. With Down pressed at 1000 and held, the first
// repeat is due at 1350 and later ones 90 ms after the one before. The test takes the low 32 bits
// of the difference as signed, so it survives the wrap of a 32-bit tick count.
uint64_t g_deadline = 0;
// Up or Down was pressed while open: only such a press repeats, so a
// direction already held at opening stays inert.
bool g_repeat_armed = false;
int g_selected = 0;  // kept between openings
bool g_save_failed = false;

}  // namespace

extern "C" {

const GameMenuOps g_comfort_menu_ops = {
    comfort_menu_open, comfort_menu_is_open, comfort_menu_close,  comfort_menu_key,
    comfort_menu_pad,  comfort_menu_overlay, COMFORT_MENU_COMBO,
};

// The picture and its drawing live in comfort_menu_draw.cpp.
const uint32_t* comfort_menu_pixels(void);
void comfort_menu_draw_state(int selected, bool save_failed);

void comfort_menu_open(void) {
  g_open = true;
  g_primed = false;
  g_save_failed = false;
  comfort_menu_draw();
}

int comfort_menu_is_open(void) { return g_open ? 1 : 0; }

void comfort_menu_close(void) { g_open = false; }

void comfort_menu_key(int32_t key_code, int /*repeat*/) {
  if (key_code == 27 || key_code == 8 || key_code == 109) g_open = false;
}

void comfort_menu_pad(uint32_t b, uint64_t ticks, uint32_t /*stick_bits*/) {
  // Buttons held when the menu opened (Select+L itself) do nothing.
  if (!g_primed) {
    g_previous = b;
    g_primed = true;
    g_repeat_armed = false;
    return;
  }
  // Bits that are down now and were up in the last call; Left, Right and A act on these alone and
  // so do not repeat.
  const uint32_t n = b & ~g_previous;
  if (!(b & (kUp | kDown))) g_repeat_armed = false;
  if (n & (kUp | kDown)) g_repeat_armed = true;
  if (n & kUp) {
    comfort_menu_move(-1);
    g_deadline = ticks + kFirstRepeatMs;
  } else if (n & kDown) {
    comfort_menu_move(+1);
    g_deadline = ticks + kFirstRepeatMs;
  } else if (g_repeat_armed && (b & (kUp | kDown)) && (int32_t)(uint32_t)(ticks - g_deadline) >= 0) {
    comfort_menu_move((b & kUp) ? -1 : +1);
    g_deadline = ticks + kRepeatMs;
  }
  if (n & kLeft) comfort_menu_change(-1);
  if (n & (kRight | kA)) comfort_menu_change(+1);
  if (n & (kB | kStart)) g_open = false;
  g_previous = b;
}

int comfort_menu_overlay(const uint32_t** pixels, int32_t* width, int32_t* height) {
  if (!g_open) return 0;
  if (pixels) *pixels = comfort_menu_pixels();
  if (width) *width = COMFORT_MENU_WIDTH;
  if (height) *height = COMFORT_MENU_HEIGHT;
  return 1;
}

void comfort_menu_move(int delta) {
  // A C++ remainder keeps the sign, so the row count is added: from row 0, -1 % 13 is -1, and
  // adding 13 gives 12, the last row.
  g_selected = ((g_selected + delta) % COMFORT_ROW_COUNT + COMFORT_ROW_COUNT) % COMFORT_ROW_COUNT;
  comfort_menu_draw();
}

void comfort_menu_change(int delta) {
  const int row = g_selected;
  const ComfortRow& r = g_comfort_rows[row];
  const int choice = ((g_comfort_current[row] + delta) % r.choice_count + r.choice_count) % r.choice_count;
  g_comfort_current[row] = choice;
  // setenv is safe here: while the menu is open the host has joined the
  // guest worker, and the layer builder reads no environment. Keep it so.
  setenv(r.env, r.choice_values[choice], 1);
  g_comfort_from_env[row] = 0;
  // A failed save leaves the new choice in force for this run; the flag makes the menu say so.
  g_save_failed = comfort_config_write(config_ini_path(), r.key, r.choice_labels[choice]) == 0;
  const char* suffix = "";
  if (r.live) {
    layers_reload_comfort();
    rom_patches_apply();
  } else {
    suffix = " (next start)";
  }
  std::fprintf(stderr, "[comfort] %s = %s%s\n", r.key, r.choice_labels[choice], suffix);
  comfort_menu_draw();
}

// Rows are found by key, so reordering the table does no harm. Dimming affects the picture alone:
// comfort_menu_change does not ask, and a dimmed row can still be set and saved.
bool comfort_row_dimmed(int row) {
  if (row < 0 || row >= COMFORT_ROW_COUNT || !screen_tv_mode()) return false;
  const char* key = g_comfort_rows[row].key;
  return std::strcmp(key, "PicturesPerSecond") == 0 || std::strcmp(key, "WholePixels") == 0 ||
         std::strcmp(key, "StillSoftening") == 0;
}

void comfort_menu_draw(void) { comfort_menu_draw_state(g_selected, g_save_failed); }

int comfort_menu_selected(void) { return g_selected; }
bool comfort_menu_save_failed(void) { return g_save_failed; }

void comfort_menu_reset(void) {
  g_open = g_primed = g_save_failed = g_repeat_armed = false;
  g_previous = 0;
  g_deadline = 0;
  g_selected = 0;
}

}  // extern "C"

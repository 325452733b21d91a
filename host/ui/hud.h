/* The heads-up display: a text box (FPS counter, turbo indicator, toasts)
 * and a volume bar, drawn in software and blended into the picture. */
#ifndef QUILLON_HOST_HUD_H
#define QUILLON_HOST_HUD_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Up to 64 characters of the HUD font, each font pixel a 2 x 2 block;
 * character c at canvas pixel (2x + 16c, 2y); clipped. */
void hud_text(uint32_t* canvas, int32_t width, int32_t height, int32_t x, int32_t y, const char* text,
              uint32_t colour);

/* Once per frame. */
void fps_tick(void);
float fps_average(void);
void fps_display_set(bool on);
void fps_display_toggle(void);
bool fps_display_on(void);
/* Start-up: on when OSD_FPS is a non-zero decimal number or
 * DisplayPerfInTitle is set. */
void hud_startup(void);
void turbo_indicator_set(bool on);
void hud_text_refresh(void);

/* Shows the text for ms milliseconds (2,000 when 0 or negative). A text
 * longer than a line of the picture it is drawn on wraps at its spaces, and
 * a line break ('\n') starts a new line. What passes the box's 16 lines is
 * shown for the same time once that has run out, from the last line break
 * the box held (4,096 characters in all). */
void toast_show(const char* text, int32_t ms);
/* The characters a line of the box holds (at least 1; at most 64). Drawing
 * over a picture sets it from the picture's width. */
void hud_columns_set(int columns);
/* "Slot %d saved" and so on, with the slot's number as the save-state menu
 * shows it (index + 1), so the toast and the menu name the same slot. */
void toast_slot_saved(int slot);
void toast_slot_loaded(int slot);
void toast_slot_empty(int slot);
/* Volume 0..100, shown for 1,500 ms. */
void hud_show_volume(int volume);

bool toast_visible(void);
/* Takes a shown toast away at once. */
void toast_hide(void);
bool volume_bar_visible(void);
const uint32_t* hud_box_canvas(int32_t* width, int32_t* height);
const uint32_t* volume_bar_canvas(int32_t* width, int32_t* height);
bool hud_needs_redraw(void);
/* Milliseconds until a shown toast or volume bar runs out (0 when one is
 * due now), or -1 with nothing timed on screen: a screen that draws only
 * on a change wakes then. */
int64_t hud_ms_until_change(void);
void hud_redraw_done(void);
/* The current FPS/turbo text and toast text. */
const char* hud_fps_text(void);
const char* hud_toast_text(void);

/* The same boxes composited over the HD overlay layer, premultiplied
 * (install with overlays_layer_hook_set). */
void hud_overlays_draw_layer(uint32_t* layer, int32_t pitch, int32_t width, int32_t height, int32_t hmul,
                             int32_t divisor);
/* The presentation's overlay drawing (install with overlays_hook_set). */
void hud_overlays_draw(uint32_t* picture, int32_t pitch, int32_t width, int32_t height, int32_t hmul,
                       int32_t divisor);
/* The same over a menu (install with overlays_menu_hook_set): the box at
 * half size in the top-right corner, clear of the menu's title. */
void hud_overlays_draw_menu(uint32_t* picture, int32_t pitch, int32_t width, int32_t height, int32_t hmul,
                            int32_t divisor);

/* Uploads the box into a blended streaming texture and draws it at (8, 8)
 * (in the window host's library, with SDL). */
struct SDL_Renderer;
void hud_box_render(struct SDL_Renderer* renderer);

/* Test seams: the millisecond clock, the performance counter and its
 * frequency (null restores the monotonic clock), and a full reset. */
void hud_clock_set(uint64_t (*ms)(void));
void hud_perf_set(uint64_t (*counter)(void), uint64_t frequency);
void hud_reset(void);

#ifdef __cplusplus
}
#endif

#endif

/* The comfort menu: the title's game menu over the frozen picture. Up and
 * Down pick one of the thirteen comfort settings, Left, Right and A change
 * it; a change is exported to the environment at once, saved into
 * config.ini and, for a live row, applied while playing. */
#ifndef QUILLON_TITLE_COMFORT_MENU_H
#define QUILLON_TITLE_COMFORT_MENU_H

#include <stdbool.h>
#include <stdint.h>

#include "host/base/game_descriptor.h"

#ifdef __cplusplus
extern "C" {
#endif

#define COMFORT_MENU_WIDTH 512
#define COMFORT_MENU_HEIGHT 448
#define COMFORT_MENU_COMBO 0x404u /* Select and L */

/* The six operations and the open combination, for the descriptor. */
extern const GameMenuOps g_comfort_menu_ops;

void comfort_menu_open(void);
int comfort_menu_is_open(void);
void comfort_menu_close(void);
void comfort_menu_key(int32_t key_code, int repeat);
/* The pad word (SNES serial order) and the host's tick count in ms; the
 * stick bits are not used (the host folds the stick into the word). */
void comfort_menu_pad(uint32_t pad_word, uint64_t ticks, uint32_t stick_bits);
int comfort_menu_overlay(const uint32_t** pixels, int32_t* width, int32_t* height);

void comfort_menu_move(int delta);
void comfort_menu_change(int delta);
void comfort_menu_draw(void);
/* In TV mode the monitor-only rows have no effect. */
bool comfort_row_dimmed(int row);

int comfort_menu_selected(void);
bool comfort_menu_save_failed(void);

/* The drawing primitives the menu draws through (tests record them); null
 * restores the host's own overlay primitives. */
typedef struct ComfortMenuDraw {
  void (*fill_rect)(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h,
                    uint32_t colour);
  void (*draw_frame)(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h,
                     uint32_t colour);
  void (*draw_text)(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y, const char* text,
                    uint32_t colour, int32_t scale);
} ComfortMenuDraw;
void comfort_menu_draw_set(const ComfortMenuDraw* draw);

/* Closed, row 0 selected, nothing held (tests). */
void comfort_menu_reset(void);

#ifdef __cplusplus
}
#endif

#endif

/* Around the SDL renderer path: the list of render drivers the settings and
 * the launcher offer, the window's hit test (borderless dragging and
 * resizing) and stepwise window scaling inside the display's usable area. */
#ifndef QUILLON_HOST_OUTPUT_SDL_RENDERER_H
#define QUILLON_HOST_OUTPUT_SDL_RENDERER_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct SDL_Window;
struct SDL_Point;

#define RENDERER_LIST_MAX 12

typedef struct RendererEntry {
  char id[32];
  char label[32];
} RendererEntry;

/* Builds the list once ("auto", "opengl", then SDL's drivers without the GL
 * ones); later calls reuse it. Returns the entry count. */
int renderer_list_build(void);
const RendererEntry* renderer_list(int* count);
/* Pointers to the labels, for the launcher. */
const char* const* renderer_labels(void);
int renderer_requested_index(void);
/* The user's choice of an entry: the settings (and so config.ini) take it. */
void renderer_select(int index);
/* Start-up's: the same output method for this run, while config.ini keeps
 * the Renderer and OutputMethod lines the user wrote (or their absence). */
void renderer_start(int index);

/* SDL_HitTestResult numbers for a point of a window of w x h. */
int window_hit_test_at(int32_t x, int32_t y, int32_t w, int32_t h, bool fullscreen, bool ctrl_held);
int window_hit_test(struct SDL_Window* window, const struct SDL_Point* point, void* data);

/* The scale arithmetic of window_rescale, without a window. */
typedef struct WindowScaleInput {
  int32_t current;
  int32_t delta;
  int32_t unit_w, unit_h;
  bool usable_known;
  int32_t usable_x, usable_y, usable_w, usable_h;
  int32_t border_top, border_left, border_bottom, border_right;
  /* No window manager: the window has no frame and its area is all of it. */
  bool frameless;
  int32_t mouse_x, mouse_y;
} WindowScaleInput;
typedef struct WindowScaleResult {
  int32_t scale;
  int32_t largest; /* the largest scale the usable area allows */
  int32_t w, h;
  bool centred; /* SDL's centred position */
  int32_t x, y;
} WindowScaleResult;
WindowScaleResult window_scale_compute(const struct WindowScaleInput* in);
/* The largest scale up to the wanted one whose window of unit_w x unit_h
 * per step fits room_w x room_h (at least 1). */
int32_t window_scale_fit(int32_t scale, int32_t unit_w, int32_t unit_h, int32_t room_w, int32_t room_h);
/* The scale the window opens at: the setting, or the largest scale that
 * fits the primary display's usable area (logged); the setting is kept. */
int32_t window_scale_opening(int32_t scale, int32_t unit_w, int32_t unit_h);
void window_rescale(int32_t delta);
void window_scale_set(int32_t scale);
int32_t window_scale_current(void);

/* Settings the commands change during play: each stores the setting, marks
 * the settings changed and applies it. */
void vsync_mode_set(int32_t mode);    /* clamped to 0..2 */
void fullscreen_set(bool on);
void frame_blend_set(bool on);        /* ignored when the title forbids it */

#ifdef __cplusplus
}
#endif

#endif

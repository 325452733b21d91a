/* The launcher's OpenGL window: its own window before the game starts, or a
 * context of its own on a host's OpenGL window. Layout happens in logical
 * units; the pixel ratio turns window units into them. The fitting and
 * metrics rules are pure functions of sizes and environment texts. */
#ifndef QUILLON_LAUNCHER_SHELL_WINDOW_H
#define QUILLON_LAUNCHER_SHELL_WINDOW_H

#include <stdint.h>

struct SDL_Window;
typedef struct SDL_GLContextState* SDL_GLContext;

typedef struct LauncherWindow {
  SDL_Window* window;
  SDL_GLContext context;
  uint8_t attached;
  uint32_t started_subsystems; /* the SDL parts it started, quit again on close */
  SDL_Window* previous_window;
  SDL_GLContext previous_context;
  int32_t logical_width, logical_height;
  int32_t pixel_width, pixel_height;
  float display_scale;
  float pixel_ratio;
  uint8_t quit_requested;
  /* SDL's video was started before the window opened (by the host). */
  uint8_t video_was_running;
  /* The logical size the opening chose to fit the display instead of the
   * requested one (0 x 0: the request was kept), and whether it maximised. */
  int32_t fitted_width, fitted_height;
  uint8_t maximised_to_fit;
} LauncherWindow;

bool launcher_window_open(LauncherWindow* w, const char* title, int logical_width, int logical_height);
/* After launcher_window_open failed for want of an OpenGL 3.3 core context:
 * what the display offers instead ("OpenGL 3.0 Mesa ...", or "no OpenGL
 * context (<SDL's reason>)"); empty when it opened or failed otherwise. */
const char* launcher_window_gl_refusal(void);
bool launcher_window_attach(LauncherWindow* w, SDL_Window* host_window);
void launcher_window_close(LauncherWindow* w);
void launcher_window_update_metrics(LauncherWindow* w);
void launcher_window_set_icon(LauncherWindow* w, const char* image_path);
void launcher_window_swap(LauncherWindow* w);
/* False while the window still has the size (or the maximised state) the
 * opening chose to fit a display: that size is not the user's to keep. */
bool launcher_window_size_is_users(const LauncherWindow* w);

/* ---- The pure rules. ---- */

typedef struct LauncherRect {
  int x, y, w, h;
} LauncherRect;

/* "%dx%d" with both above 0 gives (0, 0, w, h); anything else false. */
bool forced_usable_bounds(const char* text, LauncherRect* out);

/* The size to create the window with, from the request and the usable area
 * (null: no area): scaled down into the area less 64 on each axis, with the
 * 820 x 600 floors. */
void launcher_fit_request(int width, int height, const LauncherRect* area, int* out_width, int* out_height);

typedef struct LauncherBorders {
  int top, left, bottom, right;
} LauncherBorders;

/* The window's place when centred in the area at that size. */
void launcher_centre_in_area(const LauncherRect* area, const LauncherBorders* borders, int width, int height,
                             int* x, int* y);

/* The second fit, in window units: the size to set and whether to maximise,
 * for a window of logical size (width, height) at the pixel ratio inside the
 * area with its borders. */
void launcher_fit_visible(int width, int height, float ratio, const LauncherRect* area,
                          const LauncherBorders* borders, int* out_width, int* out_height, bool* maximise);

/* The window's minimum in window units: the logical minimum
 * (LAUNCHER_WINDOW_MIN_WIDTH x _HEIGHT, config_schema.h) at the pixel ratio, but never more than the free part of the area (null: no area), so
 * that a display smaller than the minimum still holds the window. */
void launcher_minimum_size(float ratio, const LauncherRect* area, const LauncherBorders* borders, int* out_width,
                           int* out_height);

typedef struct LauncherMetrics {
  int32_t logical_width, logical_height;
  float display_scale;
  float pixel_ratio;
} LauncherMetrics;

/* From the window size, the drawable size, the display's content scale and
 * the KVT_FORCE_SCALE text (null when unset). */
LauncherMetrics launcher_compute_metrics(int window_width, int window_height, int pixel_width, int pixel_height,
                                         float content_scale, const char* force_scale);

#endif

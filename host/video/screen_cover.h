/* The game window over the whole screen, with or without a window manager.
 * Fullscreen is the window manager's to do on X11; without one the window
 * only moved to the screen's corner. There the host covers the screen
 * itself (no frame, the display's bounds) and gives the window its place
 * and size back when fullscreen ends. */
#ifndef QUILLON_HOST_VIDEO_SCREEN_COVER_H
#define QUILLON_HOST_VIDEO_SCREEN_COVER_H

#include <SDL3/SDL.h>
#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* False only where the window is known to have nobody to frame and place
 * it: an X11 display on which no window manager announces itself
 * (_NET_SUPPORTING_WM_CHECK). Other video drivers place windows
 * themselves. */
bool window_has_manager(SDL_Window* window);

/* Fullscreen on or off for the window. */
void window_cover_set(SDL_Window* window, bool on);

/* True while the host itself covers the screen with the window. */
bool window_covering(void);

#ifdef __cplusplus
}
#endif

#endif

/* Whether a window can open, from the environment: the video driver asked
 * for and the display variables. One line names the cause when it cannot. */
#ifndef QUILLON_HOST_WINDOW_SYSTEM_H
#define QUILLON_HOST_WINDOW_SYSTEM_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* True, with "cannot open a window: DISPLAY is not set" in out, when the
 * driver (null or empty: SDL's choice) needs a display server and the
 * environment names none: "x11" without DISPLAY, or no driver named and
 * neither DISPLAY nor WAYLAND_DISPLAY set. */
bool window_system_missing(const char* driver, char* out, size_t size);

/* The one line after SDL's video did not start with sdl_error: the missing
 * variable, "cannot open a window: no X server answers at <DISPLAY>" when
 * X11 was the driver tried; when SDL tried Wayland and then X11, the
 * misread screen's line or "... no Wayland compositor answers at
 * <WAYLAND_DISPLAY>, and no X server at <DISPLAY>" (or "..., and DISPLAY is
 * not set"); else SDL's own reason. */
void window_system_failure(const char* driver, const char* sdl_error, char* out, size_t size);

/* The driver to name to SDL when its own choice would only add noise: with
 * no driver named, DISPLAY set and Wayland out of reach (XDG_RUNTIME_DIR
 * unset or empty and WAYLAND_DISPLAY not an absolute path), "x11", so that
 * the Wayland client library does not print its complaint at every try;
 * "wayland" when Wayland is in reach and DISPLAY's screen is one the X
 * library misreads; otherwise null (SDL chooses). */
const char* window_system_driver_choice(const char* driver);

/* Whether SDL may try Wayland: it chooses, or the driver list names
 * wayland. */
bool window_system_wayland_may_be_tried(const char* driver);

/* The driver to name instead when no Wayland compositor answers: "x11"
 * when SDL would choose and DISPLAY is set, else the list without its
 * wayland entries; null when nothing would be left to try, with "cannot
 * open a window: no Wayland compositor answers at <WAYLAND_DISPLAY>" in
 * out (", and DISPLAY is not set" after it when X11 was also to be tried,
 * or SDL was to choose). */
const char* window_system_without_wayland(const char* driver, char* out, size_t size);

/* The line when the Wayland compositor stopped answering while a window
 * opened: "cannot open a window: no Wayland compositor answers at
 * <WAYLAND_DISPLAY>, and DISPLAY is not set", or with DISPLAY set "...
 * answers at <WAYLAND_DISPLAY>; SDL_VIDEO_DRIVER=x11 opens it on the X
 * server at <DISPLAY>" (the Wayland start is past undoing by then). */
void window_system_wayland_stopped(char* out, size_t size);

/* The video driver asked for in the environment, by either of SDL's
 * spellings: SDL_VIDEO_DRIVER (SDL 3), else SDL_VIDEODRIVER; null when
 * neither names one. */
const char* window_system_driver_env(void);

/* Whether the first driver of the list (SDL tries them in order, and these
 * two always start) is SDL's "offscreen" or "dummy" one, which show no
 * window: that name, else null. */
const char* window_system_hidden_driver(const char* driver);

/* True, when X11 is the driver tried, with "cannot open a window:
 * DISPLAY=:N.x names no screen (a screen is a number after the dot, as in
 * :N.0)" in out when what follows DISPLAY's dot is not digits alone, or
 * "... names a screen past the 255 an X server can have" for a larger
 * number (both of which the X library misreads). */
bool window_system_screen_malformed(const char* driver, char* out, size_t size);

/* True, with "cannot open a window: DISPLAY=:N.S names screen S, but the X
 * server at :N has C screens (:N.0 to :N.C-1)" in out, when SDL may try X11
 * (driver null or empty, or a list naming x11) and DISPLAY names a screen
 * that the server answering at it does not have. */
bool window_system_screen_absent(const char* driver, char* out, size_t size);

/* Whether DISPLAY (":N.S" or "host:N.S") names an X screen other than the
 * first. SDL's X11 video lists every screen's outputs at 0,0 and places a
 * window by its position, so such a window would open on the first screen,
 * sized against it; without XRandR SDL takes the named screen alone. */
bool window_system_names_other_screen(const char* display);

#ifdef __cplusplus
}
#endif

#endif

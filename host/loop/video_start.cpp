// An X server that is not told otherwise resets itself when its last client
// disconnects, and refuses connections while it does. The host therefore
// holds SDL's video from its start, so that closing the launcher's window
// never leaves the server without a client of this program before the
// game's window opens; and a start that meets a reset begun by another
// program's exit tries again for a few seconds.
#include "host/loop/video_start.h"

#include <SDL3/SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include "host/base/host_log.h"
#include "host/base/start_stop.h"
#include "host/base/terminal.h"
#include "host/base/wayland_probe.h"
#include "host/base/window_show_watch.h"
#include "host/base/window_system.h"

namespace {

constexpr Uint64 kResetWaitMs = 3000;
// A compositor answers its registry request within moments.
constexpr int kWaylandAnswerMs = 1000;

// The driver SDL will try: its hint (capture sets one), else the older
// environment name SDL still honours.
const char* driver_asked() {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEO_DRIVER);
  return hint && hint[0] ? hint : window_system_driver_env();
}

// The one line goes where errors go, so that output piped elsewhere does
// not swallow it.
bool refuse(const char* line) {
  host_log("SDL_Init FAILED: %s", line);
  terminal_warn(stderr, "%s\n", line);
  fflush(stderr);
  return false;
}

bool start() {
  char line[512];
  // Checked before SDL tries its drivers, each of which has its own
  // complaint about a missing display.
  if (window_system_missing(driver_asked(), line, sizeof line)) return refuse(line);
  const char* only = window_system_driver_choice(driver_asked());
  // Over the environment's list too, which a list without its x11 replaces.
  if (only) SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, only, SDL_HINT_OVERRIDE);
  // The Wayland client library waits for ever on a compositor that never
  // answers, and SDL crashes on one that closes at once: SDL tries Wayland
  // only when it answered here.
  if (window_system_wayland_may_be_tried(driver_asked()) && wayland_probe(kWaylandAnswerMs) != WAYLAND_ANSWERS) {
    const char* rest = window_system_without_wayland(driver_asked(), line, sizeof line);
    // Where the host chose the drivers over a screen the X library
    // misreads, that screen is the reason.
    if (!rest && only) window_system_failure(driver_asked(), nullptr, line, sizeof line);
    if (!rest) return refuse(line);
    only = rest;
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, only, SDL_HINT_OVERRIDE);
  }
  // After the choice above, which may leave X11 the only driver tried.
  if (window_system_screen_malformed(driver_asked(), line, sizeof line)) return refuse(line);
  // The window opens on, and is sized against, the X screen DISPLAY names
  // (a value the user set for the hint still wins).
  if (window_system_names_other_screen(getenv("DISPLAY"))) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
  // A compositor that answered the check may still stop during SDL's own
  // start.
  window_show_watch_begin(window_system_wayland_may_be_tried(driver_asked()) ? "wayland" : nullptr, "");
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  window_show_watch_end();
  if (started) return true;
  // Any choice but x11 leaves it out (over a screen the X library
  // misreads): no X server to wait for.
  const bool x11_left_out = only && strcasecmp(only, "x11") != 0;
  // Nor when no X server is named.
  const char* display = getenv("DISPLAY");
  const bool no_x_server = !display || !display[0];
  // The server may be in the reset that another program's exit (its last
  // client) began: it answers again within moments. The X library's own
  // refusal of a screen the server lacks can begin such a reset, and a
  // server that answers without that screen will not grow one.
  for (const Uint64 end = SDL_GetTicks() + kResetWaitMs;;) {
    if (window_system_screen_absent(driver_asked(), line, sizeof line)) return refuse(line);
    if (x11_left_out || no_x_server || SDL_GetTicks() >= end) break;
    SDL_Delay(20);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO)) return true;
  }
  window_system_failure(driver_asked(), SDL_GetError(), line, sizeof line);
  return refuse(line);
}

}  // namespace

bool host_video_start() {
  // SDL's stop handlers in place first (it puts them only where none is),
  // so that they come back when the start is over.
  const bool events = SDL_InitSubSystem(SDL_INIT_EVENTS);
  window_start_stop_begin();
  const bool started = start();
  window_start_stop_end();
  if (events) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  return started;
}

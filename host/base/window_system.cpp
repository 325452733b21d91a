// The display checks are made on the environment alone, so that a start
// without a display says why in one line before SDL tries its drivers (each
// of which prints its own complaint).
#include "host/base/window_system.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "host/base/x_screens.h"

namespace {

const char* variable(const char* name) {
  const char* v = getenv(name);
  return v && v[0] ? v : nullptr;
}

bool named(const char* driver) { return driver && driver[0]; }

bool x11_only(const char* driver) { return named(driver) && strcasecmp(driver, "x11") == 0; }

// X11 is what SDL tries when it is named, or when nothing is named and no
// Wayland compositor is.
bool x11_tried(const char* driver) { return x11_only(driver) || (!named(driver) && !variable("WAYLAND_DISPLAY")); }

// Without XDG_RUNTIME_DIR the client library can reach only a socket named
// by an absolute WAYLAND_DISPLAY.
bool wayland_reachable() {
  const char* socket = variable("WAYLAND_DISPLAY");
  return variable("XDG_RUNTIME_DIR") || (socket && socket[0] == '/');
}

constexpr long kNoScreen = -1, kNotAScreen = -2;

// The screen that ":N.S" or "host:N.S" names, with the server's own name
// (":N") in server; kNoScreen without ".S", kNotAScreen unless S is digits
// alone (the X library refuses some other forms as a server not there and
// takes others, "+1" or " 1", as a screen that SDL then fails to draw on).
long named_screen(const char* display, std::string* server) {
  if (!display) return kNoScreen;
  const char* colon = strrchr(display, ':');
  if (!colon) return kNoScreen;
  const char* dot = strchr(colon, '.');
  if (!dot) return kNoScreen;
  if (server) server->assign(display, dot);
  if (!dot[1] || strspn(dot + 1, "0123456789") != strlen(dot + 1)) return kNotAScreen;
  return strtol(dot + 1, nullptr, 10);
}

}  // namespace

bool window_system_missing(const char* driver, char* out, size_t size) {
  if (!x11_tried(driver) || variable("DISPLAY")) return false;
  if (out && size) snprintf(out, size, "cannot open a window: DISPLAY is not set");
  return true;
}

void window_system_failure(const char* driver, const char* sdl_error, char* out, size_t size) {
  if (!out || !size) return;
  if (window_system_missing(driver, out, size)) return;
  if (x11_tried(driver))
    snprintf(out, size, "cannot open a window: no X server answers at %s", variable("DISPLAY"));
  else
    snprintf(out, size, "cannot open a window: %s", sdl_error && sdl_error[0] ? sdl_error : "no video driver started");
}

const char* window_system_driver_choice(const char* driver) {
  if (named(driver) || !variable("DISPLAY") || wayland_reachable()) return nullptr;
  return "x11";
}

const char* window_system_driver_env(void) {
  if (const char* v = variable("SDL_VIDEO_DRIVER")) return v;
  return variable("SDL_VIDEODRIVER");
}

bool window_system_names_other_screen(const char* display) { return named_screen(display, nullptr) > 0; }

bool window_system_screen_malformed(const char* driver, char* out, size_t size) {
  if (!x11_tried(driver)) return false;
  const char* display = variable("DISPLAY");
  std::string server;
  if (named_screen(display, &server) != kNotAScreen) return false;
  if (out && size)
    snprintf(out, size,
             "cannot open a window: DISPLAY=%s names no screen (a screen is a number after the dot, as in %s.0)",
             display, server.c_str());
  return true;
}

bool window_system_screen_absent(char* out, size_t size) {
  const char* display = variable("DISPLAY");
  std::string server;
  const long screen = named_screen(display, &server);
  if (screen <= 0) return false;
  const int count = x_screen_count(server.c_str());
  if (count < 0 || screen < count) return false;
  if (out && size) {
    char range[128];
    if (count == 1)
      snprintf(range, sizeof range, "1 screen (%s.0)", server.c_str());
    else
      snprintf(range, sizeof range, "%d screens (%s.0 to %s.%d)", count, server.c_str(), server.c_str(), count - 1);
    snprintf(out, size, "cannot open a window: DISPLAY=%s names screen %ld, but the X server at %s has %s", display,
             screen, server.c_str(), range);
  }
  return true;
}

const char* window_system_hidden_driver(const char* driver) {
  if (!named(driver)) return nullptr;
  size_t first = 0;
  while (driver[first] && driver[first] != ',') first++;
  static const char* const kHidden[] = {"offscreen", "dummy"};
  for (const char* hidden : kHidden)
    if (first == strlen(hidden) && strncasecmp(driver, hidden, first) == 0) return hidden;
  return nullptr;
}

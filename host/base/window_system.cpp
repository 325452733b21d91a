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

constexpr long kNoScreen = -1, kNotAScreen = -2, kPastTheLast = -3;
// The X protocol counts a server's screens in one byte.
constexpr long kMostScreens = 255;

// The screen that ":N.S" or "host:N.S" names, with the server's own name
// (":N") in server; kNoScreen without ".S", kNotAScreen unless S is digits
// alone (the X library refuses some other forms as a server not there and
// takes others, "+1" or " 1", as a screen that SDL then fails to draw on),
// kPastTheLast for a number no server can have (which the X library cuts
// to 32 bits, to a screen not named or one SDL crashes on).
long named_screen(const char* display, std::string* server) {
  if (!display) return kNoScreen;
  const char* colon = strrchr(display, ':');
  if (!colon) return kNoScreen;
  const char* dot = strchr(colon, '.');
  if (!dot) return kNoScreen;
  if (server) server->assign(display, dot);
  const char* digits = dot + 1;
  if (!digits[0] || strspn(digits, "0123456789") != strlen(digits)) return kNotAScreen;
  while (digits[0] == '0' && digits[1]) digits++;
  if (strlen(digits) > 3) return kPastTheLast;
  const long screen = strtol(digits, nullptr, 10);
  return screen > kMostScreens ? kPastTheLast : screen;
}

// The line for a DISPLAY whose screen part the X library would misread;
// false when it reads it as written.
bool misread_screen_line(char* out, size_t size) {
  const char* display = variable("DISPLAY");
  std::string server;
  const long screen = named_screen(display, &server);
  if (screen != kNotAScreen && screen != kPastTheLast) return false;
  if (!out || !size) return true;
  if (screen == kNotAScreen)
    snprintf(out, size,
             "cannot open a window: DISPLAY=%s names no screen (a screen is a number after the dot, as in %s.0)",
             display, server.c_str());
  else
    snprintf(out, size, "cannot open a window: DISPLAY=%s names a screen past the %ld an X server can have", display,
             kMostScreens);
  return true;
}

// The driver list without its entries of that name ("wayland,x11" without
// x11 gives "wayland").
std::string without(const char* driver, const char* name) {
  std::string rest;
  const size_t name_length = strlen(name);
  for (const char* at = driver; at && *at;) {
    const size_t length = strcspn(at, ",");
    if (!(length == name_length && strncasecmp(at, name, name_length) == 0)) {
      if (!rest.empty()) rest += ',';
      rest.append(at, length);
    }
    at += length;
    if (*at == ',') at++;
  }
  return rest;
}

std::string without_x11(const char* driver) { return without(driver, "x11"); }

// Whether SDL may try X11: it chooses (and may fall back to X11), or the
// driver list names x11.
bool x11_may_be_tried(const char* driver) { return !named(driver) || without_x11(driver).size() != strlen(driver); }

}  // namespace

bool window_system_missing(const char* driver, char* out, size_t size) {
  if (!x11_tried(driver) || variable("DISPLAY")) return false;
  if (out && size) snprintf(out, size, "cannot open a window: DISPLAY is not set");
  return true;
}

void window_system_failure(const char* driver, const char* sdl_error, char* out, size_t size) {
  if (!out || !size) return;
  if (window_system_missing(driver, out, size)) return;
  const char* display = variable("DISPLAY");
  if (x11_tried(driver)) {
    snprintf(out, size, "cannot open a window: no X server answers at %s", display);
    return;
  }
  // The user's list with x11 in it, which the host tried without x11 over
  // a screen the X library misreads.
  const char* asked = window_system_driver_env();
  if (named(asked) && x11_may_be_tried(asked) && misread_screen_line(out, size)) return;
  // Wayland, then X11 at DISPLAY, or Wayland alone where the host chose it
  // over a screen the X library misreads.
  const bool own_choice = !named(asked) && (!named(driver) || strcasecmp(driver, "wayland") == 0);
  if (own_choice && !display) {
    snprintf(out, size, "cannot open a window: no Wayland compositor answers at %s, and DISPLAY is not set",
             variable("WAYLAND_DISPLAY") ? variable("WAYLAND_DISPLAY") : "wayland-0");
    return;
  }
  if (own_choice) {
    if (misread_screen_line(out, size)) return;
    std::string server;
    if (named_screen(display, &server) == kNoScreen) server = display;
    if (x_screen_count(server.c_str()) < 0) {
      snprintf(out, size, "cannot open a window: no Wayland compositor answers at %s, and no X server at %s",
               variable("WAYLAND_DISPLAY"), display);
      return;
    }
  }
  snprintf(out, size, "cannot open a window: %s", sdl_error && sdl_error[0] ? sdl_error : "no video driver started");
}

const char* window_system_driver_choice(const char* driver) {
  // A list naming x11 leaves it out over a screen the X library misreads
  // (a list of x11 alone is refused before it is tried).
  static std::string rest;
  if (named(driver)) {
    if (!x11_may_be_tried(driver) || !misread_screen_line(nullptr, 0)) return nullptr;
    rest = without_x11(driver);
    return rest.empty() ? nullptr : rest.c_str();
  }
  if (!variable("DISPLAY")) return nullptr;
  // SDL's X11 after a failed Wayland would be handed a screen the X library
  // misreads.
  if (wayland_reachable()) return misread_screen_line(nullptr, 0) ? "wayland" : nullptr;
  return "x11";
}

bool window_system_wayland_may_be_tried(const char* driver) {
  return !named(driver) || without(driver, "wayland").size() != strlen(driver);
}

const char* window_system_without_wayland(const char* driver, char* out, size_t size) {
  static std::string rest;
  const char* display = variable("DISPLAY");
  if (!named(driver) && display) return "x11";
  rest = named(driver) ? without(driver, "wayland") : std::string();
  const bool x11_next = !named(driver) || (!rest.empty() && x11_may_be_tried(rest.c_str()));
  if (!rest.empty() && !(x11_next && !display && without_x11(rest.c_str()).empty())) return rest.c_str();
  if (out && size) {
    const char* socket = variable("WAYLAND_DISPLAY");
    snprintf(out, size, "cannot open a window: no Wayland compositor answers at %s%s", socket ? socket : "wayland-0",
             x11_next && !display ? ", and DISPLAY is not set" : "");
  }
  return nullptr;
}

void window_system_wayland_stopped(char* out, size_t size) {
  if (!out || !size) return;
  const char* socket = variable("WAYLAND_DISPLAY");
  const char* display = variable("DISPLAY");
  if (display)
    snprintf(out, size, "cannot open a window: no Wayland compositor answers at %s; SDL_VIDEO_DRIVER=x11 opens it on "
             "the X server at %s", socket ? socket : "wayland-0", display);
  else
    snprintf(out, size, "cannot open a window: no Wayland compositor answers at %s, and DISPLAY is not set",
             socket ? socket : "wayland-0");
}

const char* window_system_driver_env(void) {
  if (const char* v = variable("SDL_VIDEO_DRIVER")) return v;
  return variable("SDL_VIDEODRIVER");
}

bool window_system_names_other_screen(const char* display) { return named_screen(display, nullptr) > 0; }

bool window_system_screen_malformed(const char* driver, char* out, size_t size) {
  const bool x11_alone = x11_tried(driver) || (named(driver) && without_x11(driver).empty());
  return x11_alone && misread_screen_line(out, size);
}

bool window_system_screen_absent(const char* driver, char* out, size_t size) {
  if (!x11_may_be_tried(driver)) return false;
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

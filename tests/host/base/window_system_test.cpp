// Which video driver the host names to SDL, from the environment alone:
// only X11 when Wayland cannot be reached and a DISPLAY is set, so that a
// start without an X server prints no Wayland complaint per try.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "host/base/window_system.h"

namespace {

void put(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

TEST(WindowSystem, X11IsNamedOnlyWhenWaylandIsOutOfReach) {
  struct Case {
    const char* driver;
    const char* display;
    const char* wayland;
    const char* runtime;
    const char* named;  // null: SDL chooses
  } const cases[] = {
      {nullptr, ":0", nullptr, nullptr, "x11"},
      {"", ":0", nullptr, "", "x11"},                      // empty values count as unset
      {nullptr, ":0", "wayland-0", nullptr, "x11"},        // a relative socket needs the runtime folder
      {nullptr, ":0", "/run/user/1/wayland-0", nullptr, nullptr},  // an absolute one does not
      {nullptr, ":0", nullptr, "/run/user/1", nullptr},    // Wayland may answer: SDL's choice
      {"x11", ":0", nullptr, nullptr, nullptr},            // a driver the user named stays theirs
      {"wayland", ":0", nullptr, nullptr, nullptr},
      {nullptr, nullptr, nullptr, nullptr, nullptr},       // no display: the missing variable is said
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver ? c.driver : "-") + " " + (c.display ? c.display : "-") + " " +
                 (c.wayland ? c.wayland : "-") + " " + (c.runtime ? c.runtime : "-"));
    put("DISPLAY", c.display);
    put("WAYLAND_DISPLAY", c.wayland);
    put("XDG_RUNTIME_DIR", c.runtime);
    const char* named = window_system_driver_choice(c.driver);
    EXPECT_EQ(std::string(named ? named : "(none)"), std::string(c.named ? c.named : "(none)"));
  }
}

}  // namespace

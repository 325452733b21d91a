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
      // Wayland alone where SDL's X11 would be handed a misread screen.
      {nullptr, ":0.x", nullptr, "/run/user/1", "wayland"},
      {nullptr, ":0.4294967296", "/run/user/1/wayland-0", nullptr, "wayland"},
      {nullptr, ":0.1", nullptr, "/run/user/1", nullptr},
      {"x11", ":0.x", nullptr, "/run/user/1", nullptr},
      // A list naming x11 leaves it out over such a screen.
      {"wayland,x11", ":0.x", nullptr, nullptr, "wayland"},
      {"X11,kmsdrm,x11", ":0.4294967296", nullptr, nullptr, "kmsdrm"},
      {"x11,wayland", ":0.1", nullptr, nullptr, nullptr},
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

// With no compositor answering, Wayland is left out: X11 where DISPLAY
// names a server, else one line.
TEST(WindowSystem, WithoutAnAnsweringCompositorWaylandIsLeftOut) {
  struct Case {
    const char* driver;
    const char* display;
    const char* wayland;
    const char* named;  // null: refused with the line
    const char* line;
  } const cases[] = {
      {nullptr, ":0", "wayland-1", "x11", ""},
      {nullptr, nullptr, "wayland-1", nullptr,
       "cannot open a window: no Wayland compositor answers at wayland-1, and DISPLAY is not set"},
      {nullptr, nullptr, nullptr, nullptr,
       "cannot open a window: no Wayland compositor answers at wayland-0, and DISPLAY is not set"},
      {"wayland,x11", ":0", "wayland-1", "x11", ""},
      {"wayland,x11", nullptr, "wayland-1", nullptr,
       "cannot open a window: no Wayland compositor answers at wayland-1, and DISPLAY is not set"},
      {"wayland", ":0", "wayland-1", nullptr, "cannot open a window: no Wayland compositor answers at wayland-1"},
      {"Wayland,offscreen", nullptr, "wayland-1", "offscreen", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver ? c.driver : "-") + " " + (c.display ? c.display : "-"));
    put("DISPLAY", c.display);
    put("WAYLAND_DISPLAY", c.wayland);
    EXPECT_TRUE(window_system_wayland_may_be_tried(c.driver));
    char line[256] = "";
    const char* named = window_system_without_wayland(c.driver, line, sizeof line);
    EXPECT_EQ(std::string(named ? named : "(refused)"), std::string(c.named ? c.named : "(refused)"));
    EXPECT_STREQ(line, c.line);
  }
  EXPECT_FALSE(window_system_wayland_may_be_tried("x11"));
  EXPECT_FALSE(window_system_wayland_may_be_tried("x11,offscreen"));
}

}  // namespace

// The driver asked for, by SDL 3's spelling first, then the older one; and
// whether the first of a list shows no window.
TEST(WindowSystem, TheDriverAskedForAndWhetherItIsHidden) {
  struct Case {
    const char* sdl3;
    const char* sdl2;
    const char* asked;
    const char* hidden;
  } const cases[] = {
      {nullptr, nullptr, nullptr, nullptr},
      {"offscreen", nullptr, "offscreen", "offscreen"},
      {nullptr, "dummy", "dummy", "dummy"},
      {"x11", "dummy", "x11", nullptr},  // SDL 3's own spelling wins
      {"", "dummy", "dummy", "dummy"},   // an empty value names none
      {"DUMMY,x11", nullptr, "DUMMY,x11", "dummy"},
      {"x11,offscreen", nullptr, "x11,offscreen", nullptr},
      {"dummyx", nullptr, "dummyx", nullptr},
      {"offscreen2", nullptr, "offscreen2", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sdl3 ? c.sdl3 : "-") + " " + (c.sdl2 ? c.sdl2 : "-"));
    put("SDL_VIDEO_DRIVER", c.sdl3);
    put("SDL_VIDEODRIVER", c.sdl2);
    const char* asked = window_system_driver_env();
    EXPECT_STREQ(asked, c.asked);
    EXPECT_STREQ(window_system_hidden_driver(asked), c.hidden);
  }
  put("SDL_VIDEO_DRIVER", nullptr);
  put("SDL_VIDEODRIVER", nullptr);
}

// Only a screen other than the first asks for SDL's one-screen listing.
TEST(WindowSystem, OnlyAnotherScreenThanTheFirstIsNamed) {
  const struct {
    const char* display;
    bool other;
  } cases[] = {{":1.1", true},   {"host:0.2", true}, {"[::1]:3.1", true}, {":1", false},
               {":1.0", false},  {":1.", false},     {":1.1x", false},    {":1.-1", false},
               {":1.+1", false},  {": 1. 1", false},  {"", false},
               {nullptr, false}, {"nocolon", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "(unset)");
    EXPECT_EQ(window_system_names_other_screen(c.display), c.other);
  }
}

// A screen part that is not digits alone is refused before X11 is tried
// (the X library takes "+1" and " 1" as screens SDL then cannot draw on);
// a Wayland start does not look at DISPLAY.
TEST(WindowSystem, AScreenThatIsNotDigitsAloneIsRefusedWhenX11IsTried) {
  const struct {
    const char* driver;
    const char* display;
    const char* wayland;
    const char* server;  // the server named in the refusal; null: not refused
  } cases[] = {
      {"x11", ":81.x", nullptr, ":81"},         {nullptr, ":81.+1", nullptr, ":81"},
      {"x11", "host:81. 1", nullptr, "host:81"}, {"x11", ":81.", nullptr, ":81"},
      {"x11", ":81.-1", nullptr, ":81"},         {"x11", ":81.01", nullptr, nullptr},
      {"x11", ":81.1", nullptr, nullptr},        {"x11", ":81", nullptr, nullptr},
      {"x11", nullptr, nullptr, nullptr},        {nullptr, ":81.x", "wayland-0", nullptr},
      {"wayland", ":81.x", nullptr, nullptr},    {"x11", ":81.255", nullptr, nullptr},
      {"x11", ":81.000000000001", nullptr, nullptr},
      {"x11,X11", ":81.x", nullptr, ":81"},      {"x11,wayland", ":81.x", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.driver ? c.driver : "(no driver)") + " " + (c.display ? c.display : "(unset)"));
    put("DISPLAY", c.display);
    put("WAYLAND_DISPLAY", c.wayland);
    char line[256] = "";
    EXPECT_EQ(window_system_screen_malformed(c.driver, line, sizeof line), c.server != nullptr);
    if (c.server) {
      EXPECT_EQ(std::string(line), std::string("cannot open a window: DISPLAY=") + c.display +
                                       " names no screen (a screen is a number after the dot, as in " + c.server +
                                       ".0)");
    }
  }
  put("DISPLAY", nullptr);
  put("WAYLAND_DISPLAY", nullptr);
}

// Numbers that the X library cuts to 32 bits (to screen 0, 1, or one SDL
// crashes on) are refused as no server's screen.
TEST(WindowSystem, AScreenPastTheLastAServerCanHaveIsRefused) {
  for (const char* display :
       {":81.256", ":81.2147483648", ":81.4294967296", ":81.4294967297", ":81.18446744073709551617", ":81.0000256"}) {
    SCOPED_TRACE(display);
    put("DISPLAY", display);
    char line[256] = "";
    EXPECT_TRUE(window_system_screen_malformed("x11", line, sizeof line));
    EXPECT_EQ(std::string(line), std::string("cannot open a window: DISPLAY=") + display +
                                     " names a screen past the 255 an X server can have");
    EXPECT_FALSE(window_system_names_other_screen(display));
  }
  put("DISPLAY", nullptr);
}

// When SDL chose and tried Wayland, then X11, the line names both places,
// or the screen the X library would misread.
TEST(WindowSystem, AFailedWaylandThenX11StartNamesBoth) {
  put("SDL_VIDEO_DRIVER", nullptr);
  put("SDL_VIDEODRIVER", nullptr);
  put("WAYLAND_DISPLAY", "nosuch-0");
  const struct {
    const char* display;
    const char* line;
  } cases[] = {
      {":997", "cannot open a window: no Wayland compositor answers at nosuch-0, and no X server at :997"},
      {":997.x",
       "cannot open a window: DISPLAY=:997.x names no screen (a screen is a number after the dot, as in :997.0)"},
      {nullptr, "cannot open a window: no Wayland compositor answers at nosuch-0, and DISPLAY is not set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "(unset)");
    put("DISPLAY", c.display);
    char line[256] = "";
    window_system_failure(nullptr, "No available video device", line, sizeof line);
    EXPECT_STREQ(line, c.line);
  }
  // Wayland alone, as the host chose it over a misread screen, and as the
  // user named it.
  put("DISPLAY", ":997.x");
  const char misread[] =
      "cannot open a window: DISPLAY=:997.x names no screen (a screen is a number after the dot, as in :997.0)";
  char line[256] = "";
  window_system_failure("wayland", "wayland not available", line, sizeof line);
  EXPECT_STREQ(line, misread);
  put("SDL_VIDEO_DRIVER", "wayland");
  window_system_failure("wayland", "wayland not available", line, sizeof line);
  EXPECT_STREQ(line, "cannot open a window: wayland not available");
  // The user's list without its x11, left out over the misread screen.
  put("SDL_VIDEO_DRIVER", "x11,wayland");
  window_system_failure("wayland", "wayland not available", line, sizeof line);
  EXPECT_STREQ(line, misread);
  put("SDL_VIDEO_DRIVER", nullptr);
  put("DISPLAY", nullptr);
  put("WAYLAND_DISPLAY", nullptr);
}

// A screen the X server lacks is no concern of a start that names only
// Wayland (or another driver that is not X11).
TEST(WindowSystem, AMissingScreenIsLookedForOnlyWhereX11MayBeTried) {
  put("DISPLAY", ":997.5");
  char line[256] = "";
  for (const char* driver : {"wayland", "offscreen", "kmsdrm,wayland"}) {
    SCOPED_TRACE(driver);
    EXPECT_FALSE(window_system_screen_absent(driver, line, sizeof line));
    EXPECT_STREQ(line, "");
  }
  put("DISPLAY", nullptr);
}

// A hotkey of config.ini's [KeyMap] named as the launcher writes it under
// the user's layout ("Ö" on German, "Ş" on Turkish, "`" for German's dead
// "^" key) is that key on every start: host-test started straight into the
// game and through the launcher's PLAY, on this process's own Xvfb, fires
// ToggleWidescreen (whose line it prints) when the X server presses the
// key, and says of no such name that it is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/gpu/gl_fixture.h"
#include "tests/host/host_test_util.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/launcher/pages/controller/joypad_squares.h"
#include "tests/launcher/pages/controller/keyboard_layout.h"

// After gtest: the X headers define None and Bool.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr char kFired[] = "Widescreen is a per-title presentation setting";

class LayoutHotkeysE2E : public HostTempDir {
 protected:
  void SetUp() override {
    HostTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    // Held for the whole test: the server resets (and may refuse the next
    // setxkbmap meanwhile) whenever its last client leaves.
    held_ = XOpenDisplay(nullptr);
    ASSERT_NE(held_, nullptr);
  }
  void TearDown() override {
    if (held_) XCloseDisplay(held_);
    HostTempDir::TearDown();
  }
  // One run with the key held from field 10; through the launcher's PLAY
  // or straight into the game. The host leaves the key down: it is let go
  // after the run, so the next one does not start with it held.
  ChildResult run(const char* keysym, bool through_launcher) {
    std::vector<std::string> args = {"--config", "config.ini"};
    if (through_launcher) args.push_back("--launcher");
    args.push_back(FD_JOYPAD_IMAGE);
    const ChildResult r = run_child(REBIND_E2E_HOST, args, dir_,
                     {{"SDL_VIDEODRIVER", nullptr},
                      {"SDL_VIDEO_DRIVER", "x11"},
                      {"QUILLON_NO_LAUNCHER", through_launcher ? nullptr : "1"},
                      {"KVT_SCRIPT", through_launcher ? "wait:2;play" : nullptr},
                      {"KVT_SMOKE_FRAMES", "0"},
                      {"KVT_FORCE_USABLE_BOUNDS", "1280x1024"},
                      {"ASAN_OPTIONS", "detect_leaks=0"},
                      {"QUILLON_RUN_FRAMES", "40"},
                      {"REBIND_PRESS_FIELD", "10"},
                      {"REBIND_PRESS_KEY", keysym}});
    release(keysym);
    return r;
  }
  Display* held_ = nullptr;
  static void release(const char* keysym) {
    if (Display* d = XOpenDisplay(nullptr)) {
      XTestFakeKeyEvent(d, XKeysymToKeycode(d, XStringToKeysym(keysym)), False, 0);
      XSync(d, False);
      XCloseDisplay(d);
    }
  }
};

TEST_F(LayoutHotkeysE2E, AHotkeyNamedByItsLayoutFiresOnEveryStart) {
  const struct {
    const char* layout;
    const char* name;    // as config.ini holds it
    const char* keysym;  // the key the X server presses
  } cases[] = {
      {"de", "\xC3\x96", "odiaeresis"},
      {"de", "`", "dead_circumflex"},
      {"tr", "\xC5\x9E", "scedilla"},
      {"tr", "\xC4\xB0", "i"},
  };
  for (const auto& c : cases) {
    const KeyboardLayout layout(c.layout);
    ASSERT_TRUE(layout.ok()) << "setxkbmap " << c.layout;
    write(path("config.ini"), std::string("[Sound]\nEnableAudio = 0\n[KeyMap]\nToggleWidescreen = ") + c.name + "\n");
    for (const bool through_launcher : {false, true}) {
      SCOPED_TRACE(std::string(c.layout) + " " + c.name + (through_launcher ? " after PLAY" : " on a direct start"));
      const ChildResult r = run(c.keysym, through_launcher);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_NE(r.out.find(kFired), std::string::npos) << r.out << r.err;
      EXPECT_EQ(r.err.find("Can't parse"), std::string::npos) << r.err;
      // Nothing else of this layout fires it.
      const ChildResult other = run("a", through_launcher);
      EXPECT_EQ(other.out.find(kFired), std::string::npos) << other.out;
    }
  }
}

// A single character no key of the layout types is no key (SDL would take
// any as its own key code, one that never comes): refused with the usual
// line, on a direct start and after PLAY alike; German's dead "´" and "^"
// too, whose keys are named by their places ("=", "`").
TEST_F(LayoutHotkeysE2E, ACharacterNoKeyOfTheLayoutTypesIsRefused) {
  const struct {
    const char* layout;
    const char* name;
  } cases[] = {{"us", "\xCE\xA9"}, {"de", "\xCE\xA9"}, {"us", "\xC3\x96"}, {"de", "\xC2\xB4"}, {"de", "^"}};
  for (const auto& c : cases) {
    const KeyboardLayout layout(c.layout);
    ASSERT_TRUE(layout.ok()) << "setxkbmap " << c.layout;
    write(path("config.ini"), std::string("[Sound]\nEnableAudio = 0\n[KeyMap]\nToggleWidescreen = ") + c.name + "\n");
    for (const bool through_launcher : {false, true}) {
      SCOPED_TRACE(std::string(c.layout) + " " + c.name + (through_launcher ? " after PLAY" : " on a direct start"));
      const ChildResult r = run("a", through_launcher);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_NE(r.err.find(std::string("Can't parse 'ToggleWidescreen' = '") + c.name + "' (no key named '" + c.name +
                           "')"),
                std::string::npos)
          << r.err;
    }
  }
}

// keybinds.ini's letters as its header and the README say: a letter SDL
// names is the US place, whatever the layout prints there (AZERTY's "Q" is
// the key labelled A, German "Y" the key labelled Z); a label the US names
// lack is taken in either case (Turkish "ı" and "İ", German "ö"). The key
// the X server presses lights A's square and nothing else.
TEST_F(LayoutHotkeysE2E, KeybindsLettersNameUsPlacesAndTheLayoutsOwnLabels) {
  const struct {
    const char* layout;
    const char* name;    // keybinds.ini's a =
    const char* keysym;  // the key the X server presses
  } cases[] = {
      {"fr", "Q", "a"},         {"de", "Y", "z"}, {"tr", "\xC4\xB1", "idotless"},
      {"tr", "\xC4\xB0", "i"}, {"de", "\xC3\xB6", "odiaeresis"},
  };
  write(path("config.ini"), "[Sound]\nEnableAudio = 0\n[Controller]\nSourceP1 = 1\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " a = " + c.name);
    const KeyboardLayout layout(c.layout);
    ASSERT_TRUE(layout.ok()) << "setxkbmap " << c.layout;
    write(path("keybinds.ini"), std::string("[player1]\na = ") + c.name + "\n");
    EXPECT_EQ(joypad_squares_lit(REBIND_E2E_HOST, FD_JOYPAD_IMAGE, dir_, {{"REBIND_PRESS_KEY", c.keysym}}),
              only_square(kJoypadSquareA));
    release(c.keysym);
    EXPECT_EQ(read(path("child.err")).find("Can't parse"), std::string::npos) << read(path("child.err"));
  }
}

}  // namespace

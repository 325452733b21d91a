// A hotkey of config.ini's [KeyMap] named as the launcher writes it under
// the user's layout ("Ö" on German, "Ş" on Turkish, "`" for German's dead
// "^" key) is that key on every start: host-test started straight into the
// game and through the launcher's PLAY, on this process's own Xvfb, fires
// ToggleWidescreen (whose line it prints) when the X server presses the
// key, and says of no such name that it is refused.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/base/host_keys.h"
#include "host/config/host_config.h"
#include "host/config/keybinds.h"
#include "input/host_keybinds.h"
#include "input/key_names.h"

#include "tests/gpu/gl_fixture.h"
#include "tests/host/host_test_util.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/launcher/pages/controller/joypad_squares.h"
#include "tests/launcher/pages/controller/keyboard_layout.h"

// After gtest: the X headers define None and Bool.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// The layouts a user of this program has, as setxkbmap takes them.
const char* const kLayouts[] = {"us", "ru", "gr", "il", "fr", "cz", "de", "us dvorak"};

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
  // One run with the key (or chord) held from field 10; through the launcher's PLAY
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
                      {"SDL_AUDIO_DRIVER", "dummy"},
                      {"QUILLON_RUN_FRAMES", "40"},
                      {"REBIND_PRESS_FIELD", "10"},
                      {"REBIND_PRESS_KEY", keysym}});
    release(keysym);
    return r;
  }
  Display* held_ = nullptr;
  // Lets go of each key of a chord ("Alt_L+w", "@27": X key code 27).
  static void release(const char* chord) {
    if (Display* d = XOpenDisplay(nullptr)) {
      const std::string text = chord;
      for (size_t at = 0; at <= text.size();) {
        const size_t plus = text.find('+', at);
        const std::string key = text.substr(at, plus == std::string::npos ? std::string::npos : plus - at);
        const unsigned code = key[0] == '@' ? (unsigned)std::atoi(key.c_str() + 1)
                                            : XKeysymToKeycode(d, XStringToKeysym(key.c_str()));
        XTestFakeKeyEvent(d, code, False, 0);
        XSync(d, False);
        at = plus == std::string::npos ? text.size() + 1 : plus + 1;
      }
      XCloseDisplay(d);
    }
  }
  // "@N" for the X key code of a US keysym ("r", "2", "comma"): the place
  // whatever layout is set later.
  static std::string us_place(const char* keysym) {
    const KeyboardLayout us("us");
    return key_code(keysym);
  }
  // The key that types keysym on the layout set now, "" for none.
  static std::string key_code(const char* keysym) {
    Display* d = XOpenDisplay(nullptr);
    const unsigned code = d ? XKeysymToKeycode(d, XStringToKeysym(keysym)) : 0;
    if (d) XCloseDisplay(d);
    return code ? "@" + std::to_string(code) : "";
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

// A first start on each layout writes the default hotkeys and refuses none;
// its letters name their US places where the layout types no Latin letter
// (Russian, Greek, Hebrew) and fire there, on a direct start and after PLAY
// alike: "r" prints the renderer's line, Alt+W the widescreen one.
TEST_F(LayoutHotkeysE2E, TheDefaultHotkeysFireOnEveryLayout) {
  const std::string us_r = us_place("r"), us_w = us_place("w");
  for (const char* name : kLayouts) {
    const KeyboardLayout layout(name);
    ASSERT_TRUE(layout.ok()) << "setxkbmap " << name;
    // The key labelled R on a Latin layout (Dvorak's is elsewhere).
    const std::string r = key_code("r").empty() ? us_r : key_code("r");
    const std::string alt_w = "Alt_L+" + (key_code("w").empty() ? us_w : key_code("w"));
    std::remove(path("config.ini").c_str());
    for (const bool through_launcher : {false, true}) {
      for (const auto& [press, line] : {std::pair{r, "New renderer = 1"}, std::pair{alt_w, kFired}}) {
        SCOPED_TRACE(std::string(name) + " " + press + (through_launcher ? " after PLAY" : " on a direct start"));
        const ChildResult got = run(press.c_str(), through_launcher);
        EXPECT_EQ(got.status, 0) << got.out << got.err;
        EXPECT_NE(got.out.find(line), std::string::npos) << got.out << got.err;
        EXPECT_EQ(got.err.find("Can't parse"), std::string::npos) << got.err;
        EXPECT_EQ(got.err.find("Unknown key"), std::string::npos) << got.err;
      }
    }
  }
}

// A [KeyMap] name by the layout's own label, by a US letter the layout
// does not type, by a number-row digit or label (French, Czech) or as the
// launcher writes "," and "#" binds the key at that place and no other.
TEST_F(LayoutHotkeysE2E, LabelsDigitsAndUsLettersBindTheirKeys) {
  const struct {
    const char* layout;
    const char* name;      // as config.ini holds it
    const char* us_keysym;  // the place pressed, as the US layout names it
  } cases[] = {
      {"ru", "\xD0\xB0", "f"},  {"ru", "F", "f"},         {"gr", "\xCE\xBB", "l"}, {"gr", "L", "l"},
      {"il", "\xD7\x9C", "k"},  {"fr", "\xC3\xA9", "2"}, {"fr", "2", "2"},         {"fr", "&", "1"},
      {"cz", "\xC4\x9B", "2"},  {"cz", "2", "2"},         {"cz", "+", "1"},          {"de", "Hash", "backslash"},
      {"us dvorak", "Comma", "w"}, {"us", "Comma", "comma"},
  };
  for (const auto& c : cases) {
    const std::string place = us_place(c.us_keysym), other = us_place("h");
    const KeyboardLayout layout(c.layout);
    ASSERT_TRUE(layout.ok()) << "setxkbmap " << c.layout;
    write(path("config.ini"), std::string("[Sound]\nEnableAudio = 0\n[KeyMap]\nToggleWidescreen = ") + c.name + "\n");
    for (const bool through_launcher : {false, true}) {
      SCOPED_TRACE(std::string(c.layout) + " " + c.name + (through_launcher ? " after PLAY" : " on a direct start"));
      const ChildResult r = run(place.c_str(), through_launcher);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      EXPECT_NE(r.out.find(kFired), std::string::npos) << r.out << r.err;
      EXPECT_EQ(r.err.find("Can't parse"), std::string::npos) << r.err;
    }
    const ChildResult r = run(other.c_str(), false);
    EXPECT_EQ(r.out.find(kFired), std::string::npos) << c.layout << " " << c.name;
  }
}

// Every key of each layout a capture can take, written as the launcher
// writes it, is that key again for both readers: config.ini's [KeyMap]
// (whose "," splits a row and "#" starts a comment) binds the code the key
// event at that place carries, and keybinds.ini, written by the controller
// page, gives the host and the launcher's copy the same place.
TEST_F(LayoutHotkeysE2E, EveryKeyCapturedIsReadBackAsThatKey) {
  SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "x11");
  for (const char* name : kLayouts) {
    SCOPED_TRACE(name);
    const KeyboardLayout layout(name);
    ASSERT_TRUE(layout.ok()) << "setxkbmap " << name;
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    input_use_sdl_key_names();
    // The default letters bind the keys that type them, else (no Latin
    // letters) their US places, whose key events carry the US letters.
    write(path("config.ini"), "[Sound]\nEnableAudio = 0\n");
    testing::internal::CaptureStderr();
    config_load(path("config.ini").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const struct {
      SDL_Keycode key;
      SDL_Keymod mods;
      int action;
    } defaults[] = {{SDLK_R, SDL_KMOD_LCTRL, 66}, {SDLK_P, SDL_KMOD_LSHIFT, 67}, {SDLK_P, SDL_KMOD_NONE, 68},
                    {SDLK_F, SDL_KMOD_NONE, 72},  {SDLK_R, SDL_KMOD_NONE, 73},   {SDLK_W, SDL_KMOD_LALT, 74}};
    for (const auto& d : defaults) {
      SDL_Keymod mods = SDL_KMOD_NONE;
      const SDL_Scancode at = SDL_GetScancodeFromKey(d.key, &mods);
      const SDL_Scancode place = at != SDL_SCANCODE_UNKNOWN && !mods ? at : SDL_GetScancodeFromName(SDL_GetKeyName(d.key));
      EXPECT_EQ(keymap_lookup(host_key_of_place(place), d.mods), d.action) << SDL_GetKeyName(d.key);
    }
    int keys = 0;
    for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_KP_PERIOD; ++sc) {
      const SDL_Keycode key = SDL_GetKeyFromScancode((SDL_Scancode)sc, SDL_KMOD_NONE, true);
      if (key == SDLK_UNKNOWN) continue;
      ++keys;
      const std::string text = input_hotkey_key_text((uint32_t)key);
      SCOPED_TRACE(std::string(SDL_GetScancodeName((SDL_Scancode)sc)) + " written '" + text + "'");
      // Player 1 on a pad: a play key would keep its key from the hotkey.
      write(path("config.ini"),
            "[Sound]\nEnableAudio = 0\n[Controller]\nSourceP1 = 2\n[KeyMap]\nDisplayPerf = " + text + "\n");
      testing::internal::CaptureStderr();
      config_load(path("config.ini").c_str());
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(err.find("Can't parse"), std::string::npos) << err;
      EXPECT_EQ(keymap_lookup(host_key_of_place(sc), 0), 72);

      host_keybinds_set_slot(1, 0, sc);
      testing::internal::CaptureStdout();
      host_keybinds_save(path("keybinds.ini").c_str());
      testing::internal::CaptureStderr();
      keybinds_load_file(path("keybinds.ini").c_str());
      EXPECT_EQ(keybinds_get(1, 0), sc) << read(path("keybinds.ini"));
      host_keybinds_set_path(path("keybinds.ini").c_str());
      host_keybinds_load();
      EXPECT_EQ(host_keybinds_slot(1, 0), sc);
      testing::internal::GetCapturedStderr();
      testing::internal::GetCapturedStdout();
    }
    EXPECT_GT(keys, 60);
    SDL_Quit();
  }
}

}  // namespace

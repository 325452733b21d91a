// The capture through input/'s own setters: "A" (index 4) captured as the X
// key and as gamepad button 1 rewrites keybinds.ini and config.ini's
// [GamepadMap], and the host's readers then bind them.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "host/config/host_config.h"
#include "host/config/keybinds.h"
#include "launcher/model/players.h"
#include "launcher/pages/controller/rebind.h"
#include "tests/input/input_test_util.h"
#include "tests/launcher/pages/controller/sdl_events.h"

namespace {

using RebindFiles = InputTempDir;

constexpr int kHostA = 0;     // keybinds.ini's order: a, b, x, y, ...
constexpr int kSerialA = 8;   // the input word's bit of A
constexpr int kListA = 6;     // [GamepadMap] Controls' order: Up, Down, Left, Right, Select, Start, A, ...

void load(Title& t, InputTempDir& dir) {
  testing::internal::CaptureStdout();
  load_bindings(t.get(), dir.kept("config.ini"), dir.kept("keybinds.ini"));
  testing::internal::GetCapturedStdout();
}

TEST_F(RebindFiles, CapturedKeyAndPadReachTheHostsReaders) {
  write(path("keybinds.ini"), "[player1]\na = K\n");
  write(path("config.ini"), "[GamepadMap]\nControls = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, Guide, A, Y, X, Lb, Rb\n");
  Title t("snes");
  load(t, *this);

  launcher_capture_key(t.get(), 4);
  SDL_Event e = key(SDLK_X, SDL_SCANCODE_X);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(launcher_handle_rebind_event(t.get(), &e));
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(t->capture_active);
  EXPECT_NE(read(path("keybinds.ini")).find("a       = X\n"), std::string::npos) << read(path("keybinds.ini"));

  launcher_capture_pad(t.get(), 4);
  e = pad_down(42, SDL_GAMEPAD_BUTTON_EAST);  // no pad chosen: any counts
  ASSERT_TRUE(launcher_handle_rebind_event(t.get(), &e));
  e = pad_up(42, SDL_GAMEPAD_BUTTON_EAST);  // B binds when let go; held, it cancels
  ASSERT_TRUE(launcher_handle_rebind_event(t.get(), &e));
  EXPECT_FALSE(t->capture_active);
  EXPECT_NE(read(path("config.ini")).find("Controls = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb\n"),
            std::string::npos)
      << read(path("config.ini"));

  testing::internal::CaptureStdout();
  keybinds_load(nullptr);  // APPIMAGE names this folder
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(keybinds_get(1, kHostA), SDL_SCANCODE_X);
  for (int k = 0; k < keybinds_key_count(); ++k)
    EXPECT_NE(keybinds_get(1, k), SDL_SCANCODE_K) << keybinds_key_name(k);
  bool keys[SDL_SCANCODE_COUNT] = {};
  keys[SDL_SCANCODE_X] = true;
  EXPECT_EQ(keybinds_player_word(keys, 0, 1), 1u << kSerialA);
  keys[SDL_SCANCODE_X] = false;
  keys[SDL_SCANCODE_K] = true;
  EXPECT_EQ(keybinds_player_word(keys, 0, 1), 0u);

  testing::internal::CaptureStderr();
  config_load(path("config.ini").c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(padmap_lookup_player(0, SDL_GAMEPAD_BUTTON_EAST, 0), 1 + kListA);
  EXPECT_EQ(padmap_lookup_player(0, SDL_GAMEPAD_BUTTON_GUIDE, 0), 0);  // A's button before
}

}  // namespace

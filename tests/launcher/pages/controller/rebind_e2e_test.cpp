// What a user sees of a rebinding: "A" (index 4) captured as the X key
// through the capture's event handler rewrites keybinds.ini, and host-test
// on the joypad-squares image then lights A's square (JOY1 bit 7) while X
// is held and no square for A's old key; "A" captured as gamepad button 1
// lights the same square while an SDL virtual gamepad holds button 1 and
// player 1 plays on a gamepad.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/ini_edit.h"
#include "launcher/model/players.h"
#include "launcher/pages/controller/rebind.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/input/input_test_util.h"
#include "tests/launcher/pages/controller/joypad_squares.h"
#include "tests/launcher/pages/controller/sdl_events.h"

namespace {

constexpr int kSquareA = kJoypadSquareA;

class RebindE2E : public InputTempDir {
 protected:
  void SetUp() override {
    InputTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    write(path("keybinds.ini"), "[player1]\na = K\n");
    write(path("config.ini"),
          "[Sound]\nEnableAudio = 0\n[Controller]\nSourceP1 = 1\n"
          "[GamepadMap]\n"
          "Controls = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, Guide, A, Y, X, Lb, Rb\n");
    testing::internal::CaptureStdout();
    load_bindings(title_.get(), kept("config.ini"), kept("keybinds.ini"));
    testing::internal::GetCapturedStdout();
  }
  std::vector<bool> lit(std::vector<std::pair<std::string, const char*>> press) {
    return joypad_squares_lit(REBIND_E2E_HOST, FD_JOYPAD_IMAGE, dir_, std::move(press));
  }
  static std::vector<bool> only(int square) { return only_square(square); }
  Title title_{"snes"};
};

TEST_F(RebindE2E, CapturedKeyAndPadLightTheSquareOfA) {
  launcher_capture_key(title_.get(), 4);
  SDL_Event e = key(SDLK_X, SDL_SCANCODE_X);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(launcher_handle_rebind_event(title_.get(), &e));
  testing::internal::GetCapturedStdout();

  EXPECT_EQ(lit({{"REBIND_PRESS_KEY", "x"}}), only(kSquareA));
  EXPECT_EQ(lit({{"REBIND_PRESS_KEY", "k"}}), only(-1));  // A's key before the capture

  launcher_capture_pad(title_.get(), 4);
  e = pad_down(1, 1);
  ASSERT_TRUE(launcher_handle_rebind_event(title_.get(), &e));
  e = pad_up(1, 1);  // B (button 1) binds when let go; held, it cancels
  ASSERT_TRUE(launcher_handle_rebind_event(title_.get(), &e));
  // A pad reaches only a player whose source is Gamepad.
  EXPECT_EQ(lit({{"REBIND_PRESS_PAD", "1"}}), only(-1));
  ini_set_key(path("config.ini").c_str(), "Controller", "SourceP1", "2");
  EXPECT_EQ(lit({{"REBIND_PRESS_PAD", "1"}}), only(kSquareA));
}

}  // namespace

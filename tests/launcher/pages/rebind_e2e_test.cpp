// What a user sees of a rebinding: "A" (index 4) captured as the X key
// through the capture's event handler rewrites keybinds.ini, and host-test
// on the joypad-squares image then lights A's square (JOY1 bit 7) while X
// is held and no square for A's old key; "A" captured as gamepad button 1
// lights the same square while an SDL virtual gamepad holds button 1.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/model/players.h"
#include "launcher/pages/rebind.h"
#include "tests/gpu/gl_fixture.h"
#include "tests/host/loop/entry_test_util.h"
#include "tests/input/input_test_util.h"
#include "tests/launcher/pages/sdl_events.h"

namespace {

constexpr int kSquareA = 8;  // squares from JOY1 bit 15 down: B, Y, Select, Start, Up, Down, Left, Right, A

class RebindE2E : public InputTempDir {
 protected:
  void SetUp() override {
    InputTempDir::SetUp();
    std::string error;
    ASSERT_TRUE(gl_test_display_start(&error)) << error;
    write(path("keybinds.ini"), "[player1]\na = K\n");
    write(path("config.ini"),
          "[Sound]\nEnableAudio = 0\n[Controller]\nSourceP1 = 1\n"
          "[GamepadMap]\nEnableGamepad1 = true\n"
          "Controls = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, Guide, A, Y, X, Lb, Rb\n");
    testing::internal::CaptureStdout();
    load_bindings(title_.get(), kept("config.ini"), kept("keybinds.ini"));
    testing::internal::GetCapturedStdout();
  }
  // host-test on the squares image, one input held from field 10; the
  // squares lit in the picture of field 30.
  std::vector<bool> lit(std::vector<std::pair<std::string, const char*>> press) {
    press.push_back({"SDL_VIDEODRIVER", nullptr});
    press.push_back({"QUILLON_NO_LAUNCHER", nullptr});
    press.push_back({"QUILLON_RUN_FRAMES", "34"});
    press.push_back({"QUILLON_SCREENSHOT", "shot.ppm"});
    press.push_back({"QUILLON_SCREENSHOT_FRAME", "30"});
    press.push_back({"REBIND_PRESS_FIELD", "10"});
    std::remove(path("shot.ppm").c_str());
    const ChildResult r = run_child(REBIND_E2E_HOST, {"--config", "config.ini", FD_JOYPAD_IMAGE}, dir_, press);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string ppm = read(path("shot.ppm"));
    const std::string header = "P6\n256 224\n255\n";
    if (ppm.compare(0, header.size(), header) != 0 || ppm.size() < header.size() + 256 * 224 * 3) {
      ADD_FAILURE() << "no screenshot\n" << r.err;
      return {};
    }
    std::vector<bool> on;
    for (int i = 0; i < 16; ++i) {
      const size_t at = header.size() + ((size_t)35 * 256 + (size_t)(i * 16 + 4)) * 3;
      const int red = (uint8_t)ppm[at], green = (uint8_t)ppm[at + 1];
      EXPECT_TRUE((red > 128) != (green > 128)) << "square " << i << " is neither red nor green";
      on.push_back(green > 128);
    }
    return on;
  }
  static std::vector<bool> only(int square) {
    std::vector<bool> v(16, false);
    if (square >= 0) v[(size_t)square] = true;
    return v;
  }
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
  EXPECT_EQ(lit({{"REBIND_PRESS_PAD", "1"}}), only(kSquareA));
}

}  // namespace

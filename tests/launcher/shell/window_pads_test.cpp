// The launcher window's pads: a gamepad part that cannot start leaves the
// window open with one line; under a host, the host's pads are its own and
// live on after the window closes. On the X display (Xvfb).
#include <SDL3/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "launcher/shell/window.h"

namespace {
bool g_pads_fail = false;
}  // namespace

// Stands in front of SDL's own: with g_pads_fail, the gamepad part fails to
// start as a missing driver makes it.
extern "C" bool SDL_InitSubSystem(SDL_InitFlags flags) {
  using Real = bool (*)(SDL_InitFlags);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_InitSubSystem"));
  if (g_pads_fail && (flags & (SDL_INIT_GAMEPAD | SDL_INIT_JOYSTICK))) return SDL_SetError("no gamepad driver (test)");
  return real(flags);
}

namespace {

const std::string kLine = "[launcher] Gamepads unavailable (no gamepad driver (test)); the launcher runs without them\n";

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class LauncherWindowPads : public ::testing::Test {
 protected:
  void TearDown() override {
    g_pads_fail = false;
    SDL_Quit();
  }
  // Opens and closes the window; what it said on stderr.
  std::string open_and_close(bool* gamepads_while_open) {
    testing::internal::CaptureStderr();
    LauncherWindow w{};
    EXPECT_TRUE(launcher_window_open(&w, "pads", 640, 480));
    *gamepads_while_open = SDL_WasInit(SDL_INIT_GAMEPAD) != 0;
    launcher_window_close(&w);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(LauncherWindowPads, WithoutPadsTheWindowOpensAndOneLineSaysSo) {
  g_pads_fail = true;
  bool pads = true;
  const std::string err = open_and_close(&pads);
  EXPECT_FALSE(pads);
  EXPECT_EQ(count(err, kLine), 1u) << err;
  EXPECT_EQ(err.find("SDL_Init failed"), std::string::npos) << err;
  EXPECT_EQ(SDL_WasInit(0), 0u) << "SDL is left as it was found";
}

// A host that started its video and its pads keeps both; one whose pads could
// not start said so itself, and the launcher tries nothing.
TEST_F(LauncherWindowPads, UnderAHostThePadsAreTheHosts) {
  for (const bool host_pads : {true, false}) {
    SCOPED_TRACE(host_pads ? "the host's pads run" : "the host's pads could not start");
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    if (host_pads) {
      ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_GAMEPAD)) << SDL_GetError();
    }
    g_pads_fail = !host_pads;
    bool pads = false;
    const std::string err = open_and_close(&pads);
    EXPECT_EQ(pads, host_pads);
    EXPECT_EQ(err.find("Gamepads unavailable"), std::string::npos) << err;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMEPAD) != 0, host_pads) << "the host's pads live on into the game";
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    g_pads_fail = false;
    SDL_Quit();
  }
}

}  // namespace

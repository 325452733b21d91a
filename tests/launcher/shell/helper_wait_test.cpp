// What the launcher's wait on a chooser or a box does with the queue: the
// user's presses (mouse, keys, wheel, a pad's buttons and sticks) are gone
// once it has served the window, so none is carried out after the dialog;
// releases, plugs, the window's own events and the stop request stay.
#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <algorithm>
#include <vector>

#include "host/base/helper_program.h"
#include "launcher/shell/helper_wait.h"

namespace {

TEST(LauncherHelperWait, PressesAreDroppedAndTheRestStaysQueued) {
  ASSERT_TRUE(SDL_Init(SDL_INIT_EVENTS)) << SDL_GetError();
  SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
  const Uint32 dropped[] = {SDL_EVENT_MOUSE_BUTTON_DOWN, SDL_EVENT_KEY_DOWN,          SDL_EVENT_MOUSE_WHEEL,
                            SDL_EVENT_GAMEPAD_BUTTON_DOWN, SDL_EVENT_JOYSTICK_BUTTON_DOWN, SDL_EVENT_GAMEPAD_AXIS_MOTION,
                            SDL_EVENT_FINGER_DOWN,         SDL_EVENT_PEN_DOWN};
  const Uint32 kept[] = {SDL_EVENT_MOUSE_BUTTON_UP, SDL_EVENT_KEY_UP,        SDL_EVENT_GAMEPAD_BUTTON_UP,
                         SDL_EVENT_GAMEPAD_ADDED,   SDL_EVENT_GAMEPAD_REMOVED, SDL_EVENT_MOUSE_MOTION,
                         SDL_EVENT_WINDOW_RESIZED,  SDL_EVENT_WINDOW_CLOSE_REQUESTED};
  for (const Uint32 type : dropped) {
    SDL_Event e{};
    e.type = type;
    ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
  }
  for (const Uint32 type : kept) {
    SDL_Event e{};
    e.type = type;
    ASSERT_TRUE(SDL_PushEvent(&e)) << SDL_GetError();
  }
  launcher_helper_wait_begin(nullptr, nullptr);
  const HelperWaitService serve = helper_wait_service();
  ASSERT_NE(serve, nullptr);
  EXPECT_TRUE(serve()) << "the close request ends the wait";
  launcher_helper_wait_end();
  std::vector<Uint32> left;
  SDL_Event e;
  while (SDL_PollEvent(&e)) left.push_back(e.type);
  for (const Uint32 type : dropped) EXPECT_EQ(std::count(left.begin(), left.end(), type), 0) << type;
  for (const Uint32 type : kept) EXPECT_EQ(std::count(left.begin(), left.end(), type), 1) << type;
  SDL_Quit();
}

}  // namespace

#include "host/ui/save_menu_host.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "host/loop/commands.h"
#include "host/ui/modal.h"
#include "host/ui/save_menu.h"

namespace {

constexpr uint32_t SEL = 0x004, DOWN = 0x020, R = 0x800;

SDL_Event key_down(SDL_Keycode k, bool repeat) {
  SDL_Event e{};
  e.type = SDL_EVENT_KEY_DOWN;
  e.key.key = k;
  e.key.repeat = repeat;
  return e;
}

// The modal screen's ops reach the menu: the pad word feeds the gesture
// while closed and the menu while open, key downs pick slots, a request is
// taken once.
TEST(SaveMenuHost, OpsDriveTheMenu) {
  state_menu_reset();
  save_menu_host_install();
  const SaveMenuOps* ops = save_menu_ops();
  ASSERT_NE(ops->pad, nullptr);
  EXPECT_FALSE(ops->requested());
  save_menu_host_request();
  EXPECT_TRUE(ops->requested());
  EXPECT_FALSE(ops->requested());

  ops->pad(SEL | R, 0);
  EXPECT_TRUE(save_menu_is_open());
  ops->pad(0, 10);
  ops->pad(DOWN, 20);
  EXPECT_EQ(state_menu_selected(), 1);
  SDL_Event e = key_down(SDLK_4, true);
  ops->key(&e);
  EXPECT_EQ(state_menu_selected(), 1);
  e = key_down(SDLK_4, false);
  ops->key(&e);
  EXPECT_EQ(state_menu_selected(), 3);
  e = key_down(SDLK_ESCAPE, false);
  ops->key(&e);
  EXPECT_FALSE(save_menu_is_open());

  ops->open();
  EXPECT_TRUE(ops->is_open());
  ops->close();
  EXPECT_FALSE(ops->is_open());
  save_menu_ops_set(nullptr);
  state_menu_reset();
}

}  // namespace

namespace {

// The SaveStateMenu command asks for the menu through the command layer;
// the main loop's request is taken once.
TEST(SaveMenuHost, TheMenuCommandAsksOnce) {
  state_menu_reset();
  save_menu_host_install();
  const SaveMenuOps* ops = save_menu_ops();
  EXPECT_FALSE(ops->requested());
  command_dispatch(77, true);
  EXPECT_TRUE(ops->requested());
  EXPECT_FALSE(ops->requested());
}

}  // namespace

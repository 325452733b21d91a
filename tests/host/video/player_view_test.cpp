// Player views on SDL's offscreen video driver: which windows exist after
// each presentation, closing by the user, refusing a bad picture.
#include <gtest/gtest.h>
#include <SDL3/SDL.h>

#include <stdlib.h>

#include "host/video/player_view.h"

namespace {

uint32_t g_pixels[4 * 2] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF, 1, 2, 3, 4};
unsigned g_wanted = 0;  // bit per view
bool g_bad_pitch = false;

void hook(PlayerViewRequest* r) {
  if (!(g_wanted & (1u << r->index))) return;
  r->wanted = 1;
  r->title = "view";
  r->window_width = 64;
  r->window_height = 32;
  if (r->output_width <= 0) return;
  r->pixels = g_pixels;
  r->pitch = g_bad_pitch ? 12 : 16;
  r->width = 4;
  r->height = 2;
  r->src_w = 4;
  r->src_h = 2;
  r->dst_w = (float)r->output_width;
  r->dst_h = (float)r->output_height;
}

class PlayerViews : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    g_wanted = 0;
    g_bad_pitch = false;
  }
  void TearDown() override {
    player_views_destroy();
    SDL_Quit();
  }
  static unsigned open_views() {
    unsigned bits = 0;
    for (int i = 0; i < PLAYER_VIEWS; i++)
      if (g_player_views[i].window) bits |= 1u << i;
    return bits;
  }
  static bool present() { return player_views_present(nullptr, g_pixels, 4, 2, hook); }
};

TEST_F(PlayerViews, ViewsFollowTheHookAndStayClosedOnceClosed) {
  g_wanted = 0x09;  // views 0 and 3
  ASSERT_TRUE(present()) << SDL_GetError();
  EXPECT_EQ(open_views(), 0x09u);
  EXPECT_EQ(g_player_views[3].texture_width, 4);
  EXPECT_EQ(g_player_views[3].texture_height, 2);

  g_wanted = 0x01;  // view 3 no longer asked for: released
  ASSERT_TRUE(present());
  EXPECT_EQ(open_views(), 0x01u);

  SDL_Event e{};
  e.type = SDL_EVENT_WINDOW_CLOSE_REQUESTED;
  e.window.windowID = SDL_GetWindowID(g_player_views[0].window);
  EXPECT_TRUE(player_view_close_event(&e));
  EXPECT_EQ(open_views(), 0u);
  EXPECT_FALSE(player_view_close_event(&e));  // no view has that window now

  // Still asked for, but the user closed it; a stop and a new ask keep it
  // closed too.
  ASSERT_TRUE(present());
  g_wanted = 0;
  ASSERT_TRUE(present());
  g_wanted = 0x01;
  ASSERT_TRUE(present());
  EXPECT_EQ(open_views(), 0u);
  EXPECT_TRUE(g_player_views[0].closed_by_user);
}

TEST_F(PlayerViews, APictureThatDoesNotValidateFails) {
  g_wanted = 0x02;
  g_bad_pitch = true;  // pitch below 4 x width
  EXPECT_FALSE(present());
  g_bad_pitch = false;
  EXPECT_TRUE(present());
}

TEST_F(PlayerViews, WithoutAHookNothingOpens) {
  EXPECT_TRUE(player_views_present(nullptr, g_pixels, 4, 2, nullptr));
  EXPECT_EQ(open_views(), 0u);
}

}  // namespace

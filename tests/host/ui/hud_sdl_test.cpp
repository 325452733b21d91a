/*
 * Draws toasts of two lengths through a software renderer and reads the surface back to check the
 * box's edges, under a clock that stands still.
 */
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <string.h>

#include "host/ui/hud.h"

namespace {

uint64_t fake_ms() { return 100; }

// A software renderer over a surface needs no display.
TEST(HudSdl, BoxDrawnAtItsPlace) {
  hud_reset();
  hud_clock_set(fake_ms);
  SDL_Surface* s = SDL_CreateSurface(160, 64, SDL_PIXELFORMAT_XRGB8888);
  ASSERT_NE(s, nullptr);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  ASSERT_NE(r, nullptr);
  for (const char* text : {"AB", "ABCDEF"}) {  // the second toast resizes the texture
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    toast_show(text, 1000);
    hud_box_render(r);
    // Draw calls may be queued until here, so the pixels are read only afterwards.
    SDL_RenderPresent(r);
    const uint32_t* px = (const uint32_t*)s->pixels;
    const int stride = s->pitch / 4;
    // "AB" gives 40: the box covers columns 8 to 47, and column 48 stays black.
    const int w = 16 * (int)strlen(text) + 8;
    EXPECT_EQ(px[8 * stride + 8] & 0xFFFFFF, 0x202020u) << text;
    EXPECT_EQ(px[7 * stride + 8] & 0xFFFFFF, 0u) << text;
    EXPECT_EQ(px[8 * stride + 7 + w] & 0xFFFFFF, 0x202020u) << text;
    EXPECT_EQ(px[8 * stride + 8 + w] & 0xFFFFFF, 0u) << text;
  }
  // The renderer draws into the surface, so it goes first.
  SDL_DestroyRenderer(r);
  SDL_DestroySurface(s);
  hud_clock_set(nullptr);
  hud_reset();
}

}  // namespace

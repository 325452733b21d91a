// The HUD box through an SDL renderer, for hosts that draw with SDL alone.
#include <SDL3/SDL.h>

#include "host/ui/hud.h"

namespace {
SDL_Texture* g_texture = nullptr;
SDL_Renderer* g_owner = nullptr;
int32_t g_w = 0, g_h = 0;
}  // namespace

extern "C" void hud_box_render(SDL_Renderer* renderer) {
  int32_t w = 0, h = 0;
  const uint32_t* px = hud_box_canvas(&w, &h);
  if (!renderer || !px) return;
  if (!g_texture || g_owner != renderer || g_w != w || g_h != h) {
    // A texture of another renderer went away with it.
    if (g_texture && g_owner == renderer) SDL_DestroyTexture(g_texture);
    g_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    g_owner = renderer;
    g_w = w;
    g_h = h;
    if (!g_texture) return;
    SDL_SetTextureBlendMode(g_texture, SDL_BLENDMODE_BLEND);
  }
  SDL_UpdateTexture(g_texture, nullptr, px, w * 4);
  const SDL_FRect dst = {8.0f, 8.0f, (float)w, (float)h};
  SDL_RenderTexture(renderer, g_texture, nullptr, &dst);
}

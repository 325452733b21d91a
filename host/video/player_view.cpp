/*
 * Shows pictures supplied by a title's hook in SDL windows of their own, one slot of
 * g_player_views per window. Each presentation asks the hook twice per shown slot: first whether
 * it is wanted and how large its window is, then, with the output size known, for pixels and
 * rectangles. A declined slot gives up its window, and one closed by the user stays shut until
 * player_views_destroy. SDL renderers can change the current OpenGL context, so
 * player_views_present records it on entry and puts it back at the end.
 */
#include "host/video/player_view.h"

#include <SDL3/SDL.h>
#include <stdint.h>

PlayerView g_player_views[PLAYER_VIEWS];

namespace {

// The OpenGL window and context to restore at the end of a call.
SDL_Window* g_gl_window = nullptr;
SDL_GLContext g_gl_context = nullptr;

// The request is cleared for each ask, so the hook must set wanted and its other outputs both
// times.
bool ask(PlayerViewHook hook, PlayerViewRequest* r, const uint32_t* picture, int32_t w, int32_t h, int32_t index,
         int32_t out_w, int32_t out_h) {
  *r = PlayerViewRequest{};
  r->game_picture = picture;
  r->game_width = w;
  r->game_height = h;
  r->index = index;
  r->output_width = out_w;
  r->output_height = out_h;
  hook(r);
  return r->wanted != 0;
}

// The release zeroes the whole slot, so the flag is carried over it; otherwise a hook that
// declines once would reopen a closed window.
void release_keep_closed(PlayerView* v) {
  const uint8_t closed = v->closed_by_user;
  player_view_release(v);
  v->closed_by_user = closed;
}

// Game window on the left, view on the right, same height, centred
// vertically in the display's usable area.
void place_side_by_side(SDL_Window* game, SDL_Window* view, int32_t view_w, int32_t view_h) {
  if (!game || (SDL_GetWindowFlags(game) & SDL_WINDOW_FULLSCREEN)) return;
  SDL_Rect usable;
  const SDL_DisplayID display = SDL_GetDisplayForWindow(game);
  if (!display || !SDL_GetDisplayUsableBounds(display, &usable) || usable.w <= 37 || usable.h <= 72) return;
  const double max_w = (usable.w - 36) / 2.0, max_h = usable.h - 72.0;
  // On a usable area of 1920 x 1040 a 768 x 288 view scales by 942 / 768 to 942 x 353, leaving 12
  // pixels at both sides and between the windows.
  double scale = max_w / view_w;
  if (view_h * scale > max_h) scale = max_h / view_h;
  const int w = (int)(view_w * scale), h = (int)(view_h * scale);
  if (w < 1 || h < 1) return;
  SDL_SetWindowSize(view, w, h);
  SDL_SetWindowSize(game, w, h);
  const int y = usable.y + (usable.h - h) / 2;
  SDL_SetWindowPosition(game, usable.x + 12, y);
  SDL_SetWindowPosition(view, usable.x + usable.w - 12 - w, y);
}

bool create(PlayerView* v, SDL_Window* game, const PlayerViewRequest& r) {
  const int w = r.window_width < 1 ? 768 : r.window_width, h = r.window_height < 1 ? 288 : r.window_height;
  const SDL_WindowFlags dense = game ? (SDL_GetWindowFlags(game) & SDL_WINDOW_HIGH_PIXEL_DENSITY) : 0;
  v->window = SDL_CreateWindow(r.title ? r.title : "Player view", w, h, dense | SDL_WINDOW_RESIZABLE);
  if (!v->window) return false;
  v->renderer = SDL_CreateRenderer(v->window, nullptr);
  if (!v->renderer) return false;
  // With vsync on, each view could hold up the game for a refresh.
  SDL_SetRenderVSync(v->renderer, 0);
  place_side_by_side(game, v->window, w, h);
  return true;
}

bool picture_valid(const PlayerViewRequest& r) {
  // The 64-bit product cannot wrap for a large width, and the upper bound keeps the pitch within
  // the int SDL takes.
  return r.pixels && r.width >= 1 && r.height >= 1 && r.pitch >= 4ull * (uint64_t)r.width && r.pitch <= INT32_MAX;
}

bool draw(PlayerView* v, const PlayerViewRequest& r) {
  if (!v->texture || v->texture_width != r.width || v->texture_height != r.height) {
    if (v->texture) SDL_DestroyTexture(v->texture);
    v->texture = SDL_CreateTexture(v->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, r.width, r.height);
    if (!v->texture) return false;
    SDL_SetTextureScaleMode(v->texture, SDL_SCALEMODE_NEAREST);
    // Without blending, pixels with alpha 0 still show.
    SDL_SetTextureBlendMode(v->texture, SDL_BLENDMODE_NONE);
    v->texture_width = r.width;
    v->texture_height = r.height;
  }
  SDL_UpdateTexture(v->texture, nullptr, r.pixels, (int)r.pitch);
  SDL_SetRenderDrawColor(v->renderer, 0, 0, 0, 255);
  SDL_RenderClear(v->renderer);
  const SDL_FRect src = {r.src_x, r.src_y, r.src_w, r.src_h}, dst = {r.dst_x, r.dst_y, r.dst_w, r.dst_h};
  SDL_RenderTexture(v->renderer, v->texture, &src, &dst);
  SDL_RenderPresent(v->renderer);
  return true;
}

bool present_one(SDL_Window* game, const uint32_t* picture, int32_t w, int32_t h, PlayerViewHook hook, int i) {
  PlayerView* v = &g_player_views[i];
  PlayerViewRequest r;
  if (!ask(hook, &r, picture, w, h, i, 0, 0)) {
    release_keep_closed(v);
    return true;
  }
  if (v->closed_by_user) return true;
  if (!v->window && !create(v, game, r)) return false;
  int out_w = 0, out_h = 0;
  SDL_GetCurrentRenderOutputSize(v->renderer, &out_w, &out_h);
  // A window with no output area is not a failure; it is tried again next time.
  if (out_w <= 0 || out_h <= 0) return true;
  if (!ask(hook, &r, picture, w, h, i, out_w, out_h)) {
    release_keep_closed(v);
    return true;
  }
  return picture_valid(r) && draw(v, r);
}

}  // namespace

extern "C" void player_view_release(PlayerView* v) {
  if (!v) return;
  if (v->window && v->window == SDL_GL_GetCurrentWindow()) {
    // Its context goes with it: nothing to restore afterwards.
    SDL_GL_MakeCurrent(nullptr, nullptr);
    g_gl_window = nullptr;
    g_gl_context = nullptr;
  }
  // SDL frees a renderer's textures with it, so the texture goes first, then the renderer, then
  // its window.
  if (v->texture) SDL_DestroyTexture(v->texture);
  if (v->renderer) SDL_DestroyRenderer(v->renderer);
  if (v->window) SDL_DestroyWindow(v->window);
  *v = PlayerView{};
}

extern "C" bool player_views_present(SDL_Window* game, const uint32_t* picture, int32_t w, int32_t h,
                                     PlayerViewHook hook) {
  if (!hook) return true;
  g_gl_window = SDL_GL_GetCurrentWindow();
  g_gl_context = SDL_GL_GetCurrentContext();
  bool ok = true;
  for (int i = 0; i < PLAYER_VIEWS && ok; i++) ok = present_one(game, picture, w, h, hook, i);
  // This runs after a failed view too, and skips the switch when nothing changed.
  if (g_gl_window && g_gl_context && (SDL_GL_GetCurrentWindow() != g_gl_window || SDL_GL_GetCurrentContext() != g_gl_context))
    SDL_GL_MakeCurrent(g_gl_window, g_gl_context);
  return ok;
}

extern "C" bool player_view_close_event(const SDL_Event* e) {
  if (!e || e->type != SDL_EVENT_WINDOW_CLOSE_REQUESTED) return false;
  for (PlayerView& v : g_player_views) {
    if (v.window && SDL_GetWindowID(v.window) == e->window.windowID) {
      player_view_release(&v);
      // Set after the release, which would clear it.
      v.closed_by_user = 1;
      return true;
    }
  }
  return false;
}

extern "C" void player_views_destroy(void) {
  for (PlayerView& v : g_player_views) {
    player_view_release(&v);
    v.closed_by_user = 0;
  }
}

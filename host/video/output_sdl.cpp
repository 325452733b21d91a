#include <SDL3/SDL.h>
#include <stdio.h>

#include "host/base/game_descriptor.h"
#include "host/base/host_log.h"
#include "host/base/host_paths.h"
#include "host/base/terminal.h"
#include "host/capture/capture.h"
#include "host/config/host_config.h"
#include "host/video/output_method.h"
#include "host/video/present_state.h"

namespace {

SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
int32_t g_tex_w = 0, g_tex_h = 0;
OutputRect g_lock = {0, 0, 0, 0};
OutputRect g_viewport = {0, 0, 0, 0};
SDL_Window* g_window = nullptr;
bool g_locked = false;
// This field's picture is written straight into the drawn window surface.
SDL_Surface* g_direct = nullptr;
// The last picture went straight to the surface, which still shows it; the
// texture holds an older one.
bool g_texture_behind = false;
SDL_PixelFormat g_tex_format = SDL_PIXELFORMAT_ARGB8888;
char g_fallback_line[400] = "";

SDL_ScaleMode filter_mode() {
  return g_host_settings.linear_filtering ? SDL_SCALEMODE_LINEAR : SDL_SCALEMODE_NEAREST;
}

// Adaptive VSync falls back to plain VSync where the driver refuses it.
void set_vsync(int v) {
  if (!SDL_SetRenderVSync(g_renderer, v) && v == -1) SDL_SetRenderVSync(g_renderer, 1);
}

// The pictures are ARGB8888, drawn opaque (no blending): onto a software
// renderer's XRGB8888 window surface an XRGB8888 texture of the same pixels
// is a plain row copy instead of a per-pixel conversion, and every read-back
// and what is shown keep the same colours (the top byte is never shown, and
// read-backs convert to ARGB8888 with it opaque either way).
SDL_PixelFormat texture_format() {
  const char* name = SDL_GetRendererName(g_renderer);
  if (!name || SDL_strcmp(name, SDL_SOFTWARE_RENDERER) != 0) return SDL_PIXELFORMAT_ARGB8888;
  SDL_Surface* target = SDL_GetWindowSurface(g_window);
  return target && target->format == SDL_PIXELFORMAT_XRGB8888 ? SDL_PIXELFORMAT_XRGB8888
                                                               : SDL_PIXELFORMAT_ARGB8888;
}

bool make_texture(int32_t w, int32_t h) {
  g_texture = SDL_CreateTexture(g_renderer, g_tex_format, SDL_TEXTUREACCESS_STREAMING, w, h);
  if (!g_texture) return false;
  g_tex_w = w;
  g_tex_h = h;
  SDL_SetTextureBlendMode(g_texture, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(g_texture, filter_mode());
  return true;
}

double guest_field_rate() {
  const GameDescriptor* d = host_descriptor();
  if (d && d->field_rate_hz > 0) return d->field_rate_hz;
  return HOST_DEFAULT_FIELD_RATE;
}

// The software renderer draws straight into the window surface: once its
// queue is flushed, that surface holds the very pixels a read-back would
// copy out. Capture reads only their colour bytes, which an XRGB8888 surface
// keeps where ARGB8888 has them, so no copy or conversion is needed.
SDL_Surface* drawn_window_surface() {
  if (g_tex_format != SDL_PIXELFORMAT_XRGB8888 || SDL_GetRenderTarget(g_renderer)) return nullptr;
  if (!SDL_FlushRenderer(g_renderer)) return nullptr;
  SDL_Surface* surface = SDL_GetWindowSurface(g_window);
  int out_w = 0, out_h = 0;
  SDL_GetRenderOutputSize(g_renderer, &out_w, &out_h);
  if (!surface || surface->format != SDL_PIXELFORMAT_XRGB8888 || surface->w != out_w || surface->h != out_h)
    return nullptr;
  return surface;
}

// A picture of the target's own size drawn over all of it is copied row for
// row onto the software renderer's surface, byte for byte (same format, no
// blending): it is written there in the first place instead, and the
// texture is left for pictures that are scaled or placed.
SDL_Surface* direct_target(int32_t width, int32_t height, const OutputRect& vp) {
  if (vp.x != 0 || vp.y != 0 || vp.w != width || vp.h != height) return nullptr;
  SDL_Surface* surface = drawn_window_surface();
  if (!surface || surface->w != width || surface->h != height || !SDL_LockSurface(surface)) return nullptr;
  return surface;
}

// Hands the render target to the capture writer when this field is wanted.
void capture_read_back() {
  const uint32_t frame = g_host_field_counter;
  if (!capture_frame_wanted(frame)) return;
  if (SDL_Surface* drawn = drawn_window_surface()) {
    if (SDL_LockSurface(drawn)) {
      capture_write_png((const uint32_t*)drawn->pixels, drawn->pitch, drawn->w, drawn->h, 0, 0, drawn->w,
                        drawn->h, frame);
      SDL_UnlockSurface(drawn);
      return;
    }
  }
  SDL_Surface* shot = SDL_RenderReadPixels(g_renderer, nullptr);
  SDL_Surface* argb = shot;
  if (shot && shot->format != SDL_PIXELFORMAT_ARGB8888) {
    argb = SDL_ConvertSurface(shot, SDL_PIXELFORMAT_ARGB8888);
    SDL_DestroySurface(shot);
    shot = nullptr;
  }
  if (argb && SDL_LockSurface(argb)) {
    capture_write_png((const uint32_t*)argb->pixels, argb->pitch, argb->w, argb->h, 0, 0, argb->w,
                      argb->h, frame);
    SDL_UnlockSurface(argb);
  } else {
    capture_write_png(nullptr, 0, 0, 0, 0, 0, 0, 0, frame);
  }
  if (argb) SDL_DestroySurface(argb);
}

// A render driver named in the settings ([Graphics] Renderer) that cannot
// start on this machine (no Vulkan driver, no GPU device) must not stop the
// game: SDL's own choice takes over for this run, and one line says so. The
// settings keep the name, so the next start tries it again.
SDL_Renderer* renderer_named_or_default(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, nullptr);
  const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (renderer || !asked || !asked[0]) return renderer;
  char name[64], why[256];
  snprintf(name, sizeof name, "%s", asked);
  snprintf(why, sizeof why, "%s", SDL_GetError());
  SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
  renderer = SDL_CreateRenderer(window, nullptr);
  snprintf(g_fallback_line, sizeof g_fallback_line,
           "[video] Renderer '%s' could not start (%s); using the default presentation", name, why);
  terminal_warn(stderr, "%s\n", g_fallback_line);
  return renderer;
}

}  // namespace

extern "C" const char* sdl_output_fallback_line(void) { return g_fallback_line; }

extern "C" void sdl_output_install(OutputMethodOps* ops) {
  ops->init = sdl_output_init;
  ops->destroy = sdl_output_destroy;
  ops->drawable_size = sdl_output_drawable_size;
  ops->acquire_buffer = sdl_output_acquire;
  ops->present = sdl_output_present;
  ops->apply_settings = sdl_output_apply_settings;
}

extern "C" double display_refresh_hz(void) {
  if (!g_window) return 60.0;
  const SDL_DisplayID id = SDL_GetDisplayForWindow(g_window);
  const SDL_DisplayMode* mode = id ? SDL_GetCurrentDisplayMode(id) : nullptr;
  if (!mode || mode->refresh_rate <= 0) return 60.0;
  return mode->refresh_rate;
}

extern "C" bool sdl_output_init(SDL_Window* window) {
  if (g_host_settings.shader[0])
    terminal_warn(stderr, "Warning: Shaders are supported only with the OpenGL backend\n");
  const int v = effective_vsync_mode() == 2 ? -1 : effective_vsync_mode();
  g_window = window;
  if (g_host_settings.output_method == 1) {
    g_renderer = SDL_CreateRenderer(window, "software");
  } else {
    g_renderer = renderer_named_or_default(window);
    if (g_renderer) set_vsync(v);
  }
  if (!g_renderer) {
    printf("Failed to create renderer: %s\n", SDL_GetError());
    fflush(stdout);
    return false;
  }
  if (host_env("HOST_PROFILE") || host_env("FRAME_TIMING")) {
    const char* name = SDL_GetRendererName(g_renderer);
    int vsync = -2;
    if (!SDL_GetRenderVSync(g_renderer, &vsync)) vsync = -2;
    printf("Renderer: %s (vsync=%d display_hz=%.3f simulation_hz=%.6f)\n", name ? name : "(unknown)",
           vsync, display_refresh_hz(), guest_field_rate());
  }
  g_tex_format = texture_format();
  if (!make_texture(g_picture_geometry.width * (g_picture_geometry.hmul > 0 ? g_picture_geometry.hmul : 1), g_picture_geometry.height)) {
    printf("Failed to create texture: %s\n", SDL_GetError());
    fflush(stdout);
    return false;
  }
  return true;
}

extern "C" void sdl_output_destroy(void) {
  if (g_texture) SDL_DestroyTexture(g_texture);
  g_texture = nullptr;
  g_tex_w = g_tex_h = 0;
  g_tex_format = SDL_PIXELFORMAT_ARGB8888;
  g_direct = nullptr;
  g_texture_behind = false;
  if (g_renderer) SDL_DestroyRenderer(g_renderer);
  g_renderer = nullptr;
  g_window = nullptr;
}

extern "C" bool sdl_output_drawable_size(int32_t* width, int32_t* height) {
  int w = 0, h = 0;
  if (!g_renderer || !SDL_GetRenderOutputSize(g_renderer, &w, &h)) {
    *width = *height = 0;
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

extern "C" void sdl_output_acquire(int32_t width, int32_t height, uint32_t** pixels, int32_t* pitch) {
  *pixels = nullptr;
  *pitch = 0;
  if (!g_renderer) return;
  if (!g_texture || g_tex_w != width || g_tex_h != height) {
    if (g_texture) SDL_DestroyTexture(g_texture);
    g_texture = nullptr;
    g_locked = false;
    if (!make_texture(width, height)) host_fatal("SDL texture allocation failed");
  }
  int32_t out_w = 0, out_h = 0;
  sdl_output_drawable_size(&out_w, &out_h);
  // An interlaced picture has the shape of one field of half its rows.
  const int32_t field_height = height / (g_picture_geometry.vmul > 0 ? g_picture_geometry.vmul : 1);
  OutputRect vp = output_viewport(width, field_height, g_picture_geometry.hmul, out_w, out_h,
                                  g_host_settings.display_aspect, g_host_settings.ignore_aspect_ratio);
  const GameDescriptor* d = host_descriptor();
  if (d && d->adjust_viewport) {
    ViewportRequest req = {width / (g_picture_geometry.hmul > 0 ? g_picture_geometry.hmul : 1), field_height,
                           out_w < 1 ? 1 : out_w, out_h < 1 ? 1 : out_h, &vp};
    d->adjust_viewport(&req);
  }
  g_lock = {0, 0, width, height};
  g_viewport = vp;
  g_direct = direct_target(width, height, vp);
  if (g_direct) {
    *pixels = (uint32_t*)g_direct->pixels;
    *pitch = g_direct->pitch;
    return;
  }
  const SDL_Rect lock = {0, 0, width, height};
  void* p = nullptr;
  int pt = 0;
  if (!SDL_LockTexture(g_texture, &lock, &p, &pt)) {
    printf("Failed to lock texture: %s\n", SDL_GetError());
    fflush(stdout);
    return;
  }
  g_locked = true;
  *pixels = (uint32_t*)p;
  *pitch = pt;
}

extern "C" void sdl_output_present(void) {
  if (!g_renderer) return;
  const bool locked = g_texture && g_locked;
  if (locked) SDL_UnlockTexture(g_texture);
  g_locked = false;
  if (locked) g_texture_behind = false;
  SDL_Surface* direct = g_direct;
  g_direct = nullptr;
  if (direct || (g_texture_behind && !locked)) {
    if (direct) SDL_UnlockSurface(direct);
    g_texture_behind = true;
    if (capture_active()) capture_read_back();
    SDL_RenderPresent(g_renderer);
    return;
  }
  // The picture is drawn opaque: where it covers the whole target, clearing
  // first would only be overwritten; the bars around a smaller one are black.
  int out_w = 0, out_h = 0;
  SDL_GetRenderOutputSize(g_renderer, &out_w, &out_h);
  const bool covered = g_texture && g_viewport.x == 0 && g_viewport.y == 0 && g_viewport.w == out_w &&
                       g_viewport.h == out_h;
  if (!covered) {
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
  }
  if (g_texture) {
    const SDL_FRect src = {(float)g_lock.x, (float)g_lock.y, (float)g_lock.w, (float)g_lock.h};
    const SDL_FRect dst = {(float)g_viewport.x, (float)g_viewport.y, (float)g_viewport.w,
                           (float)g_viewport.h};
    SDL_RenderTexture(g_renderer, g_texture, &src, &dst);
  }
  if (capture_active()) capture_read_back();
  SDL_RenderPresent(g_renderer);
}

extern "C" void sdl_output_apply_settings(void) {
  if (!g_renderer) return;
  if (g_host_settings.output_method != 1) {
    const int v = effective_vsync_mode();
    set_vsync(v == 2 ? -1 : v);
  }
  if (g_texture) SDL_SetTextureScaleMode(g_texture, filter_mode());
}

extern "C" OutputRect sdl_output_viewport(void) { return g_viewport; }

extern "C" SDL_Renderer* sdl_output_renderer(void) { return g_renderer; }

/*
 * Presents pictures in an SDL window through OpenGL. The host fills the buffer it gets from
 * acquire_buffer; present then chooses one source, composed layers, the HD renderer or that
 * buffer, draws it through a shader preset or as a plain quad, lays the overlay on top where
 * needed and swaps. The state sits in g_gl and g_gl_settings, and the setters only store into
 * them: present reads most values per frame, while the swap interval and shader path wait for init
 * or make_current.
 */
#include "gpu/presenter/presenter.h"

#include <epoxy/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gpu/presenter/gl_objects.h"
#include "gpu/layers/gpu_layers.h"
#include "gpu/presenter/presenter_state.h"
#include "gpu/presenter/presenter_viewport.h"
#include "gpu/shader/shader_preset.h"
#include "gpu/hd/snes_hd.h"
#include "host/base/host_log.h"
#include "host/base/output_ops.h"

// Destroy resets g_gl as a whole, hooks and divisors included, so those must be set again
// afterwards; g_gl_settings survives.
GlPresenterState g_gl;
GlPresenterSettings g_gl_settings;

namespace {

// The HD renderer's memory budget per draw.
constexpr uint64_t kHdByteBudget = 0x8000000;

bool sdl_set_swap(int interval) { return SDL_GL_SetSwapInterval(interval); }
bool sdl_get_swap(int* interval) { return SDL_GL_GetSwapInterval(interval); }
double performance_seconds() {
  return (double)SDL_GetPerformanceCounter() / (double)SDL_GetPerformanceFrequency();
}
void sdl_swap(SDL_Window* window) { SDL_GL_SwapWindow(window); }

const GlSwapIntervalOps kSdlSwap = {sdl_set_swap, sdl_get_swap};
// The calls go through these replaceable pointers; their setters fall back to the defaults when
// given null.
GlSwapIntervalOps g_swap_ops = kSdlSwap;
double (*g_now)(void) = performance_seconds;
void (*g_swap)(SDL_Window*) = sdl_swap;
const GlPresetOps kPresetOps = {shader_preset_load, shader_preset_run, shader_preset_free,
                                 shader_preset_history_depth};
GlPresetOps g_preset_ops = kPresetOps;

const char* or_unavailable(const char* s) { return s ? s : "<unavailable>"; }
const char* gl_string(GLenum name) { return (const char*)glGetString(name); }

void apply_swap_interval() {
  if (g_gl.swap_requested) {
    // A negative interval asks SDL for adaptive vsync, which a driver may refuse; plain vsync is
    // the fallback. Other refused values are not retried.
    if (!g_swap_ops.set(g_gl.swap_interval) && g_gl.swap_interval < 0) g_swap_ops.set(1);
  } else {
    g_swap_ops.set(g_gl_settings.disable_frame_delay ? 0 : 1);
  }
}

// The presenter's history texture goes with the preset; the chain deletes
// exactly the textures it holds.
void free_preset() {
  // These deletes need the context current. Names still at 0 are skipped, so a preset that used no
  // history takes the same path.
  gpu_gl_delete(GPU_GL_TEXTURE, &g_gl.history_copy.texture);
  g_gl.history_copy = {};
  gpu_gl_delete(GPU_GL_FRAMEBUFFER, &g_gl.copy_framebuffers[0]);
  gpu_gl_delete(GPU_GL_FRAMEBUFFER, &g_gl.copy_framebuffers[1]);
  if (g_gl.preset) g_preset_ops.free(g_gl.preset);
  g_gl.preset = nullptr;
}

void reload_shader_preset() {
  const char* path = g_gl_settings.shader;
  // Every application of settings comes through here, and the comparison spares an unchanged
  // preset a reload. The valid flag tells an empty path already handled from one not yet seen.
  if (g_gl.preset_path_valid && strcmp(g_gl.preset_path, path) == 0) return;
  free_preset();
  snprintf(g_gl.preset_path, sizeof g_gl.preset_path, "%s", path);
  g_gl.preset_path_valid = true;
  // A failed load leaves no preset; the same path is not tried again.
  if (path[0]) g_gl.preset = g_preset_ops.load(path);
}

void log_context() {
  SDL_Window* w = g_gl.window;
  const SDL_DisplayID display = SDL_GetDisplayForWindow(w);
  const SDL_DisplayMode* mode = display ? SDL_GetCurrentDisplayMode(display) : nullptr;
  host_log("video GL display: %s width=%d height=%d refresh_hz=%.3f",
           or_unavailable(display ? SDL_GetDisplayName(display) : nullptr), mode ? mode->w : 0,
           mode ? mode->h : 0, mode ? (double)mode->refresh_rate : 0.0);
  host_log("video GL vendor: %s", or_unavailable(gl_string(GL_VENDOR)));
  host_log("video GL renderer: %s", or_unavailable(gl_string(GL_RENDERER)));
  host_log("video GL version: %s", or_unavailable(gl_string(GL_VERSION)));
  int interval = 0;
  // The interval stays 0 when the query fails; the logged swap_query tells that apart from a real
  // 0.
  const bool ok = g_swap_ops.get(&interval);
  const SDL_WindowFlags flags = SDL_GetWindowFlags(w);
  host_log("video GL window: swap_interval=%d swap_query=%s window_flags=0x%llx visible=%u minimized=%u "
           "focused=%u",
           interval, ok ? "ok" : "failed", (unsigned long long)flags, (flags & SDL_WINDOW_HIDDEN) ? 0u : 1u,
           (flags & SDL_WINDOW_MINIMIZED) ? 1u : 0u, (flags & SDL_WINDOW_INPUT_FOCUS) ? 1u : 0u);
}

// The host's buffer into the frame texture: re-specified only when its size
// changes.
void upload_frame() {
  ShaderFrameTexture& t = g_gl.frame_texture;
  glBindTexture(GL_TEXTURE_2D, t.texture);
  // Unpack state belongs to the context, and a row length left by another upload would skew the
  // rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  if (t.width == g_gl.frame_width && t.height == g_gl.frame_height) {
    // This format and type read each 32-bit word as alpha in the top byte, then red, green and
    // blue, whatever the machine's byte order.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.width, t.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, g_gl.frame);
    g_gl.stats.sub_image_uploads++;
  } else {
    t.width = (uint16_t)g_gl.frame_width;
    t.height = (uint16_t)g_gl.frame_height;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 g_gl.frame);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g_gl.stats.texture_specifications++;
  }
}

// The picture into the history texture: the host's buffer is uploaded
// again, a GPU picture is blitted.
void copy_for_history(const ShaderFrameTexture& picture, bool from_frame_buffer) {
  ShaderFrameTexture& copy = g_gl.history_copy;
  // The size of 0 x 0 makes a new texture fail the same_size test, so its storage is specified
  // below.
  if (!copy.texture) copy = {gpu_gl_new(GPU_GL_TEXTURE), 0, 0};
  glBindTexture(GL_TEXTURE_2D, copy.texture);
  const bool same_size = copy.width == picture.width && copy.height == picture.height;
  if (from_frame_buffer) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (same_size)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      g_gl.frame);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_BGRA,
                   GL_UNSIGNED_INT_8_8_8_8_REV, g_gl.frame);
  } else {
    // Reserves storage without data; the blit below fills it.
    if (!same_size)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
    for (GLuint& fb : g_gl.copy_framebuffers)
      if (!fb) fb = gpu_gl_new(GPU_GL_FRAMEBUFFER);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g_gl.copy_framebuffers[0]);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, picture.texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g_gl.copy_framebuffers[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, copy.texture, 0);
    glBlitFramebuffer(0, 0, picture.width, picture.height, 0, 0, picture.width, picture.height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Later drawing is meant for the window, so its framebuffer is bound again.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // The default minifying filter expects mipmaps, which this texture lacks; without these settings
  // it could not be sampled properly.
  if (!same_size) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  copy.width = picture.width;
  copy.height = picture.height;
}

// The picture through the loaded chain; false when it drew nothing.
bool run_preset(const ShaderFrameTexture& picture, bool from_frame_buffer, const int32_t vp[4]) {
  // gl_presenter_preset_ops_set accepts a table without history_depth; that counts as depth 0.
  const int32_t depth = g_preset_ops.history_depth ? g_preset_ops.history_depth(g_gl.preset) : 0;
  if (depth <= 0) {
    // run takes a pointer and may change what it points to, so it gets a local copy.
    ShaderFrameTexture handed = picture;
    return g_preset_ops.run(g_gl.preset, &handed, vp);
  }
  // A chain with history keeps the texture it is handed, while the frame texture is overwritten by
  // the next upload; hence a separate copy.
  copy_for_history(picture, from_frame_buffer);
  ShaderFrameTexture handed = g_gl.history_copy;
  const bool drew = g_preset_ops.run(g_gl.preset, &handed, vp);
  // The chain now holds the copy and gave back the texture that left its
  // ring: that one receives the next picture.
  g_gl.history_copy = handed;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, picture.texture);
  return drew;
}

// The HD overlay of the buffer's size, premultiplied, over the picture.
void draw_overlay(const int32_t vp[4]) {
  if (!g_gl.overlay_texture) {
    g_gl.overlay_texture = gpu_gl_new(GPU_GL_TEXTURE);
    glBindTexture(GL_TEXTURE_2D, g_gl.overlay_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glBindTexture(GL_TEXTURE_2D, g_gl.overlay_texture);
  // GL counts the row length in pixels and the stride is in bytes: 1024 becomes 256.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)(g_gl.overlay_stride / 4));
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, g_gl.frame_width, g_gl.frame_height, 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, g_gl.overlay);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glViewport(vp[0], vp[1], vp[2], vp[3]);
  glUseProgram(g_gl.quad_program);
  glUniform1i(glGetUniformLocation(g_gl.quad_program, "exactNearest"), 0);
  glEnable(GL_BLEND);
  // The colour already contains its alpha, so it is added unscaled: a half-opaque white of 0.5
  // over 0.2 gives 0.5 + 0.2 x 0.5 = 0.6.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl_presenter_draw_quad();
  glDisable(GL_BLEND);
}

}  // namespace

extern "C" void gl_output_install(OutputMethodOps* table) {
  // The core profile set here also applies to both context attempts in init, which change only the
  // version.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  table->init = gl_output_init;
  table->destroy = gl_output_destroy;
  table->drawable_size = gl_output_drawable_size;
  table->acquire_buffer = gl_output_acquire_buffer;
  table->present = gl_output_present;
  // Applying settings means make_current, which renews the swap interval and reloads a changed
  // preset.
  table->apply_settings = gl_output_make_current;
}

extern "C" bool gl_output_init(SDL_Window* window) {
  g_gl.window = window;
  // Version 4.0 is tried first, then 3.3, the least the check further down accepts.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  g_gl.context = SDL_GL_CreateContext(window);
  if (!g_gl.context) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    g_gl.context = SDL_GL_CreateContext(window);
  }
  if (!g_gl.context) {
    g_gl.window = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(window, g_gl.context);
  // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
  apply_swap_interval();
  // libepoxy resolves the entry points for the current context on first use.
  if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
    // With context and window cleared, present and the queries that test them do nothing after a
    // failed init.
    SDL_GL_DestroyContext(g_gl.context);
    g_gl.context = nullptr;
    g_gl.window = nullptr;
    return false;
  }
  log_context();
  gl_presenter_create_objects();
  // Counting starts afresh here, so allocations made while creating the objects are left out.
  g_gl.stats = {};
  reload_shader_preset();
  return true;
}

extern "C" void gl_output_destroy(void) {
  // GL deletes act on the current context; without this they could hit another context's objects.
  // Everything below that owns GL names has to go before the context does.
  if (g_gl.context) SDL_GL_MakeCurrent(g_gl.window, g_gl.context);
  if (g_gl.context) {
    gl_presenter_delete_objects();
    gpu_gl_delete(GPU_GL_TEXTURE, &g_gl.frame_texture.texture);
    gpu_gl_delete(GPU_GL_TEXTURE, &g_gl.overlay_texture);
    gpu_layers_destroy();
    snes_hd_destroy(g_gl.hd);
  }
  if (g_gl.context) free_preset();
  else if (g_gl.preset) g_preset_ops.free(g_gl.preset);
  free(g_gl.frame);
  free(g_gl.capture_buffer);
  if (g_gl.context) SDL_GL_DestroyContext(g_gl.context);
  g_gl = GlPresenterState{};
}

extern "C" bool gl_output_drawable_size(int32_t* width, int32_t* height) {
  int w = 0, h = 0;
  // The size is in pixels, which differs from window units on high-density displays; a failure
  // yields 0 x 0.
  if (!g_gl.window || !SDL_GetWindowSizeInPixels(g_gl.window, &w, &h)) {
    *width = *height = 0;
    return false;
  }
  *width = w;
  *height = h;
  return true;
}

extern "C" void gl_output_acquire_buffer(int32_t width, int32_t height, uint32_t** pixels, int32_t* pitch) {
  // Inputs of the previous frame are dropped here, so gl_set_hd_inputs has to be called after this
  // and before present.
  g_gl.history = nullptr;
  g_gl.overlay = nullptr;
  g_gl.overlay_stride = 0;
  // Taking the pending layers and ignoring them discards any left from a frame that was not
  // presented.
  gpu_layers_take_pending();
  const size_t need = width > 0 && height > 0 ? (size_t)width * (size_t)height : 0;
  // Capacity is in pixels and only grows. The old contents are not needed, so the block is freed
  // before the new one is requested; on failure the capacity is 0 and the host gets a null buffer
  // with pitch 0.
  if (need > g_gl.frame_capacity) {
    free(g_gl.frame);
    g_gl.frame = (uint32_t*)gl_presenter_alloc(need * 4);
    g_gl.frame_capacity = g_gl.frame ? need : 0;
  }
  g_gl.frame_width = width;
  g_gl.frame_height = height;
  g_gl.frame_valid = g_gl.frame && need > 0;
  *pixels = g_gl.frame_valid ? g_gl.frame : nullptr;
  *pitch = g_gl.frame_valid ? width * 4 : 0;
}

extern "C" void gl_output_draw_picture(ShaderFrameTexture picture, bool gpu_picture, const int32_t vp[4]) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, picture.texture);
  glViewport(vp[0], vp[1], vp[2], vp[3]);
  glUseProgram(g_gl.quad_program);
  // The shader's exact path is for GPU pictures without linear filtering; the host's buffer relies
  // on the texture filter below.
  glUniform1i(glGetUniformLocation(g_gl.quad_program, "exactNearest"),
              gpu_picture && !g_gl_settings.linear_filtering ? 1 : 0);
  glUniform4i(glGetUniformLocation(g_gl.quad_program, "nearestViewport"), vp[0], vp[1], vp[2], vp[3]);
  // Whole-pixel scaling overrides linear filtering. The filter is set on every draw because the
  // settings can change and upload_frame sets only the wrap modes.
  const GLint filter = g_gl_settings.linear_filtering && !g_gl.whole_pixels ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  gl_presenter_draw_quad();
}

extern "C" void gl_output_present(void) {
  if (!g_gl.context) return;
  int32_t W = 0, H = 0;
  gl_output_drawable_size(&W, &H);
  // Taken before anything can fail to draw, so these layers are not offered again next frame.
  GpuLayerFrame* layers = gpu_layers_take_pending();

  // A frame 512 wide with divisor 2 counts as 256. The divisors are kept at 1 or 2, so this cannot
  // divide by zero.
  int32_t nw = g_gl.frame_width / g_gl.width_divisor, nh = g_gl.frame_height / g_gl.height_divisor;
  int32_t lw = 0, lh = 0;
  // The layers' own size wins when the frame is the same whole multiple of it on both axes:
  // 768x672 over 256x224 is 3 and 3. A 512x224 frame gives 2 and 1 and keeps the divisor result.
  if (gpu_layers_native_size(&lw, &lh) && lw > 0 && lh > 0 && g_gl.frame_width % lw == 0 &&
      g_gl.frame_height % lh == 0 && g_gl.frame_width / lw == g_gl.frame_height / lh) {
    nw = lw;
    nh = lh;
  }
  int32_t vp[4];
  gl_output_compute_viewport(nw, nh, W, H, vp);

  ShaderFrameTexture picture = {};
  bool have = false, gpu_picture = false, overlay_pending = false;
  // The composed layers replace the frame buffer, and with it the HUD the
  // host drew there: the overlay goes over them as over an HD picture.
  if (layers && gpu_layers_compose(layers, &picture)) {
    have = gpu_picture = true;
    overlay_pending = true;
  }
  const int32_t scale = g_gl_settings.mode7_scale;
  if (!have && g_gl_settings.mode7_enabled && (g_gl.hd_frame_hook || g_gl.history)) {
    // Creation is tried once; a failure is remembered until destroy instead of being repeated
    // every frame.
    if (!g_gl.hd && !g_gl.hd_attempted) {
      g_gl.hd_attempted = true;
      g_gl.hd = snes_hd_create();
    }
    // A picture with one texel per window pixel is allowed only when it is drawn straight to the
    // window; a preset or linear filter would resample it.
    const bool visible_allowed = !g_gl_settings.linear_filtering && !g_gl.preset;
    HdOutput out = {};
    // The hook has first claim, and the line history is rendered only when the hook is absent or
    // declines.
    if (g_gl.hd && g_gl.hd_frame_hook && g_gl.hd_frame_hook(g_gl.hd, scale, vp[2], vp[3], visible_allowed, &out)) {
      have = true;
      overlay_pending = true;
    } else if (g_gl.hd && g_gl.history &&
               snes_hd_render(g_gl.hd, g_gl.history, scale, vp[2], vp[3], visible_allowed, kHdByteBudget,
                              g_gl.frame, g_gl.frame_width * 4, g_gl.overlay, g_gl.overlay_stride, &out)) {
      // The overlay was passed to snes_hd_render, so overlay_pending stays false, unlike on the
      // hook's path.
      have = true;
    }
    if (have) {
      picture = {out.texture, (uint16_t)out.width, (uint16_t)out.height};
      gpu_picture = true;
      // The scale achieved: an output 1024 wide over a frame of 256 is 4. With visible samples the
      // width follows the window instead, so the requested scale is reported.
      const int32_t effective =
          out.visible_samples ? scale : (g_gl.frame_width > 0 ? (int32_t)out.width / g_gl.frame_width : 0);
      if (g_gl.pre_present_hook) g_gl.pre_present_hook(scale, effective);
    }
  }
  if (!have) {
    // An effective scale of 0 tells the hook that no HD picture was drawn. Composed layers skip
    // the hook altogether.
    if (g_gl.pre_present_hook) g_gl.pre_present_hook(scale, 0);
    // A buffer that could not be allocated is not uploaded from.
    if (g_gl.frame_valid) upload_frame();
    // When the frame is not valid, this shows whatever the texture held before.
    picture = g_gl.frame_texture;
  }

  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, picture.texture);
  glViewport(0, 0, W > 0 ? W : 1, H > 0 ? H : 1);
  glClearColor(0, 0, 0, 1);
  // A clear ignores the viewport, so the bars around the picture turn black as well.
  glClear(GL_COLOR_BUFFER_BIT);
  // The plain quad also steps in when the preset draws nothing. The second argument is true only
  // if g_gl.frame was uploaded just now; otherwise the history copy is blitted from the texture.
  if (!(g_gl.preset && picture.texture && run_preset(picture, !gpu_picture && g_gl.frame_valid, vp)))
    gl_output_draw_picture(picture, gpu_picture, vp);
  if (overlay_pending && g_gl.overlay) draw_overlay(vp);

  // These steps come before the swap, after which the back buffer's contents are undefined.
  gl_presenter_capture_step(W, H);
  gl_presenter_screenshot_step(W, H);
  gl_presenter_flash_step(W, H);
  g_swap(g_gl.window);
}

extern "C" void gl_output_make_current(void) {
  // Stored settings take effect here, so the host calls this after changing the swap interval,
  // frame delay or shader path.
  if (g_gl.context) SDL_GL_MakeCurrent(g_gl.window, g_gl.context);
  apply_swap_interval();
  reload_shader_preset();
}

extern "C" void gl_output_compute_viewport(int32_t nw, int32_t nh, int32_t W, int32_t H, int32_t rect[4]) {
  const GlViewportInput in = {nw, nh, W, H, g_gl_settings.display_aspect, g_gl_settings.ignore_aspect_ratio,
                              g_gl.whole_pixels, g_gl.tv_fill};
  gl_viewport_fit(&in, rect);
  // The hook runs last and may replace the fitted rectangle.
  if (g_gl.viewport_hook) g_gl.viewport_hook(nw, nh, W, H, rect);
}

// Anything other than 2 becomes 1, which also keeps 0 out of the division in present.
extern "C" void gl_set_width_divisor(int32_t n) { g_gl.width_divisor = n == 2 ? 2 : 1; }
extern "C" void gl_set_height_divisor(int32_t n) { g_gl.height_divisor = n == 2 ? 2 : 1; }
extern "C" void gl_set_swap_interval(int32_t interval) {
  g_gl.swap_interval = interval;
  // From now until destroy, the requested interval overrides the frame delay setting.
  g_gl.swap_requested = true;
}
extern "C" void gl_request_screenshot(void) { g_gl.screenshot = true; }
extern "C" bool gl_screenshot_pending(void) { return g_gl.screenshot; }
extern "C" void gl_request_capture_frame(uint32_t frame) { g_gl.capture_frame = frame; }
extern "C" void gl_set_whole_pixel_scaling(bool on) { g_gl.whole_pixels = on; }
extern "C" void gl_set_tv_fill(bool on) { g_gl.tv_fill = on; }
extern "C" void gl_set_mode7_enabled(bool on) { g_gl_settings.mode7_enabled = on; }
extern "C" void gl_set_mode7_scale(int32_t scale) { g_gl_settings.mode7_scale = scale; }
extern "C" void gl_set_shader(const char* path) {
  // Null and an empty string both mean no preset; the loaded one stays until the next
  // make_current.
  snprintf(g_gl_settings.shader, sizeof g_gl_settings.shader, "%s", path ? path : "");
}
extern "C" void gl_set_linear_filtering(bool on) { g_gl_settings.linear_filtering = on; }
extern "C" void gl_set_display_aspect(int32_t mode) { g_gl_settings.display_aspect = mode; }
extern "C" void gl_set_ignore_aspect_ratio(bool on) { g_gl_settings.ignore_aspect_ratio = on; }
extern "C" void gl_set_frame_delay_disabled(bool on) { g_gl_settings.disable_frame_delay = on; }
extern "C" void gl_set_viewport_hook(GlViewportHook hook) { g_gl.viewport_hook = hook; }
extern "C" void gl_set_pre_present_hook(GlPrePresentHook hook) { g_gl.pre_present_hook = hook; }
extern "C" void gl_set_hd_frame_hook(HdFrameHook hook) { g_gl.hd_frame_hook = hook; }
extern "C" void gl_set_hd_inputs(LineHistory* history, uint32_t* overlay, uint64_t stride) {
  // Only the pointers are stored, so the history and overlay must stay valid until present has
  // run.
  g_gl.history = history;
  g_gl.overlay = overlay;
  g_gl.overlay_stride = stride;
}
extern "C" bool gl_shader_preset_loaded(void) { return g_gl.preset != nullptr; }

extern "C" bool gl_query_info(const char** renderer, const char** vendor, const char** version,
                              int32_t* swap_interval) {
  *renderer = *vendor = *version = nullptr;
  *swap_interval = 0;
  // The outputs are cleared beforehand, so a caller that ignores false finds null strings.
  // Returned strings belong to GL and must not be freed.
  if (!g_gl.context) return false;
  *renderer = gl_string(GL_RENDERER);
  *vendor = gl_string(GL_VENDOR);
  *version = gl_string(GL_VERSION);
  int interval = 0;
  if (g_swap_ops.get(&interval)) *swap_interval = interval;
  return true;
}

extern "C" bool gl_read_hd_gpu_stats(HdGpuStats* out) {
  return g_gl.hd && snes_hd_read_stats(g_gl.hd, false, out);
}

extern "C" double gl_now_seconds(void) { return g_now(); }

extern "C" void gl_presenter_swap_interval_ops_set(const GlSwapIntervalOps* ops) {
  // A table missing either function is refused whole, so set and get always come from the same
  // source.
  g_swap_ops = ops && ops->set && ops->get ? *ops : kSdlSwap;
}
extern "C" void gl_presenter_clock_set(double (*now)(void)) { g_now = now ? now : performance_seconds; }
extern "C" void gl_presenter_swap_set(void (*swap)(SDL_Window*)) { g_swap = swap ? swap : sdl_swap; }
extern "C" void gl_presenter_preset_ops_set(const GlPresetOps* ops) {
  // history_depth may be missing, since run_preset tests it before the call.
  g_preset_ops = ops && ops->load && ops->run && ops->free ? *ops : kPresetOps;
}
extern "C" void gl_presenter_stats(GlPresenterStats* out) {
  *out = g_gl.stats;
  // The size is read from the frame texture at query time, not kept in the counters.
  out->texture_width = g_gl.frame_texture.width;
  out->texture_height = g_gl.frame_texture.height;
}

void* gl_presenter_alloc(size_t bytes) {
  void* p = malloc(bytes);
  // Only successful allocations count; init sets the counter back to 0.
  if (p) g_gl.stats.allocations++;
  return p;
}

void* gl_presenter_realloc(void* old, size_t bytes) {
  // On failure the old block is still allocated and remains the caller's to free.
  void* p = realloc(old, bytes);
  if (p) g_gl.stats.allocations++;
  return p;
}

// One HD frame: choose the target size, draw into the renderer's own
// target (through a supersampled picture when the history asks for it), and
// the statistics.
#include <cstdio>
#include <cstring>

#include "gpu/presenter/gl_objects.h"
#include "gpu/hd/snes_hd_internal.h"

// Callers unbind the pixel unpack buffer first, since with one bound the null pointer means offset
// 0 into it. The nearest minifying filter is needed as well: GL's default expects mipmaps, and
// with level 0 alone the texture would be incomplete.
void hd_colour_texture(GLuint texture, uint32_t w, uint32_t h) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, (GLsizei)w, (GLsizei)h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Answers from the texture limit in hd without touching GL; w and h are written only on success.
extern "C" bool snes_hd_full_target_size(SnesHdGpu* hd, uint32_t width, uint32_t lines, uint32_t scale,
                                         uint64_t budget, uint32_t* w, uint32_t* h) {
  return hd && w && h && hd_full_target(hd->max_texture, width, lines, scale, budget, w, h);
}

extern "C" bool snes_hd_draw_history(SnesHdGpu* hd, LineHistory* history, uint32_t R, uint32_t w, uint32_t h) {
  return snes_hd_draw(hd, history, R, w, h, nullptr, 0, nullptr, 0);
}

extern "C" bool snes_hd_render(SnesHdGpu* hd, LineHistory* history, int32_t scale, int32_t vw, int32_t vh,
                               bool visible_allowed, uint64_t budget, const uint32_t* native, int32_t native_stride,
                               const uint32_t* overlay, uint64_t overlay_stride, HdOutput* out) {
  LineHistoryView view;
  // Refusals here and in the size choice come before any GL call, so they need no restore.
  if (!hd || !out || !history_describe(history, &view) || scale < 1) return false;
  const uint32_t R = (uint32_t)scale;
  uint32_t w = 0, h = 0;
  // A negative viewport side becomes 0, which refuses the frame only when visible samples are
  // allowed.
  if (!hd_choose_size(hd->max_texture, view.width, view.lines, R, view.scale, visible_allowed,
                      vw > 0 ? (uint32_t)vw : 0, vh > 0 ? (uint32_t)vh : 0, budget, &w, &h))
    return false;

  GlStateSnapshot state;
  // From here on each path must reach gl_state_restore before it returns.
  gl_state_save(&state);
  // The target is specified without data: a bound unpack buffer would be
  // read as its source.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  if (!hd->target_texture) hd->target_texture = gpu_gl_new(GPU_GL_TEXTURE);
  if (!hd->target_framebuffer) hd->target_framebuffer = gpu_gl_new(GPU_GL_FRAMEBUFFER);
  // Storage is specified again only when the size changes or the last attempt at a new size
  // failed. A new scale that ends at the same w x h keeps the texture.
  const bool resized = !hd->have_last || w != hd->last_width || h != hd->last_height;
  if (resized) {
    glActiveTexture(GL_TEXTURE0);
    hd_colour_texture(hd->target_texture, w, h);
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hd->target_framebuffer);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hd->target_texture, 0);
  bool drawn = false;
  // An incomplete framebuffer or a pending GL error skips the draw, and the frame counts as
  // failed.
  if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && glGetError() == GL_NO_ERROR)
    drawn = snes_hd_draw(hd, history, R, w, h, native, native_stride > 0 ? (uint64_t)native_stride : 0, overlay,
                         overlay_stride);
  gl_state_restore(&state);
  if (!drawn) {
    // The texture was re-specified; the next frame's comparison must know.
    if (resized) hd->have_last = false;
    return false;
  }
  // Logged on a change only, not for each frame. With width 256, 224 lines and R = 4 the raster
  // reads 1024x896.
  if (resized || R != hd->last_scale || visible_allowed != hd->last_visible) {
    fprintf(stderr, "[snes-hd] mode=%s requested=%ux raster=%ux%u target=%ux%u bytes=%llu\n",
            visible_allowed ? "visible-samples" : "full-target", R, R * view.width, R * view.lines, w, h,
            (unsigned long long)w * h * 4);
  }
  // Recorded only after a successful draw, so the comparison above is always with a finished
  // frame.
  hd->last_width = w, hd->last_height = h, hd->last_scale = R, hd->last_visible = visible_allowed;
  hd->have_last = true;
  // The name stays the renderer's: the next call draws into the same texture.
  out->texture = hd->target_texture;
  out->width = w;
  out->height = h;
  out->visible_samples = visible_allowed ? 1 : 0;
  return true;
}

extern "C" bool snes_hd_read_stats(SnesHdGpu* hd, bool wait, HdGpuStats* out) {
  if (!hd) return false;
  // pending_slot is the slot number plus one, and 0 means nothing is waiting. Each slot owns three
  // timestamps in a row: a value of 2 is slot 1, queries 3, 4 and 5.
  if (hd->timers && hd->pending_slot) {
    const uint32_t slot = hd->pending_slot - 1;
    GLuint64 available = 0;
    // Asking for the last timestamp is enough, because GL completes queries of one type in order.
    glGetQueryObjectui64v(hd->queries[slot * 3 + 2], GL_QUERY_RESULT_AVAILABLE, &available);
    if (available || wait) {
      GLuint64 t[3] = {};
      // With wait set and the result not ready, this read blocks until the GPU has passed the
      // timestamp.
      for (int i = 0; i < 3; i++) glGetQueryObjectui64v(hd->queries[slot * 3 + i], GL_QUERY_RESULT, &t[i]);
      hd->stats.upload_ns = t[1] - t[0];
      hd->stats.draw_ns = t[2] - t[1];
      hd->stats.gpu_frame = hd->slot_frame[slot];
      // Marks the slot as read, so a later call returns the stored times without querying again.
      hd->pending_slot = 0;
    }
  }
  // A null out still collects the finished timers above, but returns false.
  if (!out) return false;
  *out = hd->stats;
  return true;
}

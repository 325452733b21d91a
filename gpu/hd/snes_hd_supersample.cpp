// Drawing at a target size: straight into the caller's framebuffer, or, for
// a history sampled S times, into an S-times larger picture that the resolve
// program averages down into the caller's framebuffer.
#include "gpu/presenter/gl_objects.h"
#include "gpu/hd/snes_hd_internal.h"

namespace {

bool draw_supersampled(SnesHdGpu* hd, LineHistory* history, uint32_t R, uint32_t S, uint32_t w, uint32_t h,
                       const uint32_t* native, uint64_t native_stride, const uint32_t* overlay,
                       uint64_t overlay_stride) {
  // Dividing the limit instead of multiplying w keeps S * w and S * h from wrapping in the lines
  // below.
  if (w == 0 || h == 0 || (w > h ? w : h) > hd->max_texture / S) return false;
  // The snapshot has a second use: it remembers the caller's framebuffer, which the resolve pass
  // draws into.
  GlStateSnapshot state;
  gl_state_save(&state);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  // The program, texture and framebuffer are made on first use and kept in hd. A program that is
  // still 0 is built again on the next call.
  if (!hd->resolve_program) hd->resolve_program = snes_hd_build_program(snes_hd_resolve_source(), 0);
  if (!hd->resolve_texture) hd->resolve_texture = gpu_gl_new(GPU_GL_TEXTURE);
  if (!hd->resolve_framebuffer) hd->resolve_framebuffer = gpu_gl_new(GPU_GL_FRAMEBUFFER);
  // The larger picture keeps its storage while its size stays the same.
  if (hd->resolve_width != S * w || hd->resolve_height != S * h) {
    glActiveTexture(GL_TEXTURE0);
    hd_colour_texture(hd->resolve_texture, S * w, S * h);
    hd->resolve_width = S * w, hd->resolve_height = S * h;
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, hd->resolve_framebuffer);
  glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hd->resolve_texture, 0);
  bool ok = false;
  // The raster pass runs with the resolve framebuffer bound and everything scaled by S: R = 4, S =
  // 2 and a 512x448 target draw at scale 8 into 1024x896.
  if (hd->resolve_program && glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
      snes_hd_draw_raster(hd, history, R * S, S * w, S * h, native, native_stride, overlay, overlay_stride, S)) {
    // Leaving the resolve framebuffer comes before sampling its texture; reading a texture while
    // drawing into it is undefined in GL.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)state.draw_framebuffer);
    glUseProgram(hd->resolve_program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, hd->resolve_texture);
    glUniform1i(glGetUniformLocation(hd->resolve_program, "plane"), 0);
    glUniform1i(glGetUniformLocation(hd->resolve_program, "samples"), (GLint)S);
    glViewport(0, 0, (GLsizei)w, (GLsizei)h);
    // Scissor, blending, depth, culling or a colour mask could drop or alter averaged pixels, and
    // sRGB conversion would encode them a second time. The restore below brings the caller's
    // settings back.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(hd->vertex_array);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The drawing time includes the resolve.
    if (hd->timers && hd->pending_slot) glQueryCounter(hd->queries[(hd->pending_slot - 1) * 3 + 2], GL_TIMESTAMP);
    // Brings the raster size back to the scale the caller asked for and adds the resolved target
    // to the bytes: 917,504 more for 512x448.
    hd->stats.raster_width /= S, hd->stats.raster_height /= S;
    hd->stats.target_width = w, hd->stats.target_height = h;
    hd->stats.target_bytes += (uint64_t)w * h * 4;
    ok = glGetError() == GL_NO_ERROR;
  }
  // Reached on success and failure alike, so the caller's framebuffer is bound again either way.
  gl_state_restore(&state);
  return ok;
}

}  // namespace

// The limit of 64 applies to R before S multiplies it. A history scale of 0 or 1 draws straight
// into the bound framebuffer, with no snapshot taken here.
extern "C" bool snes_hd_draw(SnesHdGpu* hd, LineHistory* history, uint32_t R, uint32_t w, uint32_t h,
                             const uint32_t* native, uint64_t native_stride, const uint32_t* overlay,
                             uint64_t overlay_stride) {
  LineHistoryView view;
  if (!hd || R < 1 || R > 64 || !history_describe(history, &view)) return false;
  const uint32_t S = view.scale > 1 ? view.scale : 1;
  if (S == 1) return snes_hd_draw_raster(hd, history, R, w, h, native, native_stride, overlay, overlay_stride, 1);
  return draw_supersampled(hd, history, R, S, w, h, native, native_stride, overlay, overlay_stride);
}

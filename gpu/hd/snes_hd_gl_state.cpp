// The GL state an HD draw touches, saved before and restored after it.
#include "gpu/hd/snes_hd_internal.h"

// Walks the texture units to read their bindings, as GL reports these for the active unit alone.
// The caller's active unit is therefore read before the loop and put back after it, so that saving
// leaves the state as it found it.
void gl_state_save(GlStateSnapshot* s) {
  glGetIntegerv(GL_CURRENT_PROGRAM, &s->program);
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s->vertex_array);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &s->active_texture);
  for (int i = 0; i < kHdPlanes; i++) {
    glActiveTexture(GL_TEXTURE0 + i);
    // A unit holds a separate binding for each target, so both the 2D and the array texture are
    // kept.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s->texture_2d[i]);
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &s->texture_array[i]);
  }
  glActiveTexture((GLenum)s->active_texture);
  glGetIntegerv(GL_VIEWPORT, s->viewport);
  glGetIntegerv(GL_SCISSOR_BOX, s->scissor);
  s->blend = glIsEnabled(GL_BLEND);
  s->depth_test = glIsEnabled(GL_DEPTH_TEST);
  s->cull_face = glIsEnabled(GL_CULL_FACE);
  s->scissor_test = glIsEnabled(GL_SCISSOR_TEST);
  s->srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
  glGetBooleanv(GL_COLOR_WRITEMASK, s->colour_mask);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &s->unpack_alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &s->unpack_row_length);
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &s->unpack_buffer);
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s->draw_framebuffer);
}

namespace {
void set_enabled(GLenum cap, GLboolean on) {
  if (on)
    glEnable(cap);
  else
    glDisable(cap);
}
}  // namespace

// Expects a snapshot filled by gl_state_save, and binds by name, so the saved objects must still
// exist. Snapshots nest: draw_supersampled takes its own inside the one of snes_hd_render, and
// each restore returns to its own level.
void gl_state_restore(const GlStateSnapshot* s) {
  glUseProgram((GLuint)s->program);
  glBindVertexArray((GLuint)s->vertex_array);
  for (int i = 0; i < kHdPlanes; i++) {
    glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, (GLuint)s->texture_2d[i]);
    glBindTexture(GL_TEXTURE_2D_ARRAY, (GLuint)s->texture_array[i]);
  }
  // Comes after the loop, which leaves the last plane's unit active.
  glActiveTexture((GLenum)s->active_texture);
  glViewport(s->viewport[0], s->viewport[1], s->viewport[2], s->viewport[3]);
  glScissor(s->scissor[0], s->scissor[1], s->scissor[2], s->scissor[3]);
  set_enabled(GL_BLEND, s->blend);
  set_enabled(GL_DEPTH_TEST, s->depth_test);
  set_enabled(GL_CULL_FACE, s->cull_face);
  set_enabled(GL_SCISSOR_TEST, s->scissor_test);
  set_enabled(GL_FRAMEBUFFER_SRGB, s->srgb);
  glColorMask(s->colour_mask[0], s->colour_mask[1], s->colour_mask[2], s->colour_mask[3]);
  glPixelStorei(GL_UNPACK_ALIGNMENT, s->unpack_alignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, s->unpack_row_length);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, (GLuint)s->unpack_buffer);
  // Only the draw binding is saved and restored; the read framebuffer is left alone.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)s->draw_framebuffer);
}

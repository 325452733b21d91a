// One picture through the chain: each pass renders the previous output into
// its own texture at its own size, the last one into the caller's viewport.
// A run only binds and sets values; every location was looked up at load.
#include <epoxy/gl.h>

#include "gpu/shader/shader_lut.h"
#include "gpu/shader/shader_preset.h"
#include "gpu/presenter/presenter_state.h"
#include "gpu/shader/shader_preset_records.h"

namespace {

// Enough for every attribute location a program can have.
constexpr int kMaxEnabled = 64;

// The bindings made for one draw. A fresh one is zeroed for each pass, so texture units are handed
// out from 0 again and enabled holds just the attributes that pass has to switch off.
struct BindState {
  GLint next_unit;
  intptr_t tex_coord_offset;
  int enabled_count;
  GLint enabled[kMaxEnabled];
  GLint max_units;
};

// Two packed floats per vertex, read from the bound GL_ARRAY_BUFFER at the byte offset. The
// location is noted because every pass shares one vertex array, where a leftover attribute would
// stay enabled for the next program.
void bind_attribute(BindState* s, GLint location, intptr_t offset) {
  if (location < 0 || s->enabled_count >= kMaxEnabled) return;
  glEnableVertexAttribArray((GLuint)location);
  glVertexAttribPointer((GLuint)location, 2, GL_FLOAT, GL_FALSE, 0, (const void*)offset);
  s->enabled[s->enabled_count++] = location;
}

// A unit is used up only when the program has the sampler. Once max_units is reached later
// textures are dropped, so the order of the calls in draw_pass is their priority.
void bind_texture(BindState* s, GLint location, GLuint texture) {
  if (location < 0 || s->next_unit >= s->max_units) return;
  glActiveTexture(GL_TEXTURE0 + (GLenum)s->next_unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  glUniform1i(location, s->next_unit);
  s->next_unit++;
}

void bind_texture_set(BindState* s, const ShaderTextureUniforms& u, const ShaderFrameTexture& t) {
  bind_texture(s, u.texture, t.texture);
  if (u.input_size >= 0) glUniform2f(u.input_size, (float)t.width, (float)t.height);
  if (u.texture_size >= 0) glUniform2f(u.texture_size, (float)t.width, (float)t.height);
  bind_attribute(s, u.tex_coord, s->tex_coord_offset);
}

// Sizes stay within 1 .. min(GL_MAX_TEXTURE_SIZE, 65,535): a zero or
// runaway scale (or a NaN) gives no texture GL would refuse.
uint16_t clamp_size(float v, int32_t max_size) {
  // With a limit of 16384, 20000 gives 16384, 300.7 gives 300 and 0.4 gives 1. The test on the
  // next line is negated so that a NaN, which fails every comparison, also gives 1.
  const int32_t limit = max_size > 0 && max_size < 65535 ? max_size : 65535;
  if (!(v >= 1.0f)) return 1;
  if (v >= (float)limit) return (uint16_t)limit;
  return (uint16_t)(int32_t)v;
}

// An absolute scale is itself the size in pixels. An unset type fills the viewport in the last
// pass, ignoring the scale; elsewhere it acts as a source scale, so 256 at 2.0 gives 512.
float scaled(uint8_t type, float scale, int32_t viewport, uint16_t previous, bool last) {
  switch (type) {
    case SHADER_SCALE_VIEWPORT: return (float)viewport * scale;
    case SHADER_SCALE_ABSOLUTE: return scale;
    case SHADER_SCALE_SOURCE: return (float)previous * scale;
    default: return last ? (float)viewport : (float)previous * scale;
  }
}

GLenum min_filter(GLenum filter, bool mipmap) {
  if (!mipmap) return filter;
  return filter == GL_LINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
}

// Pass i, counted from 1, reads the output of record i - 1, so the passes must run in ascending
// order. Texture unit 0 must be active on entry, as the bare glBindTexture calls work on the
// active unit.
void draw_pass(ShaderPreset* preset, int32_t i, GLint saved_framebuffer, const int32_t vp[4]) {
  ShaderPass* pass = &preset->passes[i];
  const ShaderFrameTexture& previous = preset->passes[i - 1].output;
  const bool last = i == preset->pass_count;
  // The last pass draws into the viewport; its size only reaches OutputSize.
  const uint16_t width = clamp_size(scaled(pass->scale_type_x, pass->scale_x, vp[2], previous.width, last),
                                    preset->max_texture_size);
  const uint16_t height = clamp_size(scaled(pass->scale_type_y, pass->scale_y, vp[3], previous.height, last),
                                     preset->max_texture_size);
  GLenum filter = pass->filter;
  bool srgb = false;
  if (last) {
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)saved_framebuffer);
    glViewport(vp[0], vp[1], vp[2], vp[3]);
    if (!filter) filter = g_gl_settings.linear_filtering ? GL_LINEAR : GL_NEAREST;
  } else {
    // Stored before drawing, since later passes read the size from this record for their own scale
    // and size uniforms.
    pass->output.width = width;
    pass->output.height = height;
    glBindTexture(GL_TEXTURE_2D, pass->output.texture);
    if (pass->srgb_framebuffer) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      srgb = true;
    } else if (pass->float_framebuffer) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    } else {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8, nullptr);
    }
    glViewport(0, 0, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, pass->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pass->output.texture, 0);
    if (!filter) filter = GL_NEAREST;
  }
  // GL encodes to sRGB on writing only while this is enabled; it is switched off after the draw so
  // that other passes are not encoded.
  if (srgb) glEnable(GL_FRAMEBUFFER_SRGB);

  // Filter and wrap belong to the texture object, so each pass sets its own on its input just
  // before sampling. The mipmaps are rebuilt here too, because level 0 has new contents.
  glBindTexture(GL_TEXTURE_2D, previous.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (GLint)filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, (GLint)min_filter(filter, pass->mipmap_input));
  const GLint wrap = (GLint)shader_gl_wrap(pass->wrap_mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (pass->mipmap_input) glGenerateMipmap(GL_TEXTURE_2D);

  glUseProgram(pass->program);
  BindState s = {};
  // The buffer's first 32 bytes are four vertices of two floats. Passes into a texture use them as
  // texture coordinates as well; the last pass takes the set that follows.
  s.tex_coord_offset = last ? 32 : 0;
  s.max_units = preset->max_texture_units;
  bind_texture_set(&s, pass->input, previous);
  if (pass->output_size >= 0) glUniform2f(pass->output_size, (float)width, (float)height);
  if (pass->frame_count >= 0) {
    const uint32_t n = pass->frame_count_mod ? preset->frame_counter % pass->frame_count_mod : preset->frame_counter;
    glUniform1i(pass->frame_count, (GLint)n);
  }
  if (pass->frame_direction >= 0) glUniform1i(pass->frame_direction, 1);
  bind_attribute(&s, pass->lut_tex_coord, s.tex_coord_offset);
  bind_attribute(&s, pass->vertex_coord, 0);
  bind_texture_set(&s, pass->orig, preset->passes[0].output);
  for (int32_t k = 0; k < preset->history_depth; ++k) {
    // At counter 10 the newest earlier picture is in slot 1 and the one before it in slot 0. Slots
    // not yet filled have width 0 and are skipped.
    const ShaderFrameTexture& h = preset->history[(preset->frame_counter - 1u - (uint32_t)k) % SHADER_HISTORY_RING];
    if (h.width) bind_texture_set(&s, pass->prev[k], h);
  }
  int n = 0;
  // Locations are matched to the list by position, so its order must stay as it was when they were
  // looked up.
  for (ShaderLut* lut = preset->luts; lut; lut = lut->next) bind_texture(&s, pass->lut[n++], lut->texture);
  for (int32_t k = 1; k < i; ++k) bind_texture_set(&s, pass->pass[k], preset->passes[k].output);
  // Counts backwards from this pass: in pass 4, entry 1 is the output of pass 3 and entry 3 that
  // of pass 1.
  for (int32_t k = i - 1; k >= 1; --k) bind_texture_set(&s, pass->pass_prev[k], preset->passes[i - k].output);
  for (ShaderParameter* q = preset->parameters; q; q = q->next)
    if (q->location[i - 1] >= 0) glUniform1f(q->location[i - 1], q->value);

  // Leaves unit 0 active for the next pass's texture setup.
  glActiveTexture(GL_TEXTURE0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  for (int e = 0; e < s.enabled_count; ++e) glDisableVertexAttribArray((GLuint)s.enabled[e]);
  if (srgb) glDisable(GL_FRAMEBUFFER_SRGB);
}

}  // namespace

// With history on, the picture's texture stays in the ring and the caller gets another record back
// through the same pointer, so it must not go on using the old one.
extern "C" bool shader_preset_run(ShaderPreset* preset, ShaderFrameTexture* picture, const int32_t viewport[4]) {
  if (!preset || !picture) return false;
  preset->passes[0].output = *picture;
  GLint saved = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &saved);
  glBindVertexArray(preset->vertex_array);
  glBindBuffer(GL_ARRAY_BUFFER, preset->vertex_buffer);
  for (int32_t i = 1; i <= preset->pass_count; ++i) draw_pass(preset, i, saved, viewport);
  glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)saved);
  glUseProgram(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
  if (preset->history_depth > 0) {
    const uint32_t c = preset->frame_counter;
    preset->history[c % SHADER_HISTORY_RING] = *picture;
    // At counter 10 and depth 2 the picture goes into slot 2 and slot 0 leaves, keeping pictures 9
    // and 10 for the next run. Until the ring has filled, the record handed back is an empty one.
    ShaderFrameTexture& leaving = preset->history[(c - (uint32_t)preset->history_depth) % SHADER_HISTORY_RING];
    *picture = leaving;
    leaving = {};
  }
  preset->frame_counter++;
  return true;
}

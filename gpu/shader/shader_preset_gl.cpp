// Loading a preset into GL: programs, framebuffers, look-up textures, the
// locations of every uniform and attribute (once), the history ring and the
// shared vertex buffer; and freeing all of it.
#include <SDL3/SDL.h>
#include <epoxy/gl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gpu/presenter/gl_objects.h"
#include "gpu/shader/shader_lut.h"
#include "gpu/shader/shader_preset.h"
#include "gpu/shader/shader_preset_parse.h"

namespace {

// Grows by one per location query, whether or not the name is found, and is never reset.
uint64_t g_lookups = 0;

// Positions of every pass and texture coordinates of intermediate passes,
// then the vertically flipped coordinates of the last pass.
const float kVertices[16] = {0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0};
// Column-major; maps the unit square onto clip space.
const float kMvp[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};

GLint uniform(GLuint program, const char* name) {
  g_lookups++;
  return glGetUniformLocation(program, name);
}

GLint attribute(GLuint program, const char* name) {
  g_lookups++;
  return glGetAttribLocation(program, name);
}

// The GL log on the line after the message.
void print_with_log(char* log) {
  size_t n = strlen(log);
  while (n > 0 && (log[n - 1] == '\n' || log[n - 1] == '\r')) log[--n] = 0;
  fprintf(stderr, "%s\n", log);
}

// Compiles one stage and attaches it to pass->program, which must already exist. A log that comes
// with a successful compile is still printed, headed "While" instead of "Error", and does not fail
// the load. Log text beyond 255 bytes is cut off.
bool compile_stage(ShaderPass* pass, bool fragment, const ByteBuffer& source) {
  ShaderStageStrings s;
  shader_stage_strings((const char*)source.data, source.size, fragment, &s);
  GLuint shader = gpu_gl_new_shader(fragment ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
  // The lengths are passed explicitly, so the pieces need no NUL of their own. GL copies them,
  // which lets the source buffer be reused for the next pass.
  glShaderSource(shader, 3, s.text, s.length);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  char log[256] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  const char* stage = fragment ? "fragment" : "vertex";
  if (!ok || log[0]) {
    fprintf(stderr, "%s compiling %s shader in file '%s':\n", ok ? "While" : "Error", stage, pass->shader_path);
    print_with_log(log);
  }
  if (ok) glAttachShader(pass->program, shader);
  // The program keeps an attached shader until it is deleted.
  gpu_gl_delete(GPU_GL_SHADER, &shader);
  return ok;
}

bool link_pass(ShaderPass* pass) {
  glLinkProgram(pass->program);
  GLint ok = 0;
  glGetProgramiv(pass->program, GL_LINK_STATUS, &ok);
  char log[256] = {};
  glGetProgramInfoLog(pass->program, sizeof log, nullptr, log);
  if (!ok || log[0]) {
    fprintf(stderr, "%s linking shader in file '%s':\n", ok ? "While" : "Error", pass->shader_path);
    print_with_log(log);
  }
  return ok;
}

// On failure, whatever was made stays recorded in the pass, and shader_preset_load hands the whole
// preset to shader_preset_free. Both stages compile the same source text; the defines from
// shader_stage_strings tell them apart.
bool build_pass(ShaderPreset* preset, int32_t i, ByteBuffer* source) {
  ShaderPass* pass = &preset->passes[i];
  if (!shader_preset_pass_source(preset, i, source)) return false;
  pass->program = gpu_gl_new(GPU_GL_PROGRAM);
  if (!compile_stage(pass, false, *source) || !compile_stage(pass, true, *source) || !link_pass(pass))
    return false;
  pass->framebuffer = gpu_gl_new(GPU_GL_FRAMEBUFFER);
  pass->output.texture = gpu_gl_new(GPU_GL_TEXTURE);
  return true;
}

// prefix + number (when >= 0) + suffix, in the 40-byte buffer of the names
// (the longest prefix, "PassPrev19", leaves room for every suffix).
void texture_uniforms(GLuint program, const char* prefix, int number, ShaderTextureUniforms* out) {
  // For ("Prev", 2) the names are "Prev2Texture", "Prev2InputSize", "Prev2TextureSize" and
  // "Prev2TexCoord"; an empty prefix with -1 gives the bare "Texture" and so on. The first three
  // are uniforms, the last is a vertex attribute. A name the linked program does not use yields
  // -1.
  char base[16];
  if (number >= 0)
    snprintf(base, sizeof base, "%s%d", prefix, number);
  else
    snprintf(base, sizeof base, "%s", prefix);
  char name[40];
  snprintf(name, sizeof name, "%sTexture", base);
  out->texture = uniform(program, name);
  snprintf(name, sizeof name, "%sInputSize", base);
  out->input_size = uniform(program, name);
  snprintf(name, sizeof name, "%sTextureSize", base);
  out->texture_size = uniform(program, name);
  snprintf(name, sizeof name, "%sTexCoord", base);
  out->tex_coord = attribute(program, name);
}

void look_up_locations(ShaderPreset* preset) {
  for (int32_t i = 1; i <= preset->pass_count; ++i) {
    ShaderPass* p = &preset->passes[i];
    glUseProgram(p->program);
    const GLint mvp = uniform(p->program, "MVPMatrix");
    // glUniform calls write to the program in use, hence glUseProgram above. The value stays with
    // the program, so this constant matrix is set once at load.
    if (mvp >= 0) glUniformMatrix4fv(mvp, 1, GL_FALSE, kMvp);
    texture_uniforms(p->program, "", -1, &p->input);
    p->output_size = uniform(p->program, "OutputSize");
    p->frame_count = uniform(p->program, "FrameCount");
    p->frame_direction = uniform(p->program, "FrameDirection");
    p->lut_tex_coord = attribute(p->program, "LUTTexCoord");
    p->vertex_coord = attribute(p->program, "VertexCoord");
    texture_uniforms(p->program, "Orig", -1, &p->orig);
    texture_uniforms(p->program, "Prev", -1, &p->prev[0]);
    for (int k = 1; k < SHADER_MAX_HISTORY; ++k) texture_uniforms(p->program, "Prev", k, &p->prev[k]);
    for (int k = 0; k < SHADER_MAX_PASSES; ++k) {
      // Sets at or past the pass count keep this -1. The zero from the allocation would not do,
      // because 0 is a valid location.
      p->pass[k] = p->pass_prev[k] = {-1, -1, -1, -1};
      if (k >= preset->pass_count) continue;
      texture_uniforms(p->program, "Pass", k, &p->pass[k]);
      texture_uniforms(p->program, "PassPrev", k, &p->pass_prev[k]);
    }
    int n = 0;
    // Slot n belongs to the LUT at position n in the list, so the list order must not change
    // afterwards. add_luts caps the list at SHADER_MAX_LUTS, which keeps n within the array.
    for (ShaderLut* lut = preset->luts; lut; lut = lut->next) p->lut[n++] = uniform(p->program, lut->name);
    for (; n < SHADER_MAX_LUTS; ++n) p->lut[n] = -1;
    // Passes count from 1 but this array from 0, so pass 1 uses location[0].
    for (ShaderParameter* q = preset->parameters; q; q = q->next) q->location[i - 1] = uniform(p->program, q->name);
  }
}

// One more than the highest history set any pass samples.
void make_history(ShaderPreset* preset) {
  // Relies on look_up_locations having filled prev, since zero-filled records would look like
  // valid locations. Gaps count too: a pass that samples only "Prev3Texture" gives k = 3 and so a
  // depth of 4.
  int32_t depth = 0;
  for (int32_t i = 1; i <= preset->pass_count; ++i)
    for (int k = 0; k < SHADER_MAX_HISTORY; ++k)
      if (preset->passes[i].prev[k].texture >= 0 && k + 1 > depth) depth = k + 1;
  preset->history_depth = depth;
  // Slots fill downward from the top index: depth 2 makes entries SHADER_MAX_HISTORY and
  // SHADER_MAX_HISTORY - 1. Size 0 marks a texture that has not held a picture yet.
  for (int32_t j = 0; j < depth; ++j) preset->history[SHADER_MAX_HISTORY - j] = {gpu_gl_new(GPU_GL_TEXTURE), 0, 0};
}

}  // namespace

extern "C" ShaderPreset* shader_preset_load(const char* path) {
  // May be null, which shader_preset_read accepts. SDL owns the string, so it is not freed here.
  const char* base = SDL_GetBasePath();
  ShaderPreset* preset = shader_preset_read(path, base);
  if (!preset) return nullptr;
  // Needed before the LUTs load, because shader_lut_load gives this limit to the image decoder.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &preset->max_texture_size);
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &preset->max_texture_units);
  ByteBuffer source = {};
  bool ok = true;
  for (int32_t i = 1; ok && i <= preset->pass_count; ++i) ok = build_pass(preset, i, &source);
  byte_buffer_free(&source);
  if (!ok) {
    shader_preset_free(preset);
    return nullptr;
  }
  for (ShaderLut* lut = preset->luts; lut; lut = lut->next) shader_lut_load(preset, lut);
  // Pass sources can declare parameters, so the clamp and the location lookup wait until the last
  // pass has been built.
  shader_preset_clamp_parameters(preset);
  look_up_locations(preset);
  make_history(preset);
  preset->vertex_buffer = gpu_gl_new(GPU_GL_BUFFER);
  preset->vertex_array = gpu_gl_new(GPU_GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, preset->vertex_buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof kVertices, kVertices, GL_STATIC_DRAW);
  glUseProgram(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return preset;
}

// Also takes a preset whose load stopped halfway; passes not reached still hold 0 as their object
// names. The GL objects go first, because shader_preset_release_records frees the records that
// hold those names.
extern "C" void shader_preset_free(ShaderPreset* preset) {
  if (!preset) return;
  for (int32_t i = 1; preset->passes && i <= preset->pass_count; ++i) {
    ShaderPass* p = &preset->passes[i];
    gpu_gl_delete(GPU_GL_PROGRAM, &p->program);
    gpu_gl_delete(GPU_GL_FRAMEBUFFER, &p->framebuffer);
    gpu_gl_delete(GPU_GL_TEXTURE, &p->output.texture);
  }
  for (ShaderLut* lut = preset->luts; lut; lut = lut->next) gpu_gl_delete(GPU_GL_TEXTURE, &lut->texture);
  for (ShaderFrameTexture& h : preset->history) gpu_gl_delete(GPU_GL_TEXTURE, &h.texture);
  gpu_gl_delete(GPU_GL_BUFFER, &preset->vertex_buffer);
  gpu_gl_delete(GPU_GL_VERTEX_ARRAY, &preset->vertex_array);
  shader_preset_release_records(preset);
}

extern "C" int32_t shader_preset_history_depth(const ShaderPreset* preset) {
  return preset ? preset->history_depth : 0;
}

extern "C" void shader_preset_stats(ShaderPresetStats* out) {
  out->location_lookups = g_lookups;
  out->allocations = shader_preset_allocations();
}

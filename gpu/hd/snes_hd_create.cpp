// Creating and destroying the HD renderer, and building its programs.
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gpu/presenter/gl_objects.h"
#include "gpu/presenter/gl_program_link.h"
#include "gpu/hd/snes_hd_internal.h"
#include "runtime/text/env_value.h"

namespace {

const char* const kPicture =
#include "snes_hd_picture_glsl.inc"
    ;
const char* const kCoordinates =
#include "snes_hd_coordinates_glsl.inc"
    ;
const char* const kResolve =
#include "snes_hd_resolve_glsl.inc"
    ;

// Indexed by the prelude number. GLSL wants the version line ahead of all other code, so the
// prelude goes in as the first of two source strings and the fragment sources rely on it for their
// version.
const char* const kPreludes[3] = {
    "#version 330 core\n",
    "#version 330 core\n#define HD_AFFINE 1\n",
    "#version 400 core\n#define HD_AFFINE 1\n#define HD_FP64 1\n",
};

// One triangle over the whole viewport, without vertex data.
const char* const kVertex = R"(#version 330 core
void main() {
  ivec2 p = ivec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  gl_Position = vec4(vec2(p) * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A failed query leaves its variable untouched, so each starts at 0; negative values are clamped
// before the cast to unsigned. A limit of 0 then fails the minimum check in snes_hd_create.
HdLimits read_gl_limits() {
  GLint size = 0, layers = 0, units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &layers);
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
  return {(uint32_t)(size > 0 ? size : 0), (uint32_t)(layers > 0 ? layers : 0), (uint32_t)(units > 0 ? units : 0)};
}

HdLimits (*g_limits)() = read_gl_limits;
const char* (*g_source_seam)(int prelude) = nullptr;

// The seam is asked first on each call and may return null for a prelude it does not replace,
// which gives the built-in picture source.
const char* fragment_source(int prelude) {
  const char* s = g_source_seam ? g_source_seam(prelude) : nullptr;
  return s ? s : kPicture;
}

// The seam's prelude 3 stands for the coordinate program.
const char* coordinate_source() {
  const char* s = g_source_seam ? g_source_seam(3) : nullptr;
  return s ? s : kCoordinates;
}

// QUILLON_HD_NO_FP64 is a switch (config.ini's words); another value is
// named and double precision kept.
bool fp64_wanted() {
  bool no_fp64 = false;
  env_switch("snes_hd", "QUILLON_HD_NO_FP64", "off", &no_fp64);
  return !no_fp64;
}

}  // namespace

// Takes effect at the next snes_hd_create; null brings back the reader that asks GL.
void snes_hd_set_limits_reader(HdLimits (*reader)()) { g_limits = reader ? reader : read_gl_limits; }
void snes_hd_set_source_seam(const char* (*source)(int prelude)) { g_source_seam = source; }
const char* snes_hd_picture_source() { return kPicture; }
const char* snes_hd_coordinate_source() { return kCoordinates; }
const char* snes_hd_resolve_source() { return kResolve; }

// Gives 0 for a null source, a refused shader name or a failed compile, after printing the log and
// deleting the shader. Only a fragment shader gets a prelude, and a number outside 0 to 2 means
// prelude 0; a vertex source must carry its own version line, as kVertex does.
extern "C" uint32_t snes_hd_compile_shader(uint32_t stage, const char* source, int prelude) {
  if (!source) return 0;
  GLuint shader = gpu_gl_new_shader(stage);
  if (!shader) return 0;
  const char* parts[2] = {prelude >= 0 && prelude <= 2 ? kPreludes[prelude] : kPreludes[0], source};
  if (stage == GL_FRAGMENT_SHADER)
    glShaderSource(shader, 2, parts, nullptr);
  else
    glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // One byte more than the length given to GL, and zeroed, so the text stays terminated even
    // when GL writes nothing.
    char log[2049] = {};
    glGetShaderInfoLog(shader, 2048, nullptr, log);
    fprintf(stderr, "SNES HD GPU shader: %s\n", log);
    gpu_gl_delete(GPU_GL_SHADER, &shader);
    return 0;
  }
  return shader;
}

extern "C" uint32_t snes_hd_build_program(const char* fragment, int prelude) {
  GLuint vs = snes_hd_compile_shader(GL_VERTEX_SHADER, kVertex, 0);
  if (!vs) return 0;
  GLuint fs = snes_hd_compile_shader(GL_FRAGMENT_SHADER, fragment, prelude);
  if (!fs) {
    // Without a fragment shader the link step is never reached, so the vertex shader has to be
    // deleted here.
    gpu_gl_delete(GPU_GL_SHADER, &vs);
    return 0;
  }
  return gpu_gl_link_program(vs, fs, prelude == 0 ? "SNES HD GPU register program link" : "SNES HD GPU affine program link");
}

// The zeroed struct matters: a GL name, buffer pointer or stamp of 0 means not made or not used
// yet. Limits are checked before any GL object exists, so those early exits only free the struct.
extern "C" SnesHdGpu* snes_hd_create(void) {
  if (epoxy_gl_version() < 33) return nullptr;
  auto* hd = (SnesHdGpu*)calloc(1, sizeof(SnesHdGpu));
  if (!hd) return nullptr;
  const HdLimits limits = g_limits();
  // Nine image units because the picture pass binds each of the nine planes to a unit of its own.
  if (limits.max_texture < 1024 || limits.array_layers < 16 || limits.image_units < 9) {
    free(hd);
    return nullptr;
  }
  hd->max_texture = limits.max_texture;
  // The draw refuses a history with more snapshots than this, since each snapshot takes a layer of
  // its own.
  hd->source_layers = limits.array_layers < kHdSnapshotSlots ? limits.array_layers : kHdSnapshotSlots;

  hd->register_program = snes_hd_build_program(fragment_source(0), 0);
  if (!hd->register_program) {
    free(hd);
    return nullptr;
  }
  // Double precision needs both the picture program and the coordinate program. If the second
  // fails, the first is deleted and fp64 stays false, so the float variant is built below instead.
  if (epoxy_gl_version() >= 40 && fp64_wanted()) {
    hd->affine_program = snes_hd_build_program(fragment_source(2), 2);
    if (hd->affine_program) {
      hd->coordinate_program = snes_hd_build_program(coordinate_source(), 2);
      if (hd->coordinate_program)
        hd->fp64 = true;
      else
        gpu_gl_delete(GPU_GL_PROGRAM, &hd->affine_program);
    }
  }
  // A failure here is not fatal: affine_program stays 0, the renderer still draws histories
  // without affine lines, and the draw refuses the others.
  if (!hd->fp64) hd->affine_program = snes_hd_build_program(fragment_source(1), 1);

  GlStateSnapshot state;
  gl_state_save(&state);
  // With an unpack buffer bound, the null data pointers below would be read as offset 0 into that
  // buffer instead of meaning no data.
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  for (GLuint& plane : hd->plane) plane = gpu_gl_new(GPU_GL_TEXTURE);
  hd->vertex_array = gpu_gl_new(GPU_GL_VERTEX_ARRAY);
  glActiveTexture(GL_TEXTURE0 + HD_PICTURE);
  glBindTexture(GL_TEXTURE_2D_ARRAY, hd->plane[HD_PICTURE]);
  // Integer textures cannot be filtered, and the default minifying filter expects mipmaps; without
  // nearest filtering the texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // One layer holds one VRAM snapshot: 256 x 128 texels of 2 bytes are 65536 bytes. Storage is
  // made once here and the draw only replaces single layers.
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R16UI, 256, 128, (GLsizei)hd->source_layers, 0, GL_RED_INTEGER,
               GL_UNSIGNED_SHORT, nullptr);
  glActiveTexture(GL_TEXTURE0 + HD_TILEMAPS);
  glBindTexture(GL_TEXTURE_2D_ARRAY, hd->plane[HD_TILEMAPS]);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8UI, 1024, 512, (GLsizei)kHdStoreSlots, 0, GL_RED_INTEGER,
               GL_UNSIGNED_BYTE, nullptr);

  if (epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_timer_query")) {
    GLint bits = 0;
    glGetQueryiv(GL_TIMESTAMP, GL_QUERY_COUNTER_BITS, &bits);
    // Zero counter bits mean that the driver has no usable timestamps; the draw then issues no
    // queries.
    if (bits > 0) {
      for (GLuint& q : hd->queries) q = gpu_gl_new(GPU_GL_QUERY);
      hd->timers = true;
    }
  }
  // With 16 source layers this gives (16 + 128) * 65536 = 9437184 bytes.
  hd->stats.source_bytes = ((uint64_t)hd->source_layers + 128) * 65536;
  hd->stats.timers_available = hd->timers ? 1 : 0;
  // Read before the restore so that a failed allocation above is seen; an older error nobody has
  // read yet also makes creation fail.
  const GLenum error = glGetError();
  gl_state_restore(&state);
  if (error != GL_NO_ERROR) {
    snes_hd_destroy(hd);
    return nullptr;
  }
  fprintf(stderr, "SNES HD GPU available: %s, max texture%u, source layers%u, affine %s\n",
          (const char*)glGetString(GL_RENDERER), hd->max_texture, hd->source_layers,
          hd->fp64 ? "double" : (hd->affine_program ? "single + CPU plane" : "off"));
  return hd;
}

// The renderer stays usable: a slot without a copy never matches, so the next draw uploads its
// snapshots and stores again.
extern "C" void snes_hd_free_caches(SnesHdGpu* hd) {
  if (!hd) return;
  for (HdSnapshotSlot& s : hd->snapshots) {
    free(s.copy);
    s = {};
  }
  for (HdStoreSlot& s : hd->stores) {
    free(s.copy);
    s = {};
  }
}

// Also cleans up a partly set up renderer when snes_hd_create fails late. The struct goes last
// because it holds the names and pointers released before it.
extern "C" void snes_hd_destroy(SnesHdGpu* hd) {
  if (!hd) return;
  snes_hd_free_caches(hd);
  for (GLuint& plane : hd->plane) gpu_gl_delete(GPU_GL_TEXTURE, &plane);
  gpu_gl_delete(GPU_GL_VERTEX_ARRAY, &hd->vertex_array);
  gpu_gl_delete(GPU_GL_PROGRAM, &hd->register_program);
  gpu_gl_delete(GPU_GL_PROGRAM, &hd->affine_program);
  gpu_gl_delete(GPU_GL_PROGRAM, &hd->coordinate_program);
  gpu_gl_delete(GPU_GL_FRAMEBUFFER, &hd->coordinate_framebuffer);
  gpu_gl_delete(GPU_GL_PROGRAM, &hd->resolve_program);
  gpu_gl_delete(GPU_GL_FRAMEBUFFER, &hd->resolve_framebuffer);
  gpu_gl_delete(GPU_GL_TEXTURE, &hd->resolve_texture);
  gpu_gl_delete(GPU_GL_FRAMEBUFFER, &hd->target_framebuffer);
  gpu_gl_delete(GPU_GL_TEXTURE, &hd->target_texture);
  if (hd->timers)
    for (GLuint& q : hd->queries) gpu_gl_delete(GPU_GL_QUERY, &q);
  free(hd->native_rows);
  free(hd->overlay_rows);
  free(hd->object_rows);
  free(hd->palette_rows);
  free(hd->metadata_rows);
  free(hd->affine_rows);
  free(hd->affine_float_rows);
  free(hd->cpu_coordinates);
  free(hd);
}

extern "C" bool snes_hd_has_affine(const SnesHdGpu* hd) { return hd && hd->affine_program; }
extern "C" bool snes_hd_uses_fp64(const SnesHdGpu* hd) { return hd && hd->affine_program && hd->fp64; }

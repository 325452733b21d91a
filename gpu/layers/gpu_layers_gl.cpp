// The layer compositor's GL objects: its programs, the two framebuffers
// around one depth renderbuffer, the per-slot layer textures, the draw of
// one layer and the softening pass.
#include <stdio.h>

#include <algorithm>

#include "gpu/presenter/gl_objects.h"
#include "gpu/presenter/gl_program_link.h"
#include "gpu/layers/gpu_layers_state.h"

// The member defaults mean "nothing made yet"; gpu_layers_destroy returns to them by assigning a
// fresh state.
GpuLayersState g_layers;

namespace {

// Stays in force until the setter clears it. It has no effect while the requested size equals the
// one already built, since the storage is then not specified again.
bool g_break_framebuffer = false;

// A quad without vertex data: bit 0 of the vertex id picks x, bit 1 y.
const char* const kVertexSource = R"(#version 330 core
uniform vec2 target;
uniform vec4 rect;
void main() {
  vec2 p = vec2((gl_VertexID & 1) != 0 ? rect.z : rect.x, (gl_VertexID & 2) != 0 ? rect.w : rect.y);
  gl_Position = vec4(p / target * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shared by the layer programs: the layer's texel under this pixel, or a
// discard outside the layer.
#define LAYER_TEXEL                                       \
  "uniform ivec2 origin;\n"                               \
  "uniform ivec2 size;\n"                                 \
  "uniform int scale;\n"                                  \
  "ivec2 layer_texel() {\n"                               \
  "  ivec2 d = ivec2(gl_FragCoord.xy) - origin;\n"        \
  "  if (d.x < 0 || d.y < 0) discard;\n"                  \
  "  ivec2 t = d / scale;\n"                              \
  "  if (t.x >= size.x || t.y >= size.y) discard;\n"      \
  "  return t;\n"                                         \
  "}\n"

// Depth (z' + 1) / 65537 stays below the direct colour's 1.0 in 24 bits;
// composite turns a resolved index into its class with the order 0xFFE.
const char* const kPaletteSource = "#version 330 core\n" LAYER_TEXEL R"(
uniform usampler2D tex;
uniform sampler2D lut;
uniform int composite;
out vec4 FragColor;
void main() {
  uvec2 cz = texelFetch(tex, layer_texel(), 0).rg;
  if ((cz.x & 0x8000u) == 0u) discard;
  uint i = cz.x & 0x7FFFu;
  FragColor = vec4(texelFetch(lut, ivec2(int(i & 255u), int(i >> 8u)), 0).rgb, 1.0);
  uint z = composite != 0 ? ((cz.y & 0xF000u) | 0xFFEu) : cz.y;
  gl_FragDepth = (float(z) + 1.0) / 65537.0;
}
)";

// Copies c and z unchanged into the integer target, so the later composite draw can still read the
// class. Depth comes from the low twelve bits alone, so the class plays no part in this contest.
// The added 0.5 keeps even order 0xFFF, at 4095.5/4096, below the cleared depth of 1 and so able
// to pass GL_LESS.
const char* const kResolveSource = "#version 330 core\n" LAYER_TEXEL R"(
uniform usampler2D tex;
out uvec2 Index;
void main() {
  uvec2 cz = texelFetch(tex, layer_texel(), 0).rg;
  if ((cz.x & 0x8000u) == 0u) discard;
  Index = cz;
  gl_FragDepth = (float(cz.y & 0xFFFu) + 0.5) / 4096.0;
}
)";

// The 0.5 threshold splits 8-bit alpha between 127 (0.498, discarded) and 128 (0.502, kept). Kept
// pixels are written fully opaque.
const char* const kDirectSource = "#version 330 core\n" LAYER_TEXEL R"(
uniform sampler2D tex;
out vec4 FragColor;
void main() {
  vec4 c = texelFetch(tex, layer_texel(), 0);
  if (c.a < 0.5) discard;
  FragColor = vec4(c.rgb, 1.0);
  gl_FragDepth = 1.0;
}
)";

// Nine samples, spaced radius pixels apart, are weighted 4 in the centre, 2 at the sides and 1 at
// the corners, 16 in total. Sample positions are clamped to the picture because texelFetch outside
// a texture is undefined. The amount then blends from the original pixel (0) to the blurred one
// (1).
const char* const kSoftenSource = R"(#version 330 core
uniform sampler2D tex;
uniform float amount;
uniform int radius;
uniform ivec2 tsize;
out vec4 FragColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec3 s = vec3(0.0);
  for (int dy = -1; dy <= 1; dy++)
    for (int dx = -1; dx <= 1; dx++)
      s += float((2 - abs(dx)) * (2 - abs(dy))) *
           texelFetch(tex, clamp(p + ivec2(dx, dy) * radius, ivec2(0), tsize - 1), 0).rgb;
  FragColor = vec4(mix(texelFetch(tex, p, 0).rgb, s / 16.0, amount), 1.0);
}
)";

// A failed compile is logged and the shader is still returned, so the build goes on to the link,
// whose result the callers test. With check false the status is not queried.
GLuint compile(GLenum type, const char* source, bool check) {
  GLuint s = gpu_gl_new_shader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 1;
  if (check) glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    fprintf(stderr, "[gpu-layers] shader: %s\n", log);
  }
  return s;
}

// Acts on the texture currently bound, so bind first. Nearest filtering is required: these
// textures have no mipmaps, which the default minifying filter expects, and integer textures
// cannot be filtered linearly.
void texture_filters() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Rounds up to a multiple of 64: 64 stays 64 and 65 becomes 128.
int32_t round64(int32_t n) { return (n + 63) / 64 * 64; }

// Runs on a program's first draw. A uniform the program lacks gets location -1, which
// gpu_layer_draw tests for composite and lut.
void look_up(GpuLayerProgram* p) {
  if (p->looked_up) return;
  p->looked_up = true;
  p->tex = glGetUniformLocation(p->program, "tex");
  p->origin = glGetUniformLocation(p->program, "origin");
  p->size = glGetUniformLocation(p->program, "size");
  p->scale = glGetUniformLocation(p->program, "scale");
  p->composite = glGetUniformLocation(p->program, "composite");
  p->lut = glGetUniformLocation(p->program, "lut");
  p->target = glGetUniformLocation(p->program, "target");
  p->rect = glGetUniformLocation(p->program, "rect");
}

// Leaves the framebuffer bound; the caller unbinds it. Both framebuffers attach the same depth
// renderbuffer, so each pass has to clear depth for itself.
bool framebuffer_complete(GLuint fb, GLuint colour) {
  glBindFramebuffer(GL_FRAMEBUFFER, fb);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g_layers.depth_rb);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

extern "C" void gpu_layers_break_framebuffer_set(bool broken) { g_break_framebuffer = broken; }

// Each program, softening included, gets the same quad vertex shader, so its caller must set
// target and rect.
GLuint gpu_layers_build_program(const char* fragment_source) {
  GLuint vs = compile(GL_VERTEX_SHADER, kVertexSource, false);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, true);
  return gpu_gl_link_program(vs, fs, "[gpu-layers] link");
}

bool gpu_layers_init_programs(void) {
  if (g_layers.attempted) return g_layers.ready;
  // Set before the builds so that a failure is remembered and not retried on each call. Later
  // calls return ready, which an incomplete framebuffer can also turn false.
  g_layers.attempted = true;
  g_layers.palette.program = gpu_layers_build_program(kPaletteSource);
  g_layers.resolve.program = gpu_layers_build_program(kResolveSource);
  g_layers.direct.program = gpu_layers_build_program(kDirectSource);
  if (!g_layers.palette.program || !g_layers.resolve.program || !g_layers.direct.program) return false;
  g_layers.vao = gpu_gl_new(GPU_GL_VERTEX_ARRAY);
  g_layers.palette_texture = gpu_gl_new(GPU_GL_TEXTURE);
  glBindTexture(GL_TEXTURE_2D, g_layers.palette_texture);
  texture_filters();
  // Reserves storage without contents; compose fills it. The 256 x 128 entries cover the 15-bit
  // index, low byte as column and the rest as row: index 0x1234 is read at column 52, row 18.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GPU_LAYER_PALETTE_WIDTH, GPU_LAYER_PALETTE_HEIGHT, 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  g_layers.ready = true;
  fprintf(stderr, "[gpu-layers] ready\n");
  return true;
}

// Does nothing when the size is unchanged, so it can be called for each frame. Sizes must be
// positive: 0 x 0 would match the initial state and return true with no framebuffer made.
bool gpu_layers_ensure_framebuffer(int32_t w, int32_t h) {
  if (w == g_layers.fb_width && h == g_layers.fb_height) return true;
  // The names are created once; a new size respecifies the storage behind them.
  if (!g_layers.colour_fb) {
    g_layers.colour_fb = gpu_gl_new(GPU_GL_FRAMEBUFFER);
    g_layers.index_fb = gpu_gl_new(GPU_GL_FRAMEBUFFER);
    g_layers.colour_tex = gpu_gl_new(GPU_GL_TEXTURE);
    g_layers.index_tex = gpu_gl_new(GPU_GL_TEXTURE);
    g_layers.depth_rb = gpu_gl_new(GPU_GL_RENDERBUFFER);
  }
  // The seam's broken colour texture has no image: an incomplete attachment.
  const int32_t cw = g_break_framebuffer ? 0 : w, ch = g_break_framebuffer ? 0 : h;
  glBindTexture(GL_TEXTURE_2D, g_layers.colour_tex);
  texture_filters();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, cw, ch, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, g_layers.index_tex);
  texture_filters();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RG16UI, w, h, 0, GL_RG_INTEGER, GL_UNSIGNED_SHORT, nullptr);
  glBindRenderbuffer(GL_RENDERBUFFER, g_layers.depth_rb);
  // 24 bits leave about 256 depth steps between neighbouring z values in the palette pass, so
  // different z values cannot collapse into a tie.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool ok = framebuffer_complete(g_layers.colour_fb, g_layers.colour_tex) &&
                  framebuffer_complete(g_layers.index_fb, g_layers.index_tex);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    fprintf(stderr, "[gpu-layers] framebuffer %dx%d incomplete; layers off\n", w, h);
    // With attempted still set, clearing ready makes gpu_layers_init_programs return false from
    // now on, which stops both the scale offer and the compose.
    g_layers.ready = false;
    return false;
  }
  // Recorded after the check has passed, so a failed size is not mistaken for a usable one.
  g_layers.fb_width = w;
  g_layers.fb_height = h;
  return true;
}

bool gpu_layer_upload(const GpuLayer* l) {
  // The slot is checked before it indexes the array. A refused layer changes neither the slot nor
  // the texture binding.
  if (l->slot >= GPU_LAYER_SLOTS || l->width <= 0 || l->height <= 0 || !l->pixels || l->kind > GPU_LAYER_DIRECT)
    return false;
  GpuLayerSlot& s = g_layers.slots[l->slot];
  if (!s.created) {
    s = GpuLayerSlot{};
    s.texture = gpu_gl_new(GPU_GL_TEXTURE);
    s.created = true;
  }
  // Bound before the early return below, because the caller draws from this binding even when no
  // upload is needed.
  glBindTexture(GL_TEXTURE_2D, s.texture);
  const int32_t kind = (int32_t)l->kind;
  // A new slot has kind -1, so its first layer uploads whatever its version. The pixel pointer and
  // row length are not compared: changed pixels need a new content_version to be seen.
  if (s.version == l->content_version && s.width == l->width && s.height == l->height && kind == s.kind)
    return true;
  const bool direct = kind == GPU_LAYER_DIRECT;
  // Indexed and resolved layers share the RG16UI format, so a slot can move between those two
  // without new storage; moving to or from direct colour needs another format.
  const bool same_storage = s.alloc_kind >= 0 && (s.alloc_kind == GPU_LAYER_DIRECT) == direct;
  // Storage of one format grows and does not shrink, which spares allocations when sizes vary. A
  // 100 x 50 layer allocates 128 x 64; 120 x 60 then fits; 130 x 40 takes the larger of each side,
  // 130 and 64, and allocates 192 x 64.
  if (!same_storage || l->width > s.alloc_width || l->height > s.alloc_height) {
    const int32_t w = same_storage ? std::max(l->width, s.alloc_width) : l->width;
    const int32_t h = same_storage ? std::max(l->height, s.alloc_height) : l->height;
    s.alloc_width = round64(w);
    s.alloc_height = round64(h);
    s.alloc_kind = kind;
    texture_filters();
    // The packed BGRA type reads each 32-bit word as 0xAARRGGBB on either byte order; the integer
    // format takes two u16 in memory order, c first.
    if (direct)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.alloc_width, s.alloc_height, 0, GL_BGRA,
                   GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RG16UI, s.alloc_width, s.alloc_height, 0, GL_RG_INTEGER,
                   GL_UNSIGNED_SHORT, nullptr);
    g_layers.allocations++;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // GL also takes a row length of 0 as the upload width, so the field passes straight through.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)l->row_length);
  if (direct)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, l->width, l->height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, l->pixels);
  else
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, l->width, l->height, GL_RG_INTEGER, GL_UNSIGNED_SHORT, l->pixels);
  // Back to the default, which the palette upload in compose relies on: a leftover row length
  // would skew its rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  s.width = l->width;
  s.height = l->height;
  s.kind = kind;
  s.version = l->content_version;
  g_layers.uploads++;
  // Both formats take 4 bytes per pixel; padding between source rows is not counted.
  g_layers.bytes += (uint64_t)l->width * (uint64_t)l->height * 4;
  return true;
}

// Expects the caller to have bound the framebuffer, the vertex array, the layer's texture on unit
// 0 and the palette on unit 1, and to have set the viewport and depth test.
void gpu_layer_draw(GpuLayerProgram* p, const GpuLayer* l, int32_t scale, int32_t tw, int32_t th,
                    int32_t composite) {
  glUseProgram(p->program);
  look_up(p);
  glUniform1i(p->tex, 0);
  glUniform2i(p->origin, l->origin_x, l->origin_y);
  glUniform2i(p->size, l->width, l->height);
  glUniform1i(p->scale, scale);
  if (p->composite >= 0) glUniform1i(p->composite, composite);
  if (p->lut >= 0) glUniform1i(p->lut, 1);
  glUniform2f(p->target, (float)tw, (float)th);
  // The rectangle is in output pixels and just the size is scaled: origin (10, 20) with 64 x 32 at
  // scale 4 covers (10, 20) to (266, 148).
  glUniform4f(p->rect, (float)l->origin_x, (float)l->origin_y, (float)l->origin_x + (float)l->width * scale,
              (float)l->origin_y + (float)l->height * scale);
  // The clip is already in output pixels, so it is not multiplied by scale. An empty or inverted
  // clip means the layer is not clipped, and the test must then be turned off, or the previous
  // layer's clip would still apply.
  if (l->clip_x0 < l->clip_x1 && l->clip_y0 < l->clip_y1) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(l->clip_x0, l->clip_y0, l->clip_x1 - l->clip_x0, l->clip_y1 - l->clip_y0);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Reads colour_tex and writes a texture of its own, since sampling the texture being rendered to
// is undefined. It draws with the vertex array compose has bound, and on success leaves its
// framebuffer bound for compose to unbind.
bool gpu_layers_soften(int32_t w, int32_t h, float amount, int32_t radius) {
  GpuLayerProgram& p = g_layers.soften;
  // A program of 0 means not built or failed to build; either way this call tries to build it.
  if (!p.program) {
    p = GpuLayerProgram{};
    p.program = gpu_layers_build_program(kSoftenSource);
    if (!p.program) return false;
  }
  if (w != g_layers.soften_width || h != g_layers.soften_height) {
    if (!g_layers.soften_fb) {
      g_layers.soften_fb = gpu_gl_new(GPU_GL_FRAMEBUFFER);
      g_layers.soften_tex = gpu_gl_new(GPU_GL_TEXTURE);
    }
    glBindTexture(GL_TEXTURE_2D, g_layers.soften_tex);
    texture_filters();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, g_layers.soften_fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g_layers.soften_tex, 0);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      // A zero size makes the next call specify the texture and check the framebuffer again.
      g_layers.soften_width = g_layers.soften_height = 0;
      return false;
    }
    g_layers.soften_width = w;
    g_layers.soften_height = h;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, g_layers.soften_fb);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glViewport(0, 0, w, h);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g_layers.colour_tex);
  glUseProgram(p.program);
  glUniform1i(glGetUniformLocation(p.program, "tex"), 0);
  glUniform1f(glGetUniformLocation(p.program, "amount"), std::min(amount, 1.0f));
  // The radius is forced into range here, so 0 acts as 1 and 9 as 4.
  glUniform1i(glGetUniformLocation(p.program, "radius"), std::clamp(radius, 1, 4));
  glUniform2i(glGetUniformLocation(p.program, "tsize"), w, h);
  glUniform2f(glGetUniformLocation(p.program, "target"), (float)w, (float)h);
  glUniform4f(glGetUniformLocation(p.program, "rect"), 0.0f, 0.0f, (float)w, (float)h);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  return true;
}

// Deals with the objects alone and leaves sizes, versions and flags as they are, so the state must
// be reset afterwards, as gpu_layers_destroy does; otherwise the size checks would still report
// the framebuffers as present.
void gpu_layers_delete_objects(void) {
  for (GpuLayerProgram* p : {&g_layers.palette, &g_layers.resolve, &g_layers.direct, &g_layers.soften})
    gpu_gl_delete(GPU_GL_PROGRAM, &p->program);
  gpu_gl_delete(GPU_GL_VERTEX_ARRAY, &g_layers.vao);
  for (GLuint* t : {&g_layers.palette_texture, &g_layers.colour_tex, &g_layers.index_tex, &g_layers.soften_tex})
    gpu_gl_delete(GPU_GL_TEXTURE, t);
  for (GLuint* f : {&g_layers.colour_fb, &g_layers.index_fb, &g_layers.soften_fb}) gpu_gl_delete(GPU_GL_FRAMEBUFFER, f);
  gpu_gl_delete(GPU_GL_RENDERBUFFER, &g_layers.depth_rb);
  for (GpuLayerSlot& s : g_layers.slots) gpu_gl_delete(GPU_GL_TEXTURE, &s.texture);
}

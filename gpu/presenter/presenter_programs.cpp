// The presenter's quad geometry and its two programs.
#include <stdio.h>

#include "gpu/presenter/gl_objects.h"
#include "gpu/presenter/presenter_state.h"

namespace {

// Builds the GL objects that put a picture or a flat colour on the window: one four-vertex quad
// and two programs that share a vertex shader. gl_presenter_create_objects fills the handles in
// g_gl and must run, with a context current, before either draw function. The quad's corners are
// already in clip space, so it covers whatever glViewport has set. A shader that fails to compile
// or link is only logged, and setup carries on.
const char* const kVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aTexCoord;
out vec2 TexCoord;
void main() {
  gl_Position = vec4(aPos, 1.0);
  TexCoord = aTexCoord;
}
)";

// exactNearest picks one texel per window pixel by integer arithmetic, so a
// large GPU picture shrinks without the rounding of filtered sampling.
const char* const kQuadSource = R"(#version 330 core
in vec2 TexCoord;
out vec4 FragColor;
uniform sampler2D texture1;
uniform bool exactNearest;
uniform ivec4 nearestViewport;
void main() {
  if (exactNearest) {
    ivec2 size = textureSize(texture1, 0);
    ivec2 p = ivec2(gl_FragCoord.xy) - nearestViewport.xy;
    p.y = nearestViewport.w - 1 - p.y;
    ivec2 t = ((2 * p + 1) * size) / (2 * nearestViewport.zw);
    t = clamp(t, ivec2(0), size - 1);
    FragColor = texelFetch(texture1, t, 0);
  } else {
    FragColor = texture(texture1, TexCoord);
  }
}
)";

const char* const kSolidSource = R"(#version 330 core
out vec4 FragColor;
uniform vec4 color;
void main() { FragColor = color; }
)";

// x, y, z, u, v: texture row 0 at the top of the window.
const float kQuad[20] = {-1, 1, 0, 0, 0, -1, -1, 0, 0, 1, 1, 1, 0, 1, 0, 1, -1, 0, 1, 1};

void print_log(const char* what, const char* log) { printf("%s: %s\n", what, log); }

// Returns the shader even when compilation fails, so the caller deletes it either way. The log is
// cut to 511 characters.
GLuint compile(GLenum type, const char* source, const char* what) {
  GLuint s = gpu_gl_new_shader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    print_log(what, log);
  }
  return s;
}

GLuint link(GLuint vs, GLuint fs, const char* what) {
  GLuint p = gpu_gl_new(GPU_GL_PROGRAM);
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    print_log(what, log);
  }
  // Once detached, the shaders can be freed by the caller's deletes while the program lives on; vs
  // is still needed for the second link.
  glDetachShader(p, vs);
  glDetachShader(p, fs);
  return p;
}

}  // namespace

namespace {
const char* g_quad_source = kQuadSource;
}

// Keeps the pointer, not a copy: the text must stay valid until gl_presenter_create_objects has
// read it.
extern "C" void gl_presenter_quad_source_set(const char* source) { g_quad_source = source ? source : kQuadSource; }

void gl_presenter_create_objects(void) {
  g_gl.frame_texture = {gpu_gl_new(GPU_GL_TEXTURE), 0, 0};
  g_gl.quad_vao = gpu_gl_new(GPU_GL_VERTEX_ARRAY);
  g_gl.quad_vbo = gpu_gl_new(GPU_GL_BUFFER);
  // The vertex array is bound first because it records the attribute setup below, including the
  // buffer each attribute reads.
  glBindVertexArray(g_gl.quad_vao);
  glBindBuffer(GL_ARRAY_BUFFER, g_gl.quad_vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), (void*)0);
  glEnableVertexAttribArray(0);
  // A vertex is five floats, 20 bytes: position at byte 0, texture coordinates at byte 12.
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), (void*)(3 * sizeof(float)));
  glEnableVertexAttribArray(1);

  GLuint vs = compile(GL_VERTEX_SHADER, kVertexSource, "presenter vertex shader");
  GLuint quad = compile(GL_FRAGMENT_SHADER, g_quad_source,
                        "presenter quad shader");
  GLuint solid = compile(GL_FRAGMENT_SHADER, kSolidSource, "presenter solid shader");
  g_gl.quad_program = link(vs, quad, "presenter quad program");
  g_gl.solid_program = link(vs, solid, "presenter solid program");
  gpu_gl_delete(GPU_GL_SHADER, &vs);
  gpu_gl_delete(GPU_GL_SHADER, &quad);
  gpu_gl_delete(GPU_GL_SHADER, &solid);
  // glUniform1i writes to the program in use, so this must come first. The sampler then reads
  // texture unit 0.
  glUseProgram(g_gl.quad_program);
  glUniform1i(glGetUniformLocation(g_gl.quad_program, "texture1"), 0);
}

void gl_presenter_delete_objects(void) {
  // A program still in use would only be marked for deletion, so it is released first.
  glUseProgram(0);
  glBindVertexArray(0);
  gpu_gl_delete(GPU_GL_PROGRAM, &g_gl.quad_program);
  gpu_gl_delete(GPU_GL_PROGRAM, &g_gl.solid_program);
  gpu_gl_delete(GPU_GL_BUFFER, &g_gl.quad_vbo);
  gpu_gl_delete(GPU_GL_VERTEX_ARRAY, &g_gl.quad_vao);
}

// Draws with whichever program is current; the caller selects it and sets its uniforms beforehand.
void gl_presenter_draw_quad(void) {
  glBindVertexArray(g_gl.quad_vao);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Alpha shows only if the caller has enabled blending, as the flash step does. Leaves the solid
// program current.
void gl_presenter_draw_solid(float r, float g, float b, float a) {
  glUseProgram(g_gl.solid_program);
  glUniform4f(glGetUniformLocation(g_gl.solid_program, "color"), r, g, b, a);
  gl_presenter_draw_quad();
}

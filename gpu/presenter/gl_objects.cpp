/*
 * Creates and deletes GL objects by kind and keeps books on them: a live count and a set of live
 * names per kind, and one total of stray deletes. Both creation paths register through made, and
 * deletion takes the name out again. The books are unlocked globals and GL needs a current
 * context, so calls belong on the context's thread.
 */
#include "gpu/presenter/gl_objects.h"

#include <unordered_set>

namespace {
int64_t g_live[GPU_GL_KIND_COUNT];
// The live names of each kind: a name deleted twice is caught while it has
// not been handed out again.
std::unordered_set<GLuint> g_names[GPU_GL_KIND_COUNT];
int64_t g_stray = 0;

void made(enum GpuGlKind kind, GLuint name) {
  // GL answers 0 when creation fails; that is not counted.
  if (!name) return;
  g_live[kind]++;
  g_names[kind].insert(name);
}
}

extern "C" GLuint gpu_gl_new(enum GpuGlKind kind) {
  GLuint name = 0;
  switch (kind) {
    case GPU_GL_TEXTURE: glGenTextures(1, &name); break;
    case GPU_GL_BUFFER: glGenBuffers(1, &name); break;
    case GPU_GL_VERTEX_ARRAY: glGenVertexArrays(1, &name); break;
    case GPU_GL_FRAMEBUFFER: glGenFramebuffers(1, &name); break;
    case GPU_GL_RENDERBUFFER: glGenRenderbuffers(1, &name); break;
    case GPU_GL_PROGRAM: name = glCreateProgram(); break;
    case GPU_GL_QUERY: glGenQueries(1, &name); break;
    // A shader cannot be made without its stage, so this answers 0 and leaves the books alone.
    case GPU_GL_SHADER:
    case GPU_GL_KIND_COUNT: return 0;
  }
  made(kind, name);
  return name;
}

extern "C" GLuint gpu_gl_new_shader(GLenum type) {
  const GLuint name = glCreateShader(type);
  made(GPU_GL_SHADER, name);
  return name;
}

extern "C" void gpu_gl_delete(enum GpuGlKind kind, GLuint* name) {
  if (!name || !*name || kind >= GPU_GL_KIND_COUNT) return;
  // Each kind has its own set because GL may give a texture and a buffer the same number.
  if (g_names[kind].erase(*name) == 0) g_stray++;
  switch (kind) {
    case GPU_GL_TEXTURE: glDeleteTextures(1, name); break;
    case GPU_GL_BUFFER: glDeleteBuffers(1, name); break;
    case GPU_GL_VERTEX_ARRAY: glDeleteVertexArrays(1, name); break;
    case GPU_GL_FRAMEBUFFER: glDeleteFramebuffers(1, name); break;
    case GPU_GL_RENDERBUFFER: glDeleteRenderbuffers(1, name); break;
    case GPU_GL_SHADER: glDeleteShader(*name); break;
    case GPU_GL_PROGRAM: glDeleteProgram(*name); break;
    case GPU_GL_QUERY: glDeleteQueries(1, name); break;
    case GPU_GL_KIND_COUNT: return;
  }
  g_live[kind]--;
  *name = 0;
}

extern "C" int64_t gpu_gl_live(enum GpuGlKind kind) {
  if (kind < GPU_GL_KIND_COUNT) return g_live[kind];
  int64_t sum = 0;
  for (int64_t n : g_live) sum += n;
  return sum;
}

extern "C" int64_t gpu_gl_stray_deletes(void) { return g_stray; }

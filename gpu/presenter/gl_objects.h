/* The GPU module creates and deletes its GL objects through these wrappers,
 * which keep a live count per kind: a test can see that destroy leaves no
 * object behind. Deleting name 0 does nothing; the name is zeroed. */
#ifndef QUILLON_GPU_GL_OBJECTS_H
#define QUILLON_GPU_GL_OBJECTS_H

#include <epoxy/gl.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum GpuGlKind {
  GPU_GL_TEXTURE,
  GPU_GL_BUFFER,
  GPU_GL_VERTEX_ARRAY,
  GPU_GL_FRAMEBUFFER,
  GPU_GL_RENDERBUFFER,
  GPU_GL_SHADER,
  GPU_GL_PROGRAM,
  GPU_GL_QUERY,
  GPU_GL_KIND_COUNT
};

GLuint gpu_gl_new(enum GpuGlKind kind);
/* Shaders need their stage. */
GLuint gpu_gl_new_shader(GLenum type);
void gpu_gl_delete(enum GpuGlKind kind, GLuint* name);

/* Objects created and not yet deleted, of one kind or (GPU_GL_KIND_COUNT)
 * of all. */
int64_t gpu_gl_live(enum GpuGlKind kind);

/* Deletes of a name that was not live (deleted twice, or never made here),
 * since the start. */
int64_t gpu_gl_stray_deletes(void);

#ifdef __cplusplus
}
#endif

#endif

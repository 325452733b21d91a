/*
 * Joins two compiled shaders into a program and reports a failed link.
 */
#include "gpu/presenter/gl_program_link.h"

#include <cstdio>

#include "gpu/presenter/gl_objects.h"

GLuint gpu_gl_link_program(GLuint vertex_shader, GLuint fragment_shader, const char* what) {
  GLuint program = gpu_gl_new(GPU_GL_PROGRAM);
  glAttachShader(program, vertex_shader);
  glAttachShader(program, fragment_shader);
  glLinkProgram(program);
  // GL keeps an attached shader until its program goes, so deleting it before the status is read
  // does no harm.
  gpu_gl_delete(GPU_GL_SHADER, &vertex_shader);
  gpu_gl_delete(GPU_GL_SHADER, &fragment_shader);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2049] = {};
    glGetProgramInfoLog(program, 2048, nullptr, log);
    std::fprintf(stderr, "%s: %s\n", what, log);
    // This zeroes program, which makes the return value 0.
    gpu_gl_delete(GPU_GL_PROGRAM, &program);
  }
  return program;
}

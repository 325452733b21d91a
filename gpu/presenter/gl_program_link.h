/* Links a vertex and a fragment shader into a program through the counted
 * wrappers (gl_objects.h), the shaders deleted either way. A failed link
 * prints "<what>: <the driver's log>" on stderr and answers 0. */
#ifndef QUILLON_GPU_GL_PROGRAM_LINK_H
#define QUILLON_GPU_GL_PROGRAM_LINK_H

#include <epoxy/gl.h>

GLuint gpu_gl_link_program(GLuint vertex_shader, GLuint fragment_shader, const char* what);

#endif

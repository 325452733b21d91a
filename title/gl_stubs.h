/* The presenter's scaling switches the title sets at start-up. The title's
 * own tests link these stand-ins, which only keep the last value; the
 * program links the OpenGL presenter's (gpu/presenter.h). */
#ifndef QUILLON_TITLE_GL_STUBS_H
#define QUILLON_TITLE_GL_STUBS_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

void gl_set_whole_pixel_scaling(bool on);
void gl_set_tv_fill(bool on);

/* The last values set (stub only). */
extern bool g_gl_stub_whole_pixels;
extern bool g_gl_stub_tv_fill;

#ifdef __cplusplus
}
#endif

#endif

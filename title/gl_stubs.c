#include "title/gl_stubs.h"

bool g_gl_stub_whole_pixels = false;
bool g_gl_stub_tv_fill = false;

/* Weak: in the program the presenter's own setters take their place. */
__attribute__((weak)) void gl_set_whole_pixel_scaling(bool on) { g_gl_stub_whole_pixels = on; }
__attribute__((weak)) void gl_set_tv_fill(bool on) { g_gl_stub_tv_fill = on; }

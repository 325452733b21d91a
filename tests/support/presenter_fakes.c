/* Fakes of the presenter's scaling switches for the title tests: they keep
 * the last value set (presenter_fakes.h). */
#include "tests/support/presenter_fakes.h"

bool g_gl_stub_whole_pixels = false;
bool g_gl_stub_tv_fill = false;

/* Weak: a test that links the presenter gets its own setters. */
__attribute__((weak)) void gl_set_whole_pixel_scaling(bool on) { g_gl_stub_whole_pixels = on; }
__attribute__((weak)) void gl_set_tv_fill(bool on) { g_gl_stub_tv_fill = on; }

#include "title/gl_stubs.h"

bool g_gl_stub_whole_pixels = false;
bool g_gl_stub_tv_fill = false;

void gl_set_whole_pixel_scaling(bool on) { g_gl_stub_whole_pixels = on; }
void gl_set_tv_fill(bool on) { g_gl_stub_tv_fill = on; }

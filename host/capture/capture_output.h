/* What headless capture says when its output method cannot start. */
#ifndef QUILLON_HOST_CAPTURE_OUTPUT_H
#define QUILLON_HOST_CAPTURE_OUTPUT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The one line for a capture whose OpenGL output cannot start here (no
 * OpenGL in the video driver, no context): which setting of
 * `settings_file` sends it through the SDL output instead. `renderer` is
 * the [Graphics] Renderer id start-up settled on. */
void capture_gl_unavailable_line(const char* renderer, const char* settings_file, char* line, size_t size);

#ifdef __cplusplus
}
#endif

#endif

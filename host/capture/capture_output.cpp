#include "host/capture/capture_output.h"

#include <stdio.h>
#include <string.h>

/* Capture never falls back from OpenGL to the SDL output by itself, since
 * the pictures would differ from what was asked for. Renderer "opengl"
 * always picks OpenGL; "auto" picks it while Mode7Enabled is on (the
 * default). */
extern "C" void capture_gl_unavailable_line(const char* renderer, const char* settings_file, char* line,
                                            size_t size) {
  const bool named = renderer && strcmp(renderer, "opengl") == 0;
  snprintf(line, size,
           "capture: the OpenGL output cannot start here; to capture through the SDL output, set %s under "
           "[Graphics] in %s",
           named ? "Renderer = auto and Mode7Enabled = 0" : "Mode7Enabled = 0", settings_file);
}

#include "host/capture_output.h"

#include <stdio.h>
#include <string.h>

/* The OpenGL presenter is not in this build, so only the SDL path presents
 * pictures that capture can write. Renderer "opengl" always picks OpenGL;
 * "auto" picks it while Mode7Enabled is on (the default). */
extern "C" bool capture_output_refusal(bool opengl, const char* renderer, const char* settings_file, char* line,
                                       size_t size) {
  if (!opengl) return false;
  const bool named = renderer && strcmp(renderer, "opengl") == 0;
  snprintf(line, size,
           "capture: needs the SDL output until the OpenGL presenter is in this build: set %s under [Graphics] in %s",
           named ? "Renderer = auto and Mode7Enabled = 0" : "Mode7Enabled = 0", settings_file);
  return true;
}

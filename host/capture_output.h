/* Which output methods headless capture can read its pictures back from. */
#ifndef QUILLON_HOST_CAPTURE_OUTPUT_H
#define QUILLON_HOST_CAPTURE_OUTPUT_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* False when capture can run on the chosen output method. True when it
 * cannot, with `line` holding the one line that tells the user which setting
 * of `settings_file` to change. `renderer` is the [Graphics] Renderer id
 * start-up settled on. */
bool capture_output_refusal(bool opengl, const char* renderer, const char* settings_file, char* line,
                            size_t size);

#ifdef __cplusplus
}
#endif

#endif

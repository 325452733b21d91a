/* The output methods: the table the host presents through (its type and the
 * viewport geometry are in host/base/output_ops.h) and the SDL renderer path
 * that fills it. */
#ifndef QUILLON_HOST_OUTPUT_METHOD_H
#define QUILLON_HOST_OUTPUT_METHOD_H

#include <stdbool.h>
#include <stdint.h>

#include "host/base/output_ops.h"

#ifdef __cplusplus
extern "C" {
#endif

struct SDL_Window;
struct SDL_Renderer;

extern OutputMethodOps g_output_ops;

/* Fills the table with the SDL renderer path. */
void sdl_output_install(OutputMethodOps* ops);
bool sdl_output_init(struct SDL_Window* window);
/* The line of a named render driver that could not start and gave way to
 * SDL's own choice ("" when none did). */
const char* sdl_output_fallback_line(void);
void sdl_output_destroy(void);
bool sdl_output_drawable_size(int32_t* width, int32_t* height);
void sdl_output_acquire(int32_t width, int32_t height, uint32_t** pixels, int32_t* pitch);
void sdl_output_present(void);
void sdl_output_apply_settings(void);
/* The viewport of the last acquired picture. */
OutputRect sdl_output_viewport(void);
double display_refresh_hz(void);
/* The SDL renderer of the path (null before init and after destroy). */
struct SDL_Renderer* sdl_output_renderer(void);

#ifdef __cplusplus
}
#endif

#endif

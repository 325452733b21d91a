/* The output methods: the table of six operations the host presents through,
 * and the SDL renderer path that fills it. */
#ifndef QUILLON_HOST_OUTPUT_METHOD_H
#define QUILLON_HOST_OUTPUT_METHOD_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct SDL_Window;
struct SDL_Renderer;

typedef struct OutputMethodOps {
  bool (*init)(struct SDL_Window* window);
  void (*destroy)(void);
  bool (*drawable_size)(int32_t* width, int32_t* height);
  void (*acquire_buffer)(int32_t width, int32_t height, uint32_t** pixels, int32_t* pitch);
  void (*present)(void);
  void (*apply_settings)(void);
} OutputMethodOps;

extern OutputMethodOps g_output_ops;

typedef struct OutputRect {
  int32_t x, y, w, h;
} OutputRect;

/* What the title's viewport hook sees and may change. */
struct ViewportRequest {
  int32_t source_width, source_height; /* single-width picture */
  int32_t output_width, output_height;
  OutputRect* rect;
};

/* Width factor of a DisplayAspect mode (any other mode counts as 0). */
double display_aspect_factor(int32_t mode);
/* The destination of a picture of width x height (width already multiplied
 * by hmul) in an output of out_w x out_h. */
OutputRect output_viewport(int32_t width, int32_t height, int32_t hmul, int32_t out_w,
                           int32_t out_h, int32_t aspect_mode, bool ignore_aspect);

/* Fills the table with the SDL renderer path. */
void sdl_output_install(OutputMethodOps* ops);
bool sdl_output_init(struct SDL_Window* window);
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

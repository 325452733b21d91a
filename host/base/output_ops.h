/* The table of six operations an output method fills and the host presents
 * through, and the viewport geometry every output method shares. Types and
 * pure functions only: the host's table itself is g_output_ops
 * (host/video/output_method.h). */
#ifndef QUILLON_HOST_BASE_OUTPUT_OPS_H
#define QUILLON_HOST_BASE_OUTPUT_OPS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct SDL_Window;

typedef struct OutputMethodOps {
  bool (*init)(struct SDL_Window* window);
  void (*destroy)(void);
  bool (*drawable_size)(int32_t* width, int32_t* height);
  void (*acquire_buffer)(int32_t width, int32_t height, uint32_t** pixels, int32_t* pitch);
  void (*present)(void);
  void (*apply_settings)(void);
} OutputMethodOps;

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

#ifdef __cplusplus
}
#endif

#endif

/* The viewport rule as a pure function of its inputs. */
#ifndef QUILLON_GPU_PRESENTER_VIEWPORT_H
#define QUILLON_GPU_PRESENTER_VIEWPORT_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GlViewportInput {
  int32_t native_width, native_height;     /* the picture, single width */
  int32_t drawable_width, drawable_height; /* the window in pixels */
  int32_t display_aspect;                  /* 0 4:3, 1 8:7, 2 1:1; others count as 0 */
  bool ignore_aspect;
  bool whole_pixels;
  bool tv_fill; /* overrides whole_pixels */
} GlViewportInput;

/* rect = {x, y, w, h}, centred in the drawable. */
void gl_viewport_fit(const GlViewportInput* in, int32_t rect[4]);

#ifdef __cplusplus
}
#endif

#endif

/* A nearest-neighbour compositor of layered pictures, offered to titles. */
#ifndef QUILLON_HOST_COMPOSITOR_H
#define QUILLON_HOST_COMPOSITOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LayerSource {
  const uint32_t* pixels;
  uint64_t pitch; /* bytes */
  int32_t source_width, source_height;
  int32_t source_x, source_y, source_w, source_h;
  int32_t dest_x, dest_y, dest_w, dest_h;
} LayerSource;

/* Clears a canvas (1..16384 each way; reused between calls) to zero and
 * draws the sources in order, later ones over earlier ones, each source
 * rectangle scaled to its destination rectangle by picking the nearest
 * source pixel. Null when a size or a source does not validate. */
uint32_t* layer_canvas_compose(int32_t width, int32_t height, const LayerSource* sources, int32_t count);
void layer_canvas_free(void);

#ifdef __cplusplus
}
#endif

#endif

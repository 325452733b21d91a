/* The GPU layer compositor: the title's frame of layer pictures (palette
 * indexed and direct colour, each pixel with its own precedence) composed
 * on the GPU at 2 to 8 times the native size into one texture, which the
 * presenter shows like any other GPU picture. Presenter thread only, with
 * its context current. */
#ifndef QUILLON_GPU_GPU_LAYERS_H
#define QUILLON_GPU_GPU_LAYERS_H

#include <stdbool.h>
#include <stdint.h>

#include "gpu/presenter/gpu_types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { GPU_LAYER_SLOTS = 64, GPU_LAYER_PALETTE_WIDTH = 256, GPU_LAYER_PALETTE_HEIGHT = 128 };

enum GpuLayerKind {
  GPU_LAYER_INDEXED = 0,  /* straight into the picture through the palette */
  GPU_LAYER_RESOLVED = 1, /* indexed, resolved first in the index buffer */
  GPU_LAYER_DIRECT = 2    /* 0xAARRGGBB; alpha below 128 is transparent */
};

/* Indexed pixels are two u16: c (palette index in bits 0-14, opaque flag in
 * bit 15) and z (class in the top four bits, order in the low twelve). */
typedef struct GpuLayer {
  const void* pixels;
  int32_t width, height;    /* native pixels, both > 0 */
  uint32_t row_length;      /* pixels from row to row; 0 = width */
  uint32_t slot;            /* 0 .. 63, its texture kept across frames */
  uint64_t content_version; /* same version, size and kind: no upload */
  uint32_t kind;            /* enum GpuLayerKind */
  int32_t origin_x, origin_y;            /* output pixels */
  int32_t clip_x0, clip_y0, clip_x1, clip_y1; /* used when x0 < x1 and y0 < y1 */
} GpuLayer;

typedef struct GpuLayerFrame {
  int32_t width, height; /* native picture size */
  int32_t scale;         /* output pixels per native pixel, 1 .. 8 */
  const uint32_t* palette; /* 256 x 128 words of 0xAARRGGBB; alpha ignored */
  uint64_t palette_version;
  uint32_t layer_count;
  const GpuLayer* layers;
  float soften_amount; /* above 0.004 the picture is softened; at most 1.0 */
  int32_t soften_radius; /* clamped to 1 .. 4 */
} GpuLayerFrame;

/* 0 when layers are off or unavailable, else 2 .. 8 for the current
 * window; records the native size for the presenter's viewport (cleared on
 * 0). */
int32_t gpu_layers_scale(int32_t native_width, int32_t native_height);
void gpu_layers_reset_scale(void);
/* The frame is taken by the next present; call after acquiring the buffer. */
void gpu_layers_submit(GpuLayerFrame* frame);
/* Takes the pending frame (null when none) and clears it. */
GpuLayerFrame* gpu_layers_take_pending(void);
/* Composes the frame; true gives the composed texture and size. */
bool gpu_layers_compose(GpuLayerFrame* frame, ShaderFrameTexture* out);
/* The compositor's native size, when set. */
bool gpu_layers_native_size(int32_t* width, int32_t* height);
/* Copies the counters to the non-null pointers; prints the timing line once,
 * the first time there is a compose to report. */
void gpu_layers_report(uint64_t* composes, uint64_t* uploads, uint64_t* bytes_uploaded);
/* Deletes the compositor's GL objects and forgets its palette version, its
 * slots and its ready and attempted flags. */
void gpu_layers_destroy(void);

/* Test seams: texture allocations so far, a slot's allocated size (false
 * when it has none), and a framebuffer made incomplete at its next
 * (re)specification. */
uint64_t gpu_layers_allocations(void);
bool gpu_layers_slot_allocation(uint32_t slot, int32_t* width, int32_t* height);
void gpu_layers_break_framebuffer_set(bool broken);

#ifdef __cplusplus
}
#endif

#endif

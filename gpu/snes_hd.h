/* The HD renderer's entry points as the presenter calls them. The renderer
 * does not exist yet: creation gives none and drawing fails. */
#ifndef QUILLON_GPU_SNES_HD_H
#define QUILLON_GPU_SNES_HD_H

#include <stdbool.h>
#include <stdint.h>

#include "gpu/gpu_types.h"

#ifdef __cplusplus
extern "C" {
#endif

SnesHdGpu* snes_hd_create(void);
void snes_hd_destroy(SnesHdGpu* renderer);
/* Draws the history at the scale into a w x h target with the overlay over
 * it; true gives the picture in out. */
bool snes_hd_render(SnesHdGpu* renderer, LineHistory* history, int32_t scale, int32_t width, int32_t height,
                    bool visible_samples_allowed, uint64_t byte_budget, const uint32_t* frame,
                    int32_t frame_stride, const uint32_t* overlay, uint64_t overlay_stride, HdOutput* out);
bool snes_hd_read_stats(SnesHdGpu* renderer, bool wait, HdGpuStats* out);

#ifdef __cplusplus
}
#endif

#endif

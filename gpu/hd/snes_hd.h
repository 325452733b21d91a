/* The HD renderer: draws mode-7 lines of a finished line history again at a
 * higher resolution on the GPU; every other pixel keeps its native colour.
 * Every call runs with the presenter's GL context current. */
#ifndef QUILLON_GPU_SNES_HD_H
#define QUILLON_GPU_SNES_HD_H

#include <stdbool.h>
#include <stdint.h>

#include "gpu/presenter/gpu_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Null when the context, its limits or the register program do not do. */
SnesHdGpu* snes_hd_create(void);
/* Ignores null. */
void snes_hd_destroy(SnesHdGpu* renderer);
void snes_hd_free_caches(SnesHdGpu* renderer);

/* Draws the history at scale R into the renderer's own target, sized within
 * the byte budget (or at the viewport when visible samples are allowed);
 * true gives the picture in out. */
bool snes_hd_render(SnesHdGpu* renderer, LineHistory* history, int32_t scale, int32_t width, int32_t height,
                    bool visible_samples_allowed, uint64_t byte_budget, const uint32_t* frame,
                    int32_t frame_stride, const uint32_t* overlay, uint64_t overlay_stride, HdOutput* out);
/* Into the draw framebuffer the caller bound, w x h. */
bool snes_hd_draw(SnesHdGpu* renderer, LineHistory* history, uint32_t scale, uint32_t width, uint32_t height,
                  const uint32_t* native, uint64_t native_stride, const uint32_t* overlay, uint64_t overlay_stride);
bool snes_hd_draw_history(SnesHdGpu* renderer, LineHistory* history, uint32_t scale, uint32_t width,
                          uint32_t height);
/* The core draw at sampling factor S (the caller's raster is R x native). */
bool snes_hd_draw_raster(SnesHdGpu* renderer, LineHistory* history, uint32_t scale, uint32_t width,
                         uint32_t height, const uint32_t* native, uint64_t native_stride, const uint32_t* overlay,
                         uint64_t overlay_stride, uint32_t sampling);
bool snes_hd_full_target_size(SnesHdGpu* renderer, uint32_t width, uint32_t lines, uint32_t scale,
                              uint64_t budget, uint32_t* w, uint32_t* h);
bool snes_hd_read_stats(SnesHdGpu* renderer, bool wait, HdGpuStats* out);

bool snes_hd_has_affine(const SnesHdGpu* renderer);
bool snes_hd_uses_fp64(const SnesHdGpu* renderer);

/* Program building; prelude 0 register, 1 affine in floats, 2 affine in
 * doubles. */
uint32_t snes_hd_build_program(const char* fragment_source, int prelude);
uint32_t snes_hd_compile_shader(uint32_t stage, const char* source, int prelude);

#ifdef __cplusplus
}
#endif

#endif

/* Types that cross between the presenter and the GPU pieces plugged into it
 * (shader presets, the layer compositor, the HD renderer). */
#ifndef QUILLON_GPU_GPU_TYPES_H
#define QUILLON_GPU_GPU_TYPES_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A picture as a GL texture name with its size. */
typedef struct ShaderFrameTexture {
  uint32_t texture;
  uint16_t width, height;
} ShaderFrameTexture;

/* What the HD renderer hands back: its target texture and size, and whether
 * the picture holds visible samples (one texel per window pixel). */
typedef struct HdOutput {
  uint32_t texture;
  uint32_t width, height;
  uint8_t visible_samples;
} HdOutput;

/* The HD renderer's statistics of its last draws. The GPU times come from
 * timer queries read one or more frames late; `gpu_frame` names the frame
 * they belong to. */
typedef struct HdGpuStats {
  uint64_t frames;          /* successful draws */
  uint64_t bytes_uploaded;  /* by the last draw */
  uint64_t upload_ns;
  uint64_t draw_ns;
  uint32_t raster_width, raster_height; /* scale x native size */
  uint32_t target_width, target_height;
  uint64_t source_bytes;    /* the VRAM snapshot and tilemap arrays */
  uint64_t target_bytes;
  uint64_t timers_available;
  uint64_t gpu_frame;
} HdGpuStats;

/* Owned by their modules; the presenter only passes them along. */
typedef struct LineHistory LineHistory;
typedef struct GpuLayerFrame GpuLayerFrame;
typedef struct SnesHdGpu SnesHdGpu;
typedef struct ShaderPreset ShaderPreset;

#ifdef __cplusplus
}
#endif

#endif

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
  int32_t width, height;
  bool visible_samples;
} HdOutput;

typedef struct HdGpuStats {
  uint64_t frames;
  double gpu_ms;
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

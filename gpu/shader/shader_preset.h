/* Shader presets: a ".glslp" chain of 1 to 20 GLSL passes (or a lone
 * ".glsl" file) through which the presenter draws its picture, with
 * look-up images, float parameters and up to seven earlier pictures. Every
 * call runs on the presenter's thread with its context current. */
#ifndef QUILLON_GPU_SHADER_PRESET_H
#define QUILLON_GPU_SHADER_PRESET_H

#include <stdbool.h>
#include <stdint.h>

#include "gpu/presenter/gpu_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Compiles, links and looks everything up once. Null (messages on stderr,
 * every GL object made so far deleted) when the preset cannot be loaded. */
ShaderPreset* shader_preset_load(const char* path);

/* Draws the picture through every pass; the last one into the framebuffer
 * bound on entry, inside the viewport {x, y, w, h}. With a history depth
 * above 0 the chain keeps the handed texture and hands back, in *picture,
 * the one that left its ring (the caller owns it then; size 0 when it never
 * held a picture). True when it drew. */
bool shader_preset_run(ShaderPreset* preset, ShaderFrameTexture* picture, const int32_t viewport[4]);

/* Deletes the chain's own GL objects and every texture still in its ring. */
void shader_preset_free(ShaderPreset* preset);

/* How many earlier pictures the passes sample (0 .. 7). */
int32_t shader_preset_history_depth(const ShaderPreset* preset);

/* Location lookups and heap blocks of the preset code since the start: a
 * run after the first adds to neither. */
typedef struct ShaderPresetStats {
  uint64_t location_lookups;
  uint64_t allocations;
} ShaderPresetStats;
void shader_preset_stats(ShaderPresetStats* out);

#ifdef __cplusplus
}
#endif

#endif

/* Shader presets (".glslp" chains). Only the entry points the presenter
 * calls exist so far: loading gives no preset yet. */
#ifndef QUILLON_GPU_SHADER_PRESET_H
#define QUILLON_GPU_SHADER_PRESET_H

#include <stdbool.h>
#include <stdint.h>

#include "gpu/gpu_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Null when the preset cannot be loaded. */
ShaderPreset* shader_preset_load(const char* path);
/* Draws the picture through the chain into the viewport {x, y, w, h}. */
bool shader_preset_run(ShaderPreset* preset, ShaderFrameTexture picture, const int32_t viewport[4]);
void shader_preset_free(ShaderPreset* preset);

#ifdef __cplusplus
}
#endif

#endif

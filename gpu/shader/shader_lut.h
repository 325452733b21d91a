/* A preset's look-up texture: its GL texture with the LUT's wrap, filter
 * and mipmaps, and the image decoded through stb_image. Internal to the GPU
 * module. */
#ifndef QUILLON_GPU_SHADER_LUT_H
#define QUILLON_GPU_SHADER_LUT_H

#include <stdint.h>

#include "gpu/shader/shader_preset_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Makes the LUT's texture; an image that cannot be read prints "Unable to
 * read PNG '%s'" and leaves the texture without one (no failure). */
void shader_lut_load(const ShaderPreset* preset, ShaderLut* lut);

/* The GL wrap mode for a recorded one: legacy "clamp" is clamp to edge in a
 * core context. */
uint32_t shader_gl_wrap(uint32_t wrap_mode);

#ifdef __cplusplus
}
#endif

#endif

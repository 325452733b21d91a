/* The records of a loaded shader preset. The parse half (shader_preset_parse,
 * shader_source) fills them from the preset and the shader sources without
 * GL; the GL half (shader_preset_gl, shader_preset_run) adds the objects and
 * locations. Internal to the GPU module and its tests. */
#ifndef QUILLON_GPU_SHADER_PRESET_RECORDS_H
#define QUILLON_GPU_SHADER_PRESET_RECORDS_H

#include <stdbool.h>
#include <stdint.h>

#include "gpu/presenter/gpu_types.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  SHADER_MAX_PASSES = 20,
  SHADER_MAX_LUTS = 10,
  SHADER_MAX_HISTORY = 7,
  SHADER_HISTORY_RING = 8,
};

/* The GL enums the records hold, so the parse half needs no GL header. */
enum {
  SHADER_GL_NEAREST = 0x2600,
  SHADER_GL_LINEAR = 0x2601,
  SHADER_GL_CLAMP = 0x2900, /* legacy; bound as clamp to edge */
  SHADER_GL_REPEAT = 0x2901,
  SHADER_GL_CLAMP_TO_BORDER = 0x812D,
  SHADER_GL_CLAMP_TO_EDGE = 0x812F,
};

enum ShaderScaleType { SHADER_SCALE_UNSET, SHADER_SCALE_SOURCE, SHADER_SCALE_VIEWPORT, SHADER_SCALE_ABSOLUTE };

/* Sampler, InputSize, TextureSize and TexCoord of one name prefix; -1 when
 * the program lacks the name. */
typedef struct ShaderTextureUniforms {
  int32_t texture, input_size, texture_size, tex_coord;
} ShaderTextureUniforms;

typedef struct ShaderPass {
  char* shader_path; /* as written in the preset; null = not given */
  uint8_t scale_type_x, scale_type_y;
  bool float_framebuffer, srgb_framebuffer, mipmap_input;
  float scale_x, scale_y;
  uint32_t wrap_mode;
  uint32_t frame_count_mod; /* 0 = none */
  uint32_t program, framebuffer;
  uint32_t filter; /* 0 = unset */
  ShaderFrameTexture output;

  ShaderTextureUniforms input;
  int32_t output_size, frame_count, frame_direction;
  int32_t lut_tex_coord, vertex_coord;
  ShaderTextureUniforms orig;
  ShaderTextureUniforms prev[SHADER_MAX_HISTORY];
  ShaderTextureUniforms pass[SHADER_MAX_PASSES];
  ShaderTextureUniforms pass_prev[SHADER_MAX_PASSES];
  int32_t lut[SHADER_MAX_LUTS];
} ShaderPass;

typedef struct ShaderParameter {
  struct ShaderParameter* next;
  char* name;
  bool set_by_preset;
  float value, minimum, maximum;
  int32_t location[SHADER_MAX_PASSES];
} ShaderParameter;

typedef struct ShaderLut {
  struct ShaderLut* next;
  char* name; /* also the sampler uniform's name */
  char* path; /* relative to the preset; null = none */
  uint32_t filter;
  uint32_t texture;
  uint32_t wrap_mode;
  bool mipmap;
} ShaderLut;

struct ShaderPreset {
  int32_t pass_count;
  ShaderPass* passes; /* pass_count + 1; record 0 is the source picture */
  ShaderParameter* parameters;
  ShaderLut* luts;
  uint32_t vertex_buffer;
  uint32_t vertex_array; /* a core context draws only with one bound */
  uint32_t frame_counter;
  int32_t history_depth;
  ShaderFrameTexture history[SHADER_HISTORY_RING];

  char* path;      /* the preset file as read (after the base-folder step) */
  bool single;     /* a lone ".glsl": shader paths are used as given */
  char* root;      /* the folder every file the preset reads must lie in */
  int32_t max_texture_size;
  int32_t max_texture_units;
};

#ifdef __cplusplus
}
#endif

#endif

/* The layer compositor's module state and the GL steps its source files
 * share. Internal to the GPU module. */
#ifndef QUILLON_GPU_GPU_LAYERS_STATE_H
#define QUILLON_GPU_GPU_LAYERS_STATE_H

#include <epoxy/gl.h>

#include "gpu/layers/gpu_layers.h"

struct GpuLayerSlot {
  GLuint texture = 0;
  int32_t width = 0, height = 0, kind = -1; /* last uploaded */
  int32_t alloc_width = 0, alloc_height = 0;
  int32_t alloc_kind = -1;                /* -1 = none */
  uint64_t version = ~0ull;               /* all ones = none */
  bool created = false;
};

/* Uniform locations, looked up once per program. */
struct GpuLayerProgram {
  GLuint program = 0;
  bool looked_up = false;
  GLint tex = -1, origin = -1, size = -1, scale = -1, composite = -1, lut = -1, target = -1, rect = -1;
};

struct GpuLayersState {
  GpuLayerProgram palette, resolve, direct, soften;
  GLuint vao = 0;
  GLuint palette_texture = 0;
  uint64_t palette_version = 0;
  bool palette_uploaded = false;
  GLuint colour_fb = 0, index_fb = 0, colour_tex = 0, index_tex = 0, depth_rb = 0;
  int32_t fb_width = 0, fb_height = 0;
  GLuint soften_fb = 0, soften_tex = 0;
  int32_t soften_width = 0, soften_height = 0;
  GLuint result = 0;
  int32_t native_width = 0, native_height = 0;
  bool ready = false, attempted = false;
  GpuLayerSlot slots[GPU_LAYER_SLOTS];

  uint64_t composes = 0, uploads = 0, bytes = 0, allocations = 0;
  double total_ms = 0, max_ms = 0;
  uint64_t over_2ms = 0;
  bool reported = false;
};

extern GpuLayersState g_layers;

/* gpu_layers_gl.cpp */
bool gpu_layers_init_programs(void);
bool gpu_layers_ensure_framebuffer(int32_t width, int32_t height);
GLuint gpu_layers_build_program(const char* fragment_source);
bool gpu_layer_upload(const GpuLayer* layer);
void gpu_layer_draw(GpuLayerProgram* program, const GpuLayer* layer, int32_t scale, int32_t target_width,
                    int32_t target_height, int32_t composite);
/* Builds the soften program when missing; false when it cannot be had. */
bool gpu_layers_soften(int32_t width, int32_t height, float amount, int32_t radius);
void gpu_layers_delete_objects(void);

#endif

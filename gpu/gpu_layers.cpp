/*
 * Keeps at most one pending frame pointer: a submit replaces an untaken one without freeing it,
 * and a take or a destroy empties the place.
 */
#include "gpu/gpu_layers.h"

namespace {
GpuLayerFrame* g_pending = nullptr;
}

extern "C" void gpu_layers_submit(GpuLayerFrame* frame) { g_pending = frame; }

extern "C" GpuLayerFrame* gpu_layers_take_pending(void) {
  GpuLayerFrame* f = g_pending;
  g_pending = nullptr;
  return f;
}

extern "C" bool gpu_layers_compose(GpuLayerFrame*, ShaderFrameTexture*) { return false; }

extern "C" bool gpu_layers_native_size(int32_t* width, int32_t* height) {
  *width = *height = 0;
  return false;
}

extern "C" void gpu_layers_destroy(void) { g_pending = nullptr; }

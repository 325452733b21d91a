/* The GPU layer compositor's side of the presenter: a submitted frame of
 * layer pictures is composed into a texture at the next present. Composition
 * does not exist yet and always fails, so the presenter falls through to the
 * next picture source. */
#ifndef QUILLON_GPU_GPU_LAYERS_H
#define QUILLON_GPU_GPU_LAYERS_H

#include <stdbool.h>
#include <stdint.h>

#include "gpu/gpu_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The frame is taken by the next present; call after acquiring the buffer. */
void gpu_layers_submit(GpuLayerFrame* frame);
/* Takes the pending frame (null when none) and clears it. */
GpuLayerFrame* gpu_layers_take_pending(void);
/* Composes the frame; true gives the composed texture and size. */
bool gpu_layers_compose(GpuLayerFrame* frame, ShaderFrameTexture* out);
/* The compositor's native size, when set. */
bool gpu_layers_native_size(int32_t* width, int32_t* height);
/* Deletes the compositor's GL objects and forgets its palette version and
 * its ready and attempted flags. */
void gpu_layers_destroy(void);

#ifdef __cplusplus
}
#endif

#endif

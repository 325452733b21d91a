/* The layer compositor's rules on the CPU: which layer shows at each output
 * pixel (precedence, ties, clips, origins and scale) and the softening
 * formula. The GPU compositor's tests compare against it, and a presenter
 * without GL can compose the same frames with it. */
#ifndef QUILLON_GPU_LAYERS_REFERENCE_H
#define QUILLON_GPU_LAYERS_REFERENCE_H

#include <stdint.h>

#include "gpu/layers/gpu_layers.h"

#ifdef __cplusplus
extern "C" {
#endif

/* out: (width x scale) x (height x scale) words of 0xFFRRGGBB, rows top
 * first (row 0 = output row 0). Layers failing the upload checks are
 * skipped. False (out untouched) for a frame the GPU would refuse. */
bool gpu_layers_reference_compose(const GpuLayerFrame* frame, uint32_t* out);

/* The softening of a composed picture (width x height words), in place
 * into out (a separate buffer). */
void gpu_layers_reference_soften(const uint32_t* in, int32_t width, int32_t height, float amount,
                                 int32_t radius, uint32_t* out);

#ifdef __cplusplus
}
#endif

#endif

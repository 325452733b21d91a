/* Layer frames for the presenter: for every presented picture, the latest
 * good field, the in-between phase t and every layer placed for t, handed
 * to the OpenGL presenter as one GpuLayerFrame. Main thread. */
#ifndef QUILLON_TITLE_LAYERS_PRESENT_H
#define QUILLON_TITLE_LAYERS_PRESENT_H

#include <stdint.h>

#include "gpu/layers/gpu_layers.h"
#include "title/layers/layer_types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct ComposeRequest;
struct InBetweenRequest;

/* The descriptor's hooks: compose_picture (never takes the picture over)
 * and compose_in_between (copies the last picture and answers 1 when the
 * layers are shown). */
int layers_compose_picture_hook(struct ComposeRequest* request);
int layers_in_between_hook(struct InBetweenRequest* request);

int layers_present_copy(uint32_t* destination, int32_t pitch, const uint32_t* source, int32_t width,
                        int32_t height, double phase);
int layers_present_submit(uint32_t* destination, int32_t pitch, const uint32_t* source, int32_t width,
                          int32_t height, double phase);

/* True when layers are shown for a picture of this size; keeps the scale. */
int layers_gate(int32_t width, int32_t height);
/* The result to show (null for none) and t. */
const LayerFieldResult* layers_pick_result(double phase, float* t);
/* Fills and submits the frame; answers it. */
const GpuLayerFrame* layers_compose_frame(const LayerFieldResult* result, float t);
int32_t layer_scale_round(float offset);
int32_t round_half_away(double v);
int32_t layers_gate_scale(void);

#ifdef __cplusplus
}
#endif

#endif

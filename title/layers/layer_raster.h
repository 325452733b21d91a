/* The builder's own mode 1 rasterisers: one BG row from one line's
 * registers, and the field's sprites with the per-line limits. */
#ifndef QUILLON_TITLE_LAYERS_LAYER_RASTER_H
#define QUILLON_TITLE_LAYERS_LAYER_RASTER_H

#include <stdint.h>

#include "title/capture.h"
#include "title/layers/layer_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Draws count pixels of BG bg (0-2) from map position (x, y) with the
 * registers of capture line `line` (0-223); answers whether any was opaque. */
int bg_row_render(const FieldCapture* capture, int line, int bg, int y, int x, int count,
                  LayerPixel* out);
/* Mode bit 0: into the slot's all-sprites picture (cleared first); bit 1:
 * into the group pictures by `groups` (group numbers per OAM index). */
void sprites_render(const FieldCapture* capture, int mode);

/* The slot whose pictures the rasterisers draw into and read from. */
void layer_raster_bind(LayerSlot* slot, const uint8_t* groups, int group_count);
/* The builder's field counter, part of the math palette's key. */
void layer_raster_set_build_serial(uint64_t serial);
/* The math palette for one line's CGADSUB and fixed colour. */
const uint16_t* layer_math_palette(const FieldCapture* capture, int line);
/* Colour math on two BGR555 colours, bit 15 set in the answer. */
uint16_t layer_colour_math(uint16_t colour, uint16_t other, int subtract, int half);
uint32_t layer_math_palette_builds_for_test(void);
/* A sprite's width by OBSEL's size pair and its large bit. */
int layer_sprite_width(uint8_t obsel, int large);

#ifdef __cplusplus
}
#endif

#endif

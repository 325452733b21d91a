/* The pixel steps of a colour emoji render, without a font: glyph strikes
 * composited onto a premultiplied RGBA canvas, and the canvas box-filtered
 * down to a straight-alpha bitmap of the requested height. */
#ifndef QUILLON_LAUNCHER_CONTENT_EMOJI_RASTER_H
#define QUILLON_LAUNCHER_CONTENT_EMOJI_RASTER_H

#include <stddef.h>
#include <stdint.h>

#include "launcher/text/emoji.h"

/* A premultiplied BGRA glyph bitmap: row r starts at row0 + r * stride
 * (a negative stride for bottom-up storage). */
struct BgraGlyph {
  const uint8_t* row0;
  ptrdiff_t stride;
  int32_t width, rows;
};

/* Draws the glyph with its top-left pixel at (left, top) over the canvas
 * (canvas_width x canvas_height RGBA, premultiplied): out = canvas x
 * (255 - A) / 255 + source per channel, saturating at 255. Pixels outside
 * the canvas are dropped. */
void composite_bgra_glyph(uint8_t* canvas, int32_t canvas_width, int32_t canvas_height, const BgraGlyph& glyph,
                          int32_t left, int32_t top);

/* Box-filters the premultiplied canvas to `height` rows, keeping its aspect,
 * into a freshly allocated straight-alpha bitmap. A box whose alpha sum is
 * below its pixel count comes out fully transparent. 0 with *out empty when
 * a size is not positive or the bitmap cannot be allocated. */
int downscale_emoji_canvas(const uint8_t* canvas, int32_t canvas_width, int32_t canvas_height, int32_t height,
                           EmojiBitmap* out);

#endif

/* Software drawing of the host's own overlays into 32-bit ARGB canvases:
 * rectangles, discs, button badges, 8x8 bitmap text and nearest-neighbour
 * blits. Every primitive clips to the canvas (stride pixels wide). */
#ifndef QUILLON_HOST_OVERLAY_H
#define QUILLON_HOST_OVERLAY_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 8 bytes per glyph, one byte per row from the top, bit 0 the leftmost
 * pixel. The glyph of a character for the menu font (" " to "Z", lower case
 * as upper case, others as "?") and for the HUD font (" " to "~"). */
const uint8_t* overlay_menu_glyph(int character);
const uint8_t* overlay_hud_glyph(int character);

void overlay_fill_rect(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h,
                       uint32_t colour);
/* Four 1-pixel edges. */
void overlay_draw_frame(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h,
                        uint32_t colour);
/* Every pixel with dx^2 + dy^2 <= r^2. */
void overlay_fill_disc(uint32_t* canvas, int32_t stride, int32_t height, int32_t cx, int32_t cy, int32_t radius,
                       uint32_t colour);
/* Menu font; each font pixel is scale x scale. */
void overlay_draw_char(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y, int character,
                       uint32_t colour, int32_t scale);
void overlay_draw_text(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y, const char* text,
                       uint32_t colour, int32_t scale);
/* A round badge (19 pixels across) with the character in it. */
void overlay_draw_button_glyph(uint32_t* canvas, int32_t stride, int32_t height, int32_t x, int32_t y, int character,
                               uint32_t colour);

/* Nearest-neighbour copy of the whole source onto the whole destination;
 * pitches in bytes. */
void blit_scaled(uint32_t* dst, int32_t dst_pitch, int32_t dst_w, int32_t dst_h, const uint32_t* src,
                 int32_t src_pitch, int32_t src_w, int32_t src_h);
/* The source (stride pixels per row, src_h rows) scaled to w x h at (x, y),
 * nearest; alpha 0 skips, 255 copies, else blends and the result is opaque.
 * dst pitch in bytes. */
void blit_alpha(uint32_t* dst, int32_t pitch, int32_t width, int32_t height, const uint32_t* src, int32_t src_stride,
                int32_t src_h, int32_t x, int32_t y, int32_t w, int32_t h);
/* The same placement composited over a premultiplied layer (0 = nothing):
 * alpha a + b (255 - a) / 255, colour (src a + dst (255 - a)) / 255. */
void blit_over(uint32_t* dst, int32_t pitch, int32_t width, int32_t height, const uint32_t* src, int32_t src_stride,
               int32_t src_h, int32_t x, int32_t y, int32_t w, int32_t h);
/* blit_alpha at the largest aspect-keeping size, centred. */
void blit_fit(uint32_t* dst, int32_t pitch, int32_t width, int32_t height, const uint32_t* src, int32_t src_w,
              int32_t src_h);
/* The largest 4:3 rectangle inside width x height, centred. */
void overlay_fit_4_3(int32_t width, int32_t height, int32_t* x, int32_t* y, int32_t* w, int32_t* h);

#ifdef __cplusplus
}
#endif

#endif

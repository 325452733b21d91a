/* Frame blending: each shown picture is averaged with the previous field's
 * picture (softens flicker that alternates by field). */
#ifndef QUILLON_HOST_FRAME_BLENDER_H
#define QUILLON_HOST_FRAME_BLENDER_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FrameBlender {
  uint32_t* pixels; /* the kept frame, width x height packed */
  size_t capacity;  /* in pixels */
  int32_t width, height;
  bool has_frame;
  /* The frame kept before the latest one: a repeated present of the same
   * field blends against it, so the field is not averaged with itself. */
  uint32_t* prior;
  bool has_prior;
} FrameBlender;

FrameBlender* frame_blender_create(void);
void frame_blender_destroy(FrameBlender* b);
void frame_blender_reset(FrameBlender* b);
/* Blends the picture with the kept frame in place and keeps the unblended
 * picture; a size change or an empty history only stores it. False when the
 * history could not grow (the picture is then left as it is). */
bool frame_blender_blend_new(FrameBlender* b, uint32_t* picture, int32_t width, int32_t height,
                             int32_t pitch);
/* The same averaging for a repeated present of the same field, against the
 * frame that was previous to that field; nothing is replaced. Nothing happens
 * without such a frame of this size. */
void frame_blender_blend_repeat(FrameBlender* b, uint32_t* picture, int32_t width, int32_t height,
                                int32_t pitch);
/* Either form, with its refusals (null blender or picture, a size below 1,
 * a stride below width x 4): true only when the picture was blended. */
bool frame_blender_blend(FrameBlender* b, uint32_t* picture, int32_t width, int32_t height, int32_t stride,
                         bool repeat);
/* Byte-wise average of two pixels, rounding down. */
static inline uint32_t frame_blend_pixel(uint32_t a, uint32_t b) {
  return (((a ^ b) >> 1) & 0x7F7F7F7Fu) + (a & b);
}

#ifdef __cplusplus
}
#endif

#endif

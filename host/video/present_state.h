/* State the presentation shares with the output methods: the picture's
 * geometry and the host field counter. */
#ifndef QUILLON_HOST_PRESENT_STATE_H
#define QUILLON_HOST_PRESENT_STATE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PictureGeometry {
  int32_t width;  /* guest picture width (256 when unset) */
  int32_t height; /* 224 when unset */
  int32_t hmul;   /* horizontal multiplier: 2 while a hi-res pair is composed */
  int32_t vmul;   /* vertical multiplier: 2 while interlaced fields are woven */
} PictureGeometry;

extern PictureGeometry g_picture_geometry;
/* Fields the host has run; the main loop counts it. */
extern uint32_t g_host_field_counter;

#ifdef __cplusplus
}
#endif

#endif

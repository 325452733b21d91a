/* Image files as OpenGL textures for the launcher's artwork, optionally
 * with the top-left colour keyed out. Call with the launcher's context
 * current. */
#ifndef QUILLON_GPU_IMAGE_TEXTURE_H
#define QUILLON_GPU_IMAGE_TEXTURE_H

#include <stdint.h>

#include "gpu/image/image_decode.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct UiTexture {
  uint32_t texture; /* 0 = none */
  int32_t width, height;
} UiTexture;

/* A tolerance below 0 keys nothing; otherwise every pixel whose largest
 * channel difference to the top-left pixel is at most the tolerance
 * becomes transparent. Empty on any failure. */
UiTexture load_texture_file(const char* path, int32_t key_tolerance);
UiTexture load_texture(const char* path);
UiTexture load_texture_keyed(const char* path, int32_t tolerance);
/* Empty for null pixels or a size <= 0. */
UiTexture texture_from_rgba(const uint8_t* pixels, int32_t width, int32_t height);
/* Deletes the texture and zeroes its name; null is ignored. */
void release_texture(UiTexture* texture);

#ifdef __cplusplus
}
#endif

#endif

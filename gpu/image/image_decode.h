/* Image files (PNG and JPEG, through stb_image) decoded into RGBA bytes,
 * with the size checked from the header before any decoding. No GL. */
#ifndef QUILLON_GPU_IMAGE_DECODE_H
#define QUILLON_GPU_IMAGE_DECODE_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Pictures above this many pixels are refused before decoding. */
enum { IMAGE_MAX_PIXELS = 16777216 };

/* Probes the open file's size, refuses a size <= 0, above IMAGE_MAX_PIXELS
 * or with a side above max_side, then decodes the same file into 4 bytes
 * per pixel (R, G, B, A). Null on any failure (also a file above 256 MiB
 * or a JPEG the packaged decoder would mishandle); the caller frees the
 * pixels with free_image_rgba. The file is left open. */
uint8_t* image_decode_rgba_file(FILE* file, int32_t max_side, int32_t* width, int32_t* height);

/* The same checks for the file at path, decoded with the file's own number
 * of channels (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA) into *channels. */
uint8_t* decode_image_native(const char* path, int32_t max_side, int32_t* width, int32_t* height,
                             int32_t* channels);

/* Null for a null or empty path or a failed decode; the sizes are stored
 * where the pointers are not null. */
uint8_t* decode_image_rgba(const char* path, int32_t* width, int32_t* height);
void free_image_rgba(uint8_t* pixels);

/* Decodes started since the start (a refused probe starts none). */
uint64_t image_decodes_started(void);

#ifdef __cplusplus
}
#endif

#endif

/* The program's own PNG writer: 8-bit RGB, one IDAT of stored (uncompressed)
 * deflate blocks. Used for failing picture tests and the headless capture. */
#ifndef QUILLON_CONSOLE_PNG_WRITER_H
#define QUILLON_CONSOLE_PNG_WRITER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Adler-32 as zlib computes it (SSE2 for long inputs). */
uint32_t adler32_update(uint32_t adler, const uint8_t* data, size_t length);
/* Test seam: 1 makes every input take the plain byte loop. */
void adler32_force_plain(int on);

/* Bytes of the PNG file for a width x height RGB image. */
size_t png_encoded_size(uint32_t width, uint32_t height);

/* Encodes rows of width x 3 RGB bytes (stride bytes apart) into out, which
 * must hold png_encoded_size bytes; returns the bytes written, 0 when the
 * image is empty or too large. */
size_t png_encode_rgb(const uint8_t* rgb, size_t stride, uint32_t width, uint32_t height,
                      uint8_t* out, size_t capacity);

/* Writes an RGB image (stride bytes per row) to path; 0 on success, -1 on
 * failure with errno set, no cut file left at path. */
int png_write_rgb(const char* path, const uint8_t* rgb, size_t stride, uint32_t width,
                  uint32_t height);

/* The same, encoding into *buffer (*capacity bytes, grown with realloc when
 * too small; the caller frees it), so that a run of frames reuses one
 * buffer. */
int png_write_rgb_reusing(const char* path, const uint8_t* rgb, size_t stride, uint32_t width,
                          uint32_t height, uint8_t** buffer, size_t* capacity);

/* Writes a picture of 32-bit 0x00RRGGBB pixels (pitch in bytes); 0 on
 * success, -1 on failure. */
int png_write_xrgb32(const char* path, const uint32_t* pixels, size_t pitch, uint32_t width,
                     uint32_t height);

#ifdef __cplusplus
}
#endif

#endif

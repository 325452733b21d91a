/* A check run before stb_image sees a JPEG: the packaged decoder (v2.27)
 * builds a Huffman table from its code counts without checking that they
 * total at most 256, and writes past the table when they do. */
#ifndef QUILLON_GPU_IMAGE_JPEG_GUARD_H
#define QUILLON_GPU_IMAGE_JPEG_GUARD_H

#include <stddef.h>
#include <stdint.h>

/* False when the bytes are a JPEG with a Huffman table of more than 256
 * codes anywhere in the stream; true otherwise (also for other formats). */
bool jpeg_huffman_tables_sane(const uint8_t* data, size_t size);

#endif

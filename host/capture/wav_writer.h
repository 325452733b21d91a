/* The program's own WAV writer: 16-bit PCM, the 44-byte RIFF header written
 * first with an empty data chunk and rewritten with the real length when the
 * file is finished. */
#ifndef QUILLON_HOST_WAV_WRITER_H
#define QUILLON_HOST_WAV_WRITER_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WAV_HEADER_BYTES 44

typedef struct WavWriter {
  FILE* file;
  uint32_t rate;
  uint16_t channels;
  uint64_t data_bytes;
} WavWriter;

/* Fills the 44-byte header for 16-bit PCM of the given data length. */
void wav_header_fill(uint8_t out[WAV_HEADER_BYTES], uint32_t rate, uint16_t channels,
                     uint32_t data_bytes);
/* Creates the file and writes the header with a data length of 0; false
 * with errno saying why when either fails. */
bool wav_open(WavWriter* w, const char* path, uint32_t rate, uint16_t channels);
/* Appends frames of interleaved 16-bit samples (channels per frame); false
 * with errno saying why on a short write. */
bool wav_write_frames(WavWriter* w, const int16_t* samples, size_t frames);
/* Rewrites the header with the length of the whole frames the file holds
 * (at most data_bytes; a part frame a cut write left is removed), leaves
 * that length in data_bytes, and closes; false with errno saying why when
 * any of it failed. The writer is closed afterwards in every case. */
bool wav_finish(WavWriter* w);

#ifdef __cplusplus
}
#endif

#endif

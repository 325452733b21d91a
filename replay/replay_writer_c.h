/* A flat C interface over the replay writer for callers that keep plain
 * handles. Every entry point checks its arguments and turns the writer's
 * refusals into one sticky error text; after the first failure a handle only
 * reports. */
#ifndef QUILLON_REPLAY_REPLAY_WRITER_C_H
#define QUILLON_REPLAY_REPLAY_WRITER_C_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ReplayWriterHandle ReplayWriterHandle;

typedef struct ReplayFramePart {
  const void* data;
  uint64_t size;
  uint8_t reuse; /* unchanged since the last frame: repeat its hash */
} ReplayFramePart;

typedef struct ReplaySidecar {
  const char* source;
  const char* destination;
} ReplaySidecar;

typedef struct ReplayInlineText {
  const char* content;
  const char* destination;
} ReplayInlineText;

/* Format 0 tagged, 1 rotating, 2 fnv32; capacity 0 takes the format's
 * default. Null on any failure. */
ReplayWriterHandle* replay_writer_open(int format, uint64_t capacity);
ReplayWriterHandle* replay_writer_open_default(void);

int replay_writer_begin(ReplayWriterHandle* handle, const char* path, const char* initial_text,
                        const ReplaySidecar* sidecars, size_t sidecar_count, const ReplayInlineText* texts,
                        size_t text_count);
int replay_writer_begin_config_text(ReplayWriterHandle* handle, const char* path, const char* initial_text,
                                    const char* config_text, const char* mod_manifest_path,
                                    const char* mod_text);
int replay_writer_begin_config_file(ReplayWriterHandle* handle, const char* path, const char* initial_text,
                                    const char* config_path, const char* mod_manifest_path,
                                    const char* mod_text);
int replay_writer_chunk(ReplayWriterHandle* handle, const void* data, size_t size);
int replay_writer_raw(ReplayWriterHandle* handle, const void* data, size_t size);
int replay_writer_frame(ReplayWriterHandle* handle, uint64_t frame, const ReplayFramePart* parts, size_t count);
int replay_writer_line(ReplayWriterHandle* handle, const char* text);
int replay_writer_hashes(ReplayWriterHandle* handle, uint32_t frame, const uint32_t* hashes);
int replay_writer_remove(ReplayWriterHandle* handle, const char* path);
int replay_writer_end(ReplayWriterHandle* handle);

/* The first error, else the writer's own status text; null when all is well. */
const char* replay_writer_error(const ReplayWriterHandle* handle);
/* Writes everything queued, frees the handle; the first error or null. */
const char* replay_writer_close(ReplayWriterHandle* handle);

#ifdef __cplusplus
}
#endif

#endif

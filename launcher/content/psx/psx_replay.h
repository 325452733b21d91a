/* The check of a PlayStation title's replay file: its name, its header and
 * the chunk area, summarised for the start-option list. The recorded frames
 * themselves are never read. */
#ifndef QUILLON_LAUNCHER_CONTENT_PSX_REPLAY_H
#define QUILLON_LAUNCHER_CONTENT_PSX_REPLAY_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PSX_REPLAY_HEADER 28
#define PSX_REPLAY_LABEL 96

typedef struct ReplayFileSummary {
  uint32_t frame_count;
  uint32_t power_on; /* 0/1 */
  char label[PSX_REPLAY_LABEL + 1]; /* empty when no label chunk was taken */
  uint8_t codegen_hash_found;
  uint8_t pad[2];
  uint32_t codegen_hash;
  uint32_t thumbnail_offset; /* file offset of the first pixel byte; 0 = none */
  uint32_t thumbnail_width;
  uint32_t thumbnail_height;
} ReplayFileSummary;

/* Reads exactly `size` bytes at `offset`; false on a short read. */
typedef bool (*PsxReplayReadFn)(void* context, uint64_t offset, void* out, size_t size);

/* Whether a file name follows the replay naming rule. */
bool psx_replay_name_ok(const char* name);

/* The header and chunk checks over a file of `file_size` bytes reached
 * through `read`; true (with the summary filled) when it is a replay. */
bool psx_replay_check(PsxReplayReadFn read, void* context, uint64_t file_size, ReplayFileSummary* summary);

/* The same over the first `size` bytes of a file of `file_size` bytes held
 * in memory (reads past `size` are short). */
bool psx_replay_check_bytes(const uint8_t* data, size_t size, uint64_t file_size, ReplayFileSummary* summary);

/* A file of the replays folder: its name, then (full path at most 511
 * bytes, a non-empty regular file) its content. The modification time in
 * seconds is written to `modified`. */
bool psx_replay_read_file(const char* name, const char* path, ReplayFileSummary* summary, int64_t* modified);

#ifdef __cplusplus
}
#endif

#endif

/* The program's one whole-file writer: the bytes go to a temporary file
 * created exclusively beside the target, which is flushed, synced and
 * closed before it is published, so nobody ever sees a half-written target.
 * Three publish modes: replace whatever is there (rename), create without
 * ever overwriting (hard link), or create the target itself and write it in
 * place. Results are 1 for success and 0 (or null) for failure; nothing is
 * printed. No dependencies beyond the C library. */
#ifndef QUILLON_REPLAY_ATOMIC_FILE_H
#define QUILLON_REPLAY_ATOMIC_FILE_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum AtomicPublishMode {
  ATOMIC_PUBLISH_REPLACE = 0,      /* temporary "%s.tmp-%lu-%p-%u", 0666 less the umask; rename */
  ATOMIC_PUBLISH_NO_OVERWRITE = 1, /* same name, 0600; hard link, fails when the target exists */
  ATOMIC_PUBLISH_IN_PLACE = 2      /* the target itself, created exclusively, 0600 */
} AtomicPublishMode;

/* One write in progress, owned by the caller from open until commit or
 * discard (both release it). */
typedef struct AtomicFile {
  FILE* stream;      /* null once closed */
  char* target;      /* absolute */
  char* temp_path;   /* the target itself in mode in_place */
  uint64_t capacity; /* the most bytes that may be written in total */
  uint64_t written;
  uint32_t failed;      /* set by the first failed append or flush */
  uint32_t remove_temp; /* temp_path is deleted on release */
  uint32_t mode;        /* AtomicPublishMode */
} AtomicFile;

AtomicFile* atomic_file_open(const char* path, uint64_t capacity, AtomicPublishMode mode);
AtomicFile* atomic_file_open_replace(const char* path, uint64_t capacity);
AtomicFile* atomic_file_open_new(const char* path, uint64_t capacity);
int atomic_file_append(AtomicFile* file, const void* data, uint64_t length);
int atomic_file_flush(AtomicFile* file);
/* Durable, published and released; 1 only when all of it succeeded. */
int atomic_file_commit(AtomicFile* file);
/* Released without publishing; accepts null. */
void atomic_file_discard(AtomicFile* file);

int atomic_file_write_mode(const char* path, const void* data, uint64_t length, AtomicPublishMode mode);
int atomic_file_write(const char* path, const void* data, uint64_t length);
int atomic_file_write_new(const char* path, const void* data, uint64_t length);
int atomic_file_write_in_place(const char* path, const void* data, uint64_t length);

/* The absolute form of path against the working folder cwd: a path that
 * starts with '/' unchanged, else cwd, one '/' (none when cwd ends in one)
 * and path. A heap text, or null on a null argument or no memory. */
char* atomic_file_absolute(const char* path, const char* cwd);

/* The file calls the writer makes; tests replace them to inject faults.
 * A null table (or a null slot) is the C library's own call. */
typedef struct AtomicFileCalls {
  FILE* (*fopen_call)(const char* path, const char* mode);
  int (*open_call)(const char* path, int flags, mode_t mode);
  FILE* (*fdopen_call)(int fd, const char* mode);
  size_t (*fwrite_call)(const void* data, size_t size, size_t count, FILE* stream);
  ssize_t (*write_call)(int fd, const void* data, size_t length);
  int (*fflush_call)(FILE* stream);
  int (*fsync_call)(int fd);
  int (*fclose_call)(FILE* stream);
  int (*rename_call)(const char* from, const char* to);
  int (*link_call)(const char* from, const char* to);
  int (*unlink_call)(const char* path);
  char* (*getcwd_call)(char* buffer, size_t size);
} AtomicFileCalls;
void atomic_file_calls_set(const AtomicFileCalls* calls);
/* The C library's calls, for a test table that passes most of them on. */
const AtomicFileCalls* atomic_file_system_calls(void);

#ifdef __cplusplus
}
#endif

#endif

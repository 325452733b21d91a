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
  ATOMIC_PUBLISH_NO_OVERWRITE = 1, /* same name, 0600 (or the options' permissions); hard link, fails when the target exists */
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
  uint32_t flags;       /* AtomicFileFlags */
  char* backup;         /* where the target is kept before the rename; null: nowhere */
} AtomicFile;

/* How a replace write may differ from the unique, exclusive temporary file
 * and the sync before the rename. */
typedef enum AtomicFileFlags {
  /* Published without fsync: a file rewritten every few seconds on a thread
   * that must not stall, whose loss in a power cut costs nothing. */
  ATOMIC_FILE_NO_SYNC = 1u << 0,
  /* A temporary file written whole whose rename failed stays behind. */
  ATOMIC_FILE_KEEP_UNPUBLISHED = 1u << 1
} AtomicFileFlags;

typedef struct AtomicFileOptions {
  /* Null: the unique temporary name. Else the temporary file is the target
   * followed by this suffix, opened truncating (a left-over one is reused;
   * a link or a folder there fails the open), for files whose temporary
   * name others know. */
  const char* temp_suffix;
  mode_t permissions; /* of a new temporary file, less the umask; 0 is 0666 */
  uint32_t flags;     /* AtomicFileFlags */
  /* Non-null: at commit, before the new bytes are published, the target as
   * it stands (when there is one) is kept as the target followed by this
   * suffix, itself written through a temporary file, sync and rename
   * (atomic_file_copy); when that fails nothing is published. */
  const char* backup_suffix;
} AtomicFileOptions;

/* What a commit reached; errno tells why it stopped. */
typedef enum AtomicCommitStatus {
  ATOMIC_COMMIT_DONE = 1,
  ATOMIC_COMMIT_UNWRITTEN = 0,  /* the bytes did not all reach the disk; nothing published */
  ATOMIC_COMMIT_UNPUBLISHED = 2, /* written whole, but the rename or link failed */
  ATOMIC_COMMIT_UNBACKED = 3     /* written whole, but the backup could not be kept; nothing published */
} AtomicCommitStatus;

AtomicFile* atomic_file_open(const char* path, uint64_t capacity, AtomicPublishMode mode);
AtomicFile* atomic_file_open_replace(const char* path, uint64_t capacity);
AtomicFile* atomic_file_open_new(const char* path, uint64_t capacity);
/* Mode replace with options; null options are the defaults. */
AtomicFile* atomic_file_open_options(const char* path, uint64_t capacity, const AtomicFileOptions* options);
int atomic_file_append(AtomicFile* file, const void* data, uint64_t length);
int atomic_file_flush(AtomicFile* file);
/* Durable, published and released; 1 only when all of it succeeded. */
int atomic_file_commit(AtomicFile* file);
/* The same, saying which step failed. */
AtomicCommitStatus atomic_file_commit_status(AtomicFile* file);
/* Released without publishing; accepts null. */
void atomic_file_discard(AtomicFile* file);

int atomic_file_write_mode(const char* path, const void* data, uint64_t length, AtomicPublishMode mode);
int atomic_file_write(const char* path, const void* data, uint64_t length);
int atomic_file_write_new(const char* path, const void* data, uint64_t length);
int atomic_file_write_in_place(const char* path, const void* data, uint64_t length);
int atomic_file_write_options(const char* path, const void* data, uint64_t length, const AtomicFileOptions* options);
/* Mode no-overwrite with the options' permissions and flags (the temporary
 * name is always the unique one, and nothing is backed up). */
int atomic_file_write_new_options(const char* path, const void* data, uint64_t length,
                                  const AtomicFileOptions* options);

/* Gives the temporary file of an open write the mode mode. 1 on success,
 * also where the file system keeps no modes (fchmod's ENOSYS, EPERM or
 * EOPNOTSUPP); else 0 with errno telling why. */
int atomic_file_set_mode(AtomicFile* file, mode_t mode);

/* Copies the regular file from, whole, to a file published at to in mode
 * replace. 1 on success; else 0 with errno telling why (ENOENT: from does
 * not exist; EISDIR or EINVAL: from is a folder or not a regular file;
 * EFBIG: from grew while it was copied). A FIFO or device is never read. */
int atomic_file_copy(const char* from, const char* to);

/* Publishes a file a callback wrote by name at temp_path: synced, then
 * renamed over path; on failure temp_path is deleted. 1 on success. */
int atomic_file_publish(const char* temp_path, const char* path);

/* Removes the temporary files of target ("<target>.tmp-<pid>-...-<n>")
 * that writers killed before their rename left behind, only those whose
 * process is gone; for a writer that makes its temporary files itself in
 * that form. Opening target for a write here does the same. */
void atomic_file_remove_stale(const char* target);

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
  int (*fchmod_call)(int fd, mode_t mode);
} AtomicFileCalls;
void atomic_file_calls_set(const AtomicFileCalls* calls);
/* The C library's calls, for a test table that passes most of them on. */
const AtomicFileCalls* atomic_file_system_calls(void);

#ifdef __cplusplus
}
#endif

#endif

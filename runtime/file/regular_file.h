/* Reading a file a user named, whole, only when it is a regular file: a
 * FIFO, device or folder named in its place is refused without blocking.
 * No dependencies beyond the C library. */
#ifndef QUILLON_REPLAY_REGULAR_FILE_H
#define QUILLON_REPLAY_REGULAR_FILE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum RegularFileStatus {
  REGULAR_FILE_OK = 0,
  REGULAR_FILE_SYSTEM_ERROR = 1, /* the open failed; errno tells why */
  REGULAR_FILE_DIRECTORY = 2,
  REGULAR_FILE_NOT_REGULAR = 3,
  REGULAR_FILE_TOO_LARGE = 4,    /* larger than the caller's limit */
  REGULAR_FILE_NO_MEMORY = 5,
  REGULAR_FILE_READ_FAILED = 6   /* opened, then reading failed; errno tells why */
} RegularFileStatus;

/* The whole file in a malloc'd buffer (free it; never null on success, even
 * for an empty file) and its length; the size is checked against limit
 * before anything is read. On failure *bytes is null, *length the size when
 * known, and errno is kept for the system's failures. */
RegularFileStatus regular_file_read(const char* path, uint64_t limit, uint8_t** bytes, uint64_t* length);

/* The checks of regular_file_read without reading: the size of path when
 * it opens as a regular file (REGULAR_FILE_OK), else why not. */
RegularFileStatus regular_file_size(const char* path, uint64_t* size);

/* "a directory", "not a regular file", "too large", "out of memory", or the
 * text of err for a system error. */
const char* regular_file_status_text(RegularFileStatus status, int err);

#ifdef __cplusplus
}
#endif

#endif

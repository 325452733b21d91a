/*
 * Opens a path, checks the type on the descriptor rather than on the name, and then reports the
 * size or reads the contents. Both public calls go through open_regular, which hands back an open
 * descriptor only together with REGULAR_FILE_OK; closing it is then up to them.
 */
#include "runtime/file/regular_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* close may overwrite errno, so the cause is kept across it. */
static RegularFileStatus failed(int fd, RegularFileStatus status) {
  const int err = errno;
  if (fd >= 0) close(fd);
  errno = err;
  return status;
}

/* The file opened without blocking and checked to be a regular file; its
 * descriptor and size, or -1 with *status telling why. */
static int open_regular(const char* path, uint64_t* size, RegularFileStatus* status) {
  *size = 0;
  if (!path || !*path) {
    errno = ENOENT;
    *status = REGULAR_FILE_SYSTEM_ERROR;
    return -1;
  }
  /* O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type
   * is then checked on what was opened. */
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *status = errno == EISDIR ? REGULAR_FILE_DIRECTORY : REGULAR_FILE_SYSTEM_ERROR;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) *status = failed(fd, REGULAR_FILE_READ_FAILED);
  else if (S_ISDIR(st.st_mode)) *status = failed(fd, REGULAR_FILE_DIRECTORY);
  else if (!S_ISREG(st.st_mode)) *status = failed(fd, REGULAR_FILE_NOT_REGULAR);
  else {
    *size = (uint64_t)st.st_size;
    *status = REGULAR_FILE_OK;
    return fd;
  }
  return -1;
}

RegularFileStatus regular_file_size(const char* path, uint64_t* size) {
  RegularFileStatus status;
  const int fd = open_regular(path, size, &status);
  if (fd >= 0) close(fd);
  return status;
}

RegularFileStatus regular_file_read(const char* path, uint64_t limit, uint8_t** bytes, uint64_t* length) {
  *bytes = NULL;
  *length = 0;
  RegularFileStatus status;
  uint64_t size;
  const int fd = open_regular(path, &size, &status);
  if (fd < 0) return status;
  *length = size;
  /* The length is already set, so a file refused here still reports its size. The SIZE_MAX bound
     keeps the casts to size_t below from truncating. */
  if (size > limit || size > (uint64_t)SIZE_MAX - 1) return failed(fd, REGULAR_FILE_TOO_LARGE);
  /* malloc(0) may return null, which would pass for no memory; one byte avoids that for an empty
     file. */
  uint8_t* data = (uint8_t*)malloc(size ? (size_t)size : 1);
  if (!data) return failed(fd, REGULAR_FILE_NO_MEMORY);
  uint64_t got = 0;
  /* A read may return less than asked: of 10 bytes, after 4 arrive the next asks for 6 at data +
     4. Bytes added after the size was taken are left out. */
  while (got < size) {
    const ssize_t n = read(fd, data + got, (size_t)(size - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO; /* the file shrank under us */
      free(data);
      return failed(fd, REGULAR_FILE_READ_FAILED);
    }
    got += (uint64_t)n;
  }
  close(fd);
  *bytes = data;
  return REGULAR_FILE_OK;
}

const char* regular_file_status_text(RegularFileStatus status, int err) {
  switch (status) {
    case REGULAR_FILE_OK: return "";
    case REGULAR_FILE_DIRECTORY: return "a directory";
    case REGULAR_FILE_NOT_REGULAR: return "not a regular file";
    case REGULAR_FILE_TOO_LARGE: return "too large";
    case REGULAR_FILE_NO_MEMORY: return "out of memory";
    /* System errors and failed reads end here, so err must be the errno of that failure. */
    default: return strerror(err);
  }
}

#include "runtime/file/user_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>


/* The file a write of path goes to (a heap text: the link's target, or path
 * itself) and whether it exists yet; null with the status when none may be
 * written. */
static char* write_target(const char* path, int* exists, struct stat* st, UserFileStatus* status) {
  *exists = 0;
  *status = USER_FILE_SYSTEM_ERROR;
  if (!path || !*path) {
    errno = ENOENT;
    return NULL;
  }
  struct stat link;
  char* target = NULL;
  if (lstat(path, &link) != 0) {
    if (errno != ENOENT) return NULL;
    target = strdup(path);
    if (!target) return NULL;
    /* A missing file is made, when its folder takes it. */
    const char* slash = strrchr(target, '/');
    int ok;
    if (!slash) {
      ok = access(".", W_OK | X_OK) == 0;
    } else if (slash == target) {
      ok = access("/", W_OK | X_OK) == 0;
    } else {
      *(char*)slash = 0;
      ok = access(target, W_OK | X_OK) == 0;
      *(char*)slash = '/';
    }
    if (!ok) {
      const int err = errno;
      free(target);
      errno = err;
      return NULL;
    }
    *status = USER_FILE_OK;
    return target;
  }
  if (S_ISLNK(link.st_mode)) {
    target = realpath(path, NULL);
    if (!target) {
      if (errno == ENOENT) *status = USER_FILE_DANGLING_LINK;
      return NULL;
    }
  } else {
    target = strdup(path);
    if (!target) return NULL;
  }
  if (stat(target, st) != 0) {
    const int err = errno;
    free(target);
    errno = err;
    return NULL;
  }
  UserFileStatus refused = USER_FILE_OK;
  if (S_ISDIR(st->st_mode)) refused = USER_FILE_DIRECTORY;
  else if (!S_ISREG(st->st_mode)) refused = USER_FILE_NOT_REGULAR;
  else if (access(target, W_OK) != 0) refused = errno == EACCES ? USER_FILE_READ_ONLY : USER_FILE_SYSTEM_ERROR;
  if (refused != USER_FILE_OK) {
    const int err = errno;
    free(target);
    errno = err;
    *status = refused;
    return NULL;
  }
  *exists = 1;
  *status = USER_FILE_OK;
  return target;
}

UserFileStatus user_file_check(const char* path) {
  int exists = 0;
  struct stat st;
  UserFileStatus status;
  char* target = write_target(path, &exists, &st, &status);
  free(target);
  return status;
}

/* The text into the file itself, for a folder that takes no temporary file
 * while the file may be written. */
static int write_in_place(const char* target, const void* data, uint64_t length) {
  const int fd = open(target, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  int ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) == 0;
  const char* p = (const char*)data;
  uint64_t left = ok ? length : 0;
  while (left > 0) {
    const ssize_t n = write(fd, p, left > (uint64_t)SSIZE_MAX ? (size_t)SSIZE_MAX : (size_t)left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = 0;
      break;
    }
    p += n;
    left -= (uint64_t)n;
  }
  const int err = errno;
  if (close(fd) != 0) ok = 0;
  if (!ok) errno = err ? err : EIO;
  return ok;
}

UserFileStatus user_file_write(const char* path, const void* data, uint64_t length) {
  return user_file_write_options(path, data, length, NULL);
}

UserFileStatus user_file_write_options(const char* path, const void* data, uint64_t length,
                                       const AtomicFileOptions* options) {
  if (!data && length) {
    errno = EINVAL;
    return USER_FILE_SYSTEM_ERROR;
  }
  int exists = 0;
  struct stat st;
  UserFileStatus status;
  char* target = write_target(path, &exists, &st, &status);
  if (!target) return status;
  int ok = 0;
  AtomicFile* f = atomic_file_open_options(target, length, options);
  if (f) {
    /* The rewritten file keeps who may read it. */
    if (exists && f->stream && fchmod(fileno(f->stream), st.st_mode & 07777) != 0) {
      atomic_file_discard(f);
      f = NULL;
    } else if (atomic_file_append(f, data, length)) {
      ok = atomic_file_commit(f);
    } else {
      atomic_file_discard(f);
    }
  } else if (exists && (errno == EACCES || errno == EPERM)) {
    /* A folder that takes no new file: the file itself, which may be
     * written, takes the text. */
    ok = write_in_place(target, data, length);
  }
  const int err = errno;
  free(target);
  errno = err;
  return ok ? USER_FILE_OK : USER_FILE_SYSTEM_ERROR;
}

const char* user_file_status_text(UserFileStatus status, int err) {
  switch (status) {
    case USER_FILE_OK: return "";
    case USER_FILE_NOT_REGULAR: return "not a regular file";
    case USER_FILE_DIRECTORY: return "a directory";
    case USER_FILE_DANGLING_LINK: return "a link to a missing file";
    case USER_FILE_READ_ONLY: return "the file is read-only";
    default: return strerror(err);
  }
}

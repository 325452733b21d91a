#include "runtime/file/user_file.h"

#include <errno.h>
#include <stdio.h>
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
    /* A missing file is made, when its folder takes it and is the running
     * user's own: root's run never leaves a file of root's in a user's
     * folder, nor one user's run a file in another's. */
    const char* slash = strrchr(target, '/');
    int ok;
    struct stat folder;
    if (!slash) {
      ok = access(".", W_OK | X_OK) == 0 && stat(".", &folder) == 0;
    } else if (slash == target) {
      ok = access("/", W_OK | X_OK) == 0 && stat("/", &folder) == 0;
    } else {
      *(char*)slash = 0;
      ok = access(target, W_OK | X_OK) == 0 && stat(target, &folder) == 0;
      *(char*)slash = '/';
    }
    if (ok && folder.st_uid != geteuid()) {
      free(target);
      /* Which it is: a folder open to every user (/tmp) or another's own. */
      *status = (folder.st_mode & S_IWOTH) ? USER_FILE_SHARED_FOLDER : USER_FILE_OTHER_FOLDER;
      errno = EACCES;
      return NULL;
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
  else if (access(target, W_OK) != 0) {
    /* What keeps this user out: a mode that lets no one write the file, or
     * one that lets its owner alone, who is another user. */
    if (errno != EACCES) refused = USER_FILE_SYSTEM_ERROR;
    else if (st->st_uid != geteuid() && (st->st_mode & S_IWUSR)) refused = USER_FILE_OTHER_OWNER;
    else refused = USER_FILE_READ_ONLY;
  }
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

#define REFUSED_MAX 16
#define REFUSAL_SIZE 160

/* A file is known by its place and its inode, so that a new file that
 * takes a removed one's inode elsewhere is not refused. */
static struct {
  dev_t dev;
  ino_t ino;
  char* place;
  char why[REFUSAL_SIZE];
} g_refused[REFUSED_MAX];
static int g_refused_count;

void user_file_refuse(const char* path, const char* why) {
  struct stat st;
  if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode) || user_file_refusal(path)) return;
  char* place = realpath(path, NULL);
  if (!place) return;
  // Past the table's end the newest entry gives way; a file is seldom refused.
  const int at = g_refused_count < REFUSED_MAX ? g_refused_count++ : REFUSED_MAX - 1;
  free(g_refused[at].place);
  g_refused[at].dev = st.st_dev;
  g_refused[at].ino = st.st_ino;
  g_refused[at].place = place;
  snprintf(g_refused[at].why, REFUSAL_SIZE, "%s", why && why[0] ? why : "it could not be read whole");
}

void user_file_accept(const char* path) {
  struct stat st;
  if (!path || g_refused_count == 0 || stat(path, &st) != 0) return;
  char* place = realpath(path, NULL);
  if (!place) return;
  for (int i = 0; i < g_refused_count;) {
    if (g_refused[i].dev == st.st_dev && g_refused[i].ino == st.st_ino && strcmp(g_refused[i].place, place) == 0) {
      free(g_refused[i].place);
      g_refused[i] = g_refused[--g_refused_count];
      g_refused[g_refused_count].place = NULL;
    } else {
      ++i;
    }
  }
  free(place);
}

const char* user_file_refusal(const char* path) {
  struct stat st;
  if (!path || g_refused_count == 0 || stat(path, &st) != 0) return NULL;
  char* place = realpath(path, NULL);
  if (!place) return NULL;
  const char* why = NULL;
  for (int i = 0; i < g_refused_count && !why; ++i)
    if (g_refused[i].dev == st.st_dev && g_refused[i].ino == st.st_ino && strcmp(g_refused[i].place, place) == 0)
      why = g_refused[i].why;
  free(place);
  return why;
}

UserFileStatus user_file_check(const char* path) {
  if (user_file_refusal(path)) return USER_FILE_UNREAD;
  int exists = 0;
  struct stat st;
  UserFileStatus status;
  char* target = write_target(path, &exists, &st, &status);
  free(target);
  return status;
}

/* The text into the file itself, for a folder that takes no temporary file
 * while the file may be written. The room for the new text is taken past
 * the old end before any old byte is touched, so a full disk leaves the
 * file as it was; the new text then goes over the old from the start, and
 * the file is cut to its length only once all of it is written. */
static int write_in_place(const char* target, const struct stat* looked, const void* data, uint64_t length) {
  const int fd = open(target, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  int ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  int err = ok ? 0 : errno;
  /* The file opened is the one looked at: a folder of the path swapped
   * for a link meanwhile (another user's, while root writes) is refused. */
  if (ok && (st.st_dev != looked->st_dev || st.st_ino != looked->st_ino || st.st_uid != looked->st_uid)) {
    ok = 0;
    err = ESTALE;
  }
  if (ok && length > (uint64_t)st.st_size) {
    const int rc = posix_fallocate(fd, st.st_size, (off_t)(length - (uint64_t)st.st_size));
    if (rc != 0) {
      // Whatever part of the room was taken goes again.
      const int undone = ftruncate(fd, st.st_size);
      (void)undone;
      ok = 0;
      err = rc;
    }
  }
  const char* p = (const char*)data;
  uint64_t left = ok ? length : 0;
  off_t at = 0;
  while (left > 0) {
    const ssize_t n = pwrite(fd, p, left > (uint64_t)SSIZE_MAX ? (size_t)SSIZE_MAX : (size_t)left, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = 0;
      err = n < 0 ? errno : EIO;
      break;
    }
    p += n;
    at += n;
    left -= (uint64_t)n;
  }
  if (ok && ftruncate(fd, (off_t)length) != 0) {
    ok = 0;
    err = errno;
  }
  if (ok && fsync(fd) != 0) {
    ok = 0;
    err = errno;
  }
  if (close(fd) != 0 && ok) {
    ok = 0;
    err = errno;
  }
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
  if (user_file_refusal(path)) return USER_FILE_UNREAD;
  int exists = 0;
  struct stat st;
  UserFileStatus status;
  char* target = write_target(path, &exists, &st, &status);
  if (!target) return status;
  int ok = 0;
  /* Another user's file (root writing a user's, a file another user left
   * open to writing) is rewritten in place: a new file would be this
   * user's, and nothing of this user's is made in the other's folder. */
  const int others = exists && st.st_uid != geteuid();
  AtomicFile* f = others ? NULL : atomic_file_open_options(target, length, options);
  if (others) {
    ok = write_in_place(target, &st, data, length);
  } else if (f) {
    /* The rewritten file keeps who may read it, where its disk keeps modes. */
    if (exists && f->stream && !atomic_file_set_mode(f, st.st_mode & 07777)) {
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
    ok = write_in_place(target, &st, data, length);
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
    case USER_FILE_UNREAD: return "it could not be read whole";
    case USER_FILE_OTHER_OWNER: return "the file belongs to another user";
    case USER_FILE_OTHER_FOLDER: return "its folder belongs to another user; a new file is made only in a folder of your own";
    case USER_FILE_SHARED_FOLDER: return "its folder is open to every user; a new file is made only in a folder of your own";
    default: return strerror(err);
  }
}

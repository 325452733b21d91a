#include "runtime/file/user_file.h"

#include "runtime/file/link_walk.h"

#include <errno.h>
#include <stdio.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>


/* Whether the walk's file may be written, or why not: a missing one only
 * in a folder this user may write that is the user's own and open to no
 * other user. */
static UserFileStatus judge_target(const LinkWalk* w) {
  const struct stat* folder = &w->folder_st;
  if (!w->exists) {
    if (faccessat(w->folder, ".", W_OK | X_OK, 0) != 0) return USER_FILE_SYSTEM_ERROR;
    /* Root's run never leaves a file of root's in a user's folder, nor one
     * user's run a file in another's or where others may swap it. */
    if (folder->st_mode & S_IWOTH) return USER_FILE_SHARED_FOLDER;
    if (folder->st_uid != geteuid()) return USER_FILE_OTHER_FOLDER;
    if (folder_open_to_others(folder)) return USER_FILE_GROUP_FOLDER;
    return USER_FILE_OK;
  }
  const struct stat* st = &w->st;
  if (S_ISDIR(st->st_mode)) return USER_FILE_DIRECTORY;
  if (!S_ISREG(st->st_mode)) return USER_FILE_NOT_REGULAR;
  if (faccessat(w->folder, w->name, W_OK, 0) != 0) {
    /* What keeps this user out: a mode that lets no one write the file, or
     * one that lets its owner alone, who is another user. */
    if (errno != EACCES) return USER_FILE_SYSTEM_ERROR;
    if (st->st_uid != geteuid() && (st->st_mode & S_IWUSR)) return USER_FILE_OTHER_OWNER;
    return USER_FILE_READ_ONLY;
  }
  return USER_FILE_OK;
}

static UserFileStatus walk_status(LinkWalkStatus status) {
  switch (status) {
    case LINK_WALK_OK: return USER_FILE_OK;
    case LINK_WALK_DANGLING: return USER_FILE_DANGLING_LINK;
    case LINK_WALK_FOREIGN_LINK: return USER_FILE_FOREIGN_LINK;
    case LINK_WALK_ESCAPING_LINK: return USER_FILE_ESCAPING_LINK;
    case LINK_WALK_SHARED_LINK: return USER_FILE_SHARED_LINK;
    default: return USER_FILE_SYSTEM_ERROR;
  }
}

/* The walk to the file a write of path goes to, and whether it may be
 * written; the walk is open only on USER_FILE_OK. */
static UserFileStatus write_target(const char* path, LinkWalk* w) {
  UserFileStatus status = walk_status(link_walk(path, w));
  if (status == USER_FILE_OK) status = judge_target(w);
  if (status != USER_FILE_OK) link_walk_close(w);
  return status;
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
  LinkWalk w;
  const UserFileStatus status = write_target(path, &w);
  link_walk_close(&w);
  return status;
}

UserFileStatus user_file_links(const char* path) {
  LinkWalk w;
  const LinkWalkStatus status = link_walk(path, &w);
  link_walk_close(&w);
  return status == LINK_WALK_SYSTEM_ERROR || status == LINK_WALK_DANGLING ? USER_FILE_OK : walk_status(status);
}

/* The text into the open file itself, for a folder that takes no temporary
 * file while the file may be written. The room for the new text is taken
 * past the old end before any old byte is touched, so a full disk leaves
 * the file as it was; the new text then goes over the old from the start,
 * and the file is cut to its length only once all of it is written. */
static int write_into(int fd, const void* data, uint64_t length) {
  struct stat st;
  int ok = fstat(fd, &st) == 0;
  int err = ok ? 0 : errno;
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

static int same_file(const struct stat* a, const struct stat* b) {
  return a->st_dev == b->st_dev && a->st_ino == b->st_ino && a->st_uid == b->st_uid;
}

/* The walk's file opened at the moment of the write, never through a link,
 * and written in place when it is still the one looked at (its owner
 * included): one swapped meanwhile is USER_FILE_REPLACED. A missing file
 * is made exclusively (when /proc cannot name the folder for the atomic
 * writer). */
static UserFileStatus write_in_place(const LinkWalk* w, const void* data, uint64_t length) {
  const int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (w->exists ? 0 : O_CREAT | O_EXCL);
  const int fd = openat(w->folder, w->name, flags, 0666);
  if (fd < 0) return errno == ELOOP || errno == EEXIST || (w->exists && errno == ENOENT) ? USER_FILE_REPLACED
                                                                                           : USER_FILE_SYSTEM_ERROR;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (w->exists && !same_file(&st, &w->st))) {
    close(fd);
    errno = ESTALE;
    return USER_FILE_REPLACED;
  }
  return write_into(fd, data, length) ? USER_FILE_OK : USER_FILE_SYSTEM_ERROR;
}

/* Whether the name still holds what the walk found (nothing, or the same
 * file), just before the new text is put in its place. */
static int name_unchanged(const LinkWalk* w) {
  struct stat now;
  if (fstatat(w->folder, w->name, &now, AT_SYMLINK_NOFOLLOW) != 0) return !w->exists && errno == ENOENT;
  return w->exists && same_file(&now, &w->st);
}

/* The whole regular file fd, at most limit bytes; the fd is closed. */
static UserFileStatus read_whole(int fd, uint64_t limit, uint8_t** bytes, uint64_t* length) {
  struct stat st;
  int err = 0;
  uint8_t* buf = NULL;
  size_t room = 0, used = 0;
  if (fstat(fd, &st) != 0) err = errno;
  else if ((uint64_t)st.st_size > limit || (uint64_t)st.st_size >= SIZE_MAX / 2) err = EFBIG;
  else if (!(buf = (uint8_t*)malloc(room = (size_t)st.st_size + 1))) err = ENOMEM;
  while (!err) {
    if (used + 1 == room) {
      /* Grown meanwhile: taken as far as the limit allows. */
      uint8_t* more = room > limit ? NULL : (uint8_t*)realloc(buf, room * 2);
      if (!more) {
        err = room > limit ? EFBIG : ENOMEM;
        break;
      }
      buf = more;
      room *= 2;
    }
    /* One byte is always left for the NUL after the text. */
    const ssize_t n = read(fd, buf + used, room - used - 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    else if (n == 0) break;
    else used += (size_t)n;
  }
  close(fd);
  if (!err) buf[used] = 0;
  if (err) {
    free(buf);
    errno = err;
    return USER_FILE_SYSTEM_ERROR;
  }
  *bytes = buf;
  *length = used;
  return USER_FILE_OK;
}

UserFileStatus user_file_read_for_write(const char* path, uint64_t limit, uint8_t** bytes, uint64_t* length,
                                        UserFileSeen* seen) {
  *bytes = NULL;
  *length = 0;
  UserFileSeen none = {0, 0, {0}};
  if (!seen) seen = &none;
  memset(seen, 0, sizeof *seen);
  if (!path || !path[0]) {
    errno = ENOENT;
    return USER_FILE_SYSTEM_ERROR;
  }
  LinkWalk w;
  const LinkWalkStatus walked = link_walk(path, &w);
  if (walked != LINK_WALK_OK) {
    const int err = errno;
    link_walk_close(&w);
    if (walked == LINK_WALK_DANGLING) {
      errno = ENOENT;
      return USER_FILE_SYSTEM_ERROR;
    }
    errno = err;
    return walk_status(walked);
  }
  UserFileStatus status = USER_FILE_SYSTEM_ERROR;
  if (!w.exists) {
    seen->known = 1;
    errno = ENOENT;
  } else if (S_ISDIR(w.st.st_mode)) {
    status = USER_FILE_DIRECTORY;
  } else if (!S_ISREG(w.st.st_mode)) {
    status = USER_FILE_NOT_REGULAR;
  } else {
    const int fd = openat(w.folder, w.name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 && errno == ELOOP) {
      /* A link put in the file's place since the walk. */
      errno = ESTALE;
      status = USER_FILE_REPLACED;
    } else if (fd >= 0 && (fstat(fd, &st) != 0 || !same_file(&st, &w.st))) {
      close(fd);
      errno = ESTALE;
      status = USER_FILE_REPLACED;
    } else if (fd >= 0) {
      status = read_whole(fd, limit, bytes, length);
      if (status == USER_FILE_OK) {
        seen->known = 1;
        seen->exists = 1;
        seen->st = st;
      }
    }
  }
  const int err = errno;
  link_walk_close(&w);
  errno = err;
  return status;
}

UserFileStatus user_file_write(const char* path, const void* data, uint64_t length) {
  return user_file_write_options(path, data, length, NULL);
}

static UserFileStatus write_file(const char* path, const void* data, uint64_t length,
                                 const AtomicFileOptions* options, const UserFileSeen* seen);

UserFileStatus user_file_write_seen(const char* path, const void* data, uint64_t length,
                                    const AtomicFileOptions* options, const UserFileSeen* seen) {
  return write_file(path, data, length, options, seen);
}

UserFileStatus user_file_write_options(const char* path, const void* data, uint64_t length,
                                       const AtomicFileOptions* options) {
  return write_file(path, data, length, options, NULL);
}

static UserFileStatus write_file(const char* path, const void* data, uint64_t length,
                                 const AtomicFileOptions* options, const UserFileSeen* seen) {
  if (!data && length) {
    errno = EINVAL;
    return USER_FILE_SYSTEM_ERROR;
  }
  if (user_file_refusal(path)) return USER_FILE_UNREAD;
  LinkWalk w;
  UserFileStatus status = write_target(path, &w);
  if (status != USER_FILE_OK) return status;
  if (seen && seen->known && (seen->exists != w.exists || (w.exists && !same_file(&w.st, &seen->st)))) {
    link_walk_close(&w);
    errno = ESTALE;
    return USER_FILE_REPLACED;
  }
  /* Another user's file (root writing a user's, a file another user left
   * open to writing) is rewritten in place: a new file would be this
   * user's, and nothing of this user's is made in the other's folder. The
   * atomic writer reaches the folder walked through /proc, so no folder
   * swapped on the way meanwhile redirects it. */
  char target[PATH_MAX + 64];
  const int others = w.exists && w.st.st_uid != geteuid();
  const int named = !others && link_walk_path(&w, NULL, target, sizeof target);
  AtomicFile* f = named ? atomic_file_open_options(target, length, options) : NULL;
  if (!named) {
    status = write_in_place(&w, data, length);
  } else if (f) {
    status = USER_FILE_SYSTEM_ERROR;
    /* The rewritten file keeps who may read it, where its disk keeps modes. */
    if (w.exists && f->stream && !atomic_file_set_mode(f, w.st.st_mode & 07777)) {
      atomic_file_discard(f);
    } else if (!atomic_file_append(f, data, length) || !atomic_file_flush(f)) {
      atomic_file_discard(f);
    } else if (!name_unchanged(&w)) {
      atomic_file_discard(f);
      errno = ESTALE;
      status = USER_FILE_REPLACED;
    } else if (atomic_file_commit(f)) {
      status = USER_FILE_OK;
    }
  } else if (w.exists && (errno == EACCES || errno == EPERM)) {
    /* A folder that takes no new file: the file itself, which may be
     * written, takes the text. */
    status = write_in_place(&w, data, length);
  } else {
    status = USER_FILE_SYSTEM_ERROR;
  }
  link_walk_close(&w);
  return status;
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
    case USER_FILE_GROUP_FOLDER:
      return "its folder is writable by a group that holds other users; a new file is made only in a folder of your own";
    case USER_FILE_FOREIGN_LINK:
      return "it is reached through a link that a third user made in another user's folder, which is not followed";
    case USER_FILE_ESCAPING_LINK:
      return "it is reached through a link in another user's folder to something that user does not own, which is not "
             "followed";
    case USER_FILE_SHARED_LINK:
      return "it is reached through a link another user made in a folder other users can write, which is not followed";
    case USER_FILE_REPLACED: return "the file was replaced by another while it was written; nothing was written";
    default: return strerror(err);
  }
}

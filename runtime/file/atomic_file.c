/*
 * Writes files so that a reader of the target finds the old content or the complete new one, by
 * filling a temporary beside the target and publishing it with a rename or a link. A handle is
 * opened, appended to up to a fixed capacity, then committed or discarded, and either of these
 * frees it. The in-place mode differs: it creates the target itself and writes straight into it.
 * System calls on the write path go through a replaceable process-wide table, so a test can make
 * any of those steps fail. The copy and whole-buffer helpers are built on the same handle.
 */
#include "runtime/file/atomic_file.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Plain functions with fixed signatures, since open is variadic and cannot be stored in the
// table's pointer type as it is.
static FILE* sys_fopen(const char* p, const char* m) { return fopen(p, m); }
static int sys_open(const char* p, int f, mode_t m) { return open(p, f, m); }
static FILE* sys_fdopen(int fd, const char* m) { return fdopen(fd, m); }
static size_t sys_fwrite(const void* d, size_t s, size_t n, FILE* f) { return fwrite(d, s, n, f); }
static ssize_t sys_write(int fd, const void* d, size_t n) { return write(fd, d, n); }
static int sys_fflush(FILE* f) { return fflush(f); }
static int sys_fsync(int fd) { return fsync(fd); }
static int sys_fclose(FILE* f) { return fclose(f); }
static int sys_rename(const char* a, const char* b) { return rename(a, b); }
static int sys_link(const char* a, const char* b) { return link(a, b); }
static int sys_unlink(const char* p) { return unlink(p); }
static char* sys_getcwd(char* b, size_t n) { return getcwd(b, n); }
static int sys_fchmod(int fd, mode_t m) { return fchmod(fd, m); }

static const AtomicFileCalls k_system = {sys_fopen,  sys_open,   sys_fdopen, sys_fwrite,
                                         sys_write,  sys_fflush, sys_fsync,  sys_fclose,
                                         sys_rename, sys_link,   sys_unlink, sys_getcwd,
                                         sys_fchmod};
// Starts equal to k_system, so files can be written before any calls are set. It is shared and
// unlocked; change it while no other thread uses these functions.
static AtomicFileCalls g_calls = {sys_fopen,  sys_open,   sys_fdopen, sys_fwrite,
                                  sys_write,  sys_fflush, sys_fsync,  sys_fclose,
                                  sys_rename, sys_link,   sys_unlink, sys_getcwd,
                                  sys_fchmod};

const AtomicFileCalls* atomic_file_system_calls(void) { return &k_system; }

// Begins from the system calls each time, so slots left null fall back to them and replacements
// from an earlier call do not linger. NULL restores all of them.
void atomic_file_calls_set(const AtomicFileCalls* calls) {
  g_calls = k_system;
  if (!calls) return;
#define TAKE(slot) \
  if (calls->slot) g_calls.slot = calls->slot
  TAKE(fopen_call);
  TAKE(open_call);
  TAKE(fdopen_call);
  TAKE(fwrite_call);
  TAKE(write_call);
  TAKE(fflush_call);
  TAKE(fsync_call);
  TAKE(fclose_call);
  TAKE(rename_call);
  TAKE(link_call);
  TAKE(unlink_call);
  TAKE(getcwd_call);
  TAKE(fchmod_call);
#undef TAKE
}

// Works on the open stream, so it must come before the commit, and the mode is in place by the
// time the file is published.
int atomic_file_set_mode(AtomicFile* file, mode_t mode) {
  if (!file || !file->stream) {
    errno = EINVAL;
    return 0;
  }
  if (g_calls.fchmod_call(fileno(file->stream), mode) == 0) return 1;
  // FAT and its kin keep no modes: the file has the one the mount gives
  // every file, and that is all such a disk can keep.
  return errno == ENOSYS || errno == EPERM || errno == EOPNOTSUPP;
}

char* atomic_file_absolute(const char* path, const char* cwd) {
  if (!path || !cwd) return NULL;
  if (path[0] == '/') return strdup(path);
  const size_t c = strlen(cwd), p = strlen(path);
  // A separator is added unless cwd ends in one: "/a" and "b" give "/a/b" in 5 bytes with the
  // terminator, "/" and "b" give "/b".
  const int slash = c == 0 || cwd[c - 1] != '/';
  char* out = malloc(c + (size_t)slash + p + 1);
  if (!out) return NULL;
  memcpy(out, cwd, c);
  if (slash) out[c] = '/';
  // p + 1 takes the terminator along.
  memcpy(out + c + (size_t)slash, path, p + 1);
  return out;
}

/* The working folder, in a buffer doubled while getcwd says it is too small. */
static char* current_folder(void) {
  size_t size = 256;
  for (;;) {
    char* buffer = malloc(size);
    if (!buffer) return NULL;
    if (g_calls.getcwd_call(buffer, size)) return buffer;
    const int err = errno;
    free(buffer);
    // ERANGE alone means a larger buffer can help; the size test keeps the doubling from
    // overflowing.
    if (err != ERANGE || size > SIZE_MAX / 2) return NULL;
    size *= 2;
  }
}

// Takes a handle at any stage of construction, as calloc leaves the members not yet set null. The
// handle is gone afterwards.
void atomic_file_discard(AtomicFile* file) {
  if (!file) return;
  /* The caller reports the failure that led here, not the cleanup's. */
  const int err = errno;
  if (file->stream) g_calls.fclose_call(file->stream);
  // remove_temp is 0 for in-place files, whose temp_path is the target itself, and after a rename,
  // when the name no longer belongs to this handle.
  if (file->remove_temp && file->temp_path) g_calls.unlink_call(file->temp_path);
  free(file->temp_path);
  free(file->target);
  free(file->backup);
  free(file);
  errno = err;
}

/* name is "<base>.tmp-<pid>-<anything>-<n>", the temporary naming above;
 * gives the pid, or 0 when the name is not of that form. */
static unsigned long temp_owner(const char* name, const char* base, size_t base_length) {
  if (strncmp(name, base, base_length) != 0 || strncmp(name + base_length, ".tmp-", 5) != 0)
    return 0;
  const char* p = name + base_length + 5;
  // strtoul would accept spaces or a sign, so a digit is required first.
  if (*p < '0' || *p > '9') return 0;
  char* end;
  const unsigned long pid = strtoul(p, &end, 10);
  if (*end != '-') return 0;
  const char* last = strrchr(end, '-');
  // Two separate dashes must follow the pid, with digits after the last. "save.tmp-123-0x55-0"
  // gives 123, while "save.tmp-123-0" gives 0.
  if (last == end || !last[1]) return 0;
  for (const char* d = last + 1; *d; ++d)
    if (*d < '0' || *d > '9') return 0;
  return pid;
}

/* Removes what a killed writer of this same target left behind: only names
 * of the writer's own form, and only when their process is gone. */
static void remove_stale_temps(const char* target) {
  const char* slash = strrchr(target, '/');
  if (!slash || !slash[1]) return;
  const size_t dir_length = (size_t)(slash - target);
  char* dir = malloc(dir_length + 2);
  if (!dir) return;
  // For a target in the root, such as "/save", the length is 0 and the one slash is copied, so the
  // folder opened is "/" and not an empty name.
  memcpy(dir, target, dir_length ? dir_length : 1);
  dir[dir_length ? dir_length : 1] = 0;
  const char* base = slash + 1;
  const size_t base_length = strlen(base);
  DIR* d = opendir(dir);
  if (d) {
    const unsigned long self = (unsigned long)getpid();
    struct dirent* e;
    while ((e = readdir(d)) != NULL) {
      const unsigned long pid = temp_owner(e->d_name, base, base_length);
      // Files of this process may belong to another handle still open. A pid above INT32_MAX is
      // skipped, as the cast for kill could turn it negative and address a process group.
      if (!pid || pid == self || pid > (unsigned long)INT32_MAX) continue;
      // Signal 0 tests for existence without sending anything. EPERM means the process lives under
      // another user, so ESRCH alone allows the removal.
      if (kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;
      const size_t room = dir_length + 1 + strlen(e->d_name) + 1;
      char* stale = malloc(room);
      if (!stale) continue;
      snprintf(stale, room, "%.*s/%s", (int)dir_length, target, e->d_name);
      // The result is ignored: a leftover that cannot be removed does not stop the new write.
      g_calls.unlink_call(stale);
      free(stale);
    }
    closedir(d);
  }
  free(dir);
}

/* path against the working folder now; a heap text, or null. */
static char* absolute_target(const char* path) {
  if (path[0] == '/') return strdup(path);
  char* cwd = current_folder();
  char* absolute = cwd ? atomic_file_absolute(path, cwd) : NULL;
  free(cwd);
  return absolute;
}

void atomic_file_remove_stale(const char* target) {
  if (!target || !*target) return;
  // The sweep is a courtesy with no result, so the caller's errno is kept through it.
  const int err = errno;
  char* absolute = absolute_target(target);
  if (absolute) remove_stale_temps(absolute);
  errno = err;
  free(absolute);
}

/* One creation; 1 with the stream attached, 0 with errno telling why. A
 * created file whose stream failed sets *give_up. */
static int create(AtomicFile* f, int* give_up, const AtomicFileOptions* o) {
  // A replacing file defaults to 0666, narrowed by the umask as for an ordinary new file; the
  // other modes default to 0600.
  const mode_t permissions = o && o->permissions ? o->permissions : f->mode == ATOMIC_PUBLISH_REPLACE ? 0666 : 0600;
  // O_EXCL makes an existing name an error. For in-place mode this means the target must not exist
  // yet.
  int flags = O_WRONLY | O_CREAT | O_EXCL;
  if (f->mode == ATOMIC_PUBLISH_REPLACE) {
    if (o && o->temp_suffix) {
      // A caller's fixed suffix gives the same name each time, so a leftover is truncated and used
      // again instead of blocking the write. O_NOFOLLOW refuses a symbolic link at that name.
      flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
    } else if (!o || !o->permissions) {
      // The x keeps creation exclusive, like O_EXCL; explicit permissions need open below, since
      // fopen takes no mode.
      f->stream = g_calls.fopen_call(f->temp_path, "wbx");
      if (!f->stream) return 0;
      f->remove_temp = 1;
      return 1;
    }
  }
  const int fd = g_calls.open_call(f->temp_path, flags, f->mode == ATOMIC_PUBLISH_IN_PLACE ? 0600 : permissions);
  if (fd < 0) return 0;
  f->remove_temp = f->mode != ATOMIC_PUBLISH_IN_PLACE;
  f->stream = g_calls.fdopen_call(fd, "wb");
  if (!f->stream) {
    // The file exists but has no stream. Trying another name would overwrite temp_path and lose
    // track of this one, so give_up ends the loop and the discard removes it.
    close(fd);
    *give_up = 1;
    return 0;
  }
  return 1;
}

static AtomicFile* open_file(const char* path, uint64_t capacity, AtomicPublishMode mode,
                             const AtomicFileOptions* o) {
  if (!path || !*path || (unsigned)mode > ATOMIC_PUBLISH_IN_PLACE) return NULL;
  AtomicFile* f = calloc(1, sizeof *f);
  if (!f) return NULL;
  // Resolved once at open, so a later change of working folder does not move where the commit
  // publishes.
  f->target = absolute_target(path);
  if (!f->target) {
    atomic_file_discard(f);
    return NULL;
  }
  f->capacity = capacity;
  f->mode = (uint32_t)mode;
  f->flags = o ? o->flags : 0;
  if (o && o->backup_suffix) {
    const size_t length = strlen(f->target) + strlen(o->backup_suffix) + 1;
    f->backup = malloc(length);
    if (!f->backup) {
      atomic_file_discard(f);
      return NULL;
    }
    snprintf(f->backup, length, "%s%s", f->target, o->backup_suffix);
  }
  const char* suffix = o ? o->temp_suffix : NULL;
  // The 64 spare bytes hold ".tmp-", a pid, a pointer, the attempt number, three separators' worth
  // of text and the terminator.
  const size_t room = strlen(f->target) + (suffix ? strlen(suffix) : 0) + 64;
  f->temp_path = malloc(room);
  if (!f->temp_path) {
    atomic_file_discard(f);
    return NULL;
  }
  int give_up = 0;
  // Names with a fixed suffix carry no pid, so there is nothing to sweep for them.
  if (mode != ATOMIC_PUBLISH_IN_PLACE && !suffix) remove_stale_temps(f->target);
  if (mode == ATOMIC_PUBLISH_IN_PLACE || suffix) {
    snprintf(f->temp_path, room, "%s%s", f->target, suffix ? suffix : "");
    if (create(f, &give_up, o)) return f;
  } else {
    for (unsigned n = 0; n < 16 && !give_up; ++n) {
      // The temporary sits in the target's own folder, because rename and link do not cross file
      // systems. Pid, handle address and n keep writers apart, and temp_owner parses this form, so
      // the two must change together.
      snprintf(f->temp_path, room, "%s.tmp-%lu-%p-%u", f->target, (unsigned long)getpid(), (void*)f, n);
      if (create(f, &give_up, o)) return f;
      // A taken name is worth another try, up to 16 in all; other errors would meet the next name
      // too.
      if (errno != EEXIST) break;
    }
  }
  atomic_file_discard(f);
  return NULL;
}

AtomicFile* atomic_file_open(const char* path, uint64_t capacity, AtomicPublishMode mode) {
  return open_file(path, capacity, mode, NULL);
}

AtomicFile* atomic_file_open_options(const char* path, uint64_t capacity, const AtomicFileOptions* options) {
  return open_file(path, capacity, ATOMIC_PUBLISH_REPLACE, options);
}

AtomicFile* atomic_file_open_replace(const char* path, uint64_t capacity) {
  return atomic_file_open(path, capacity, ATOMIC_PUBLISH_REPLACE);
}

AtomicFile* atomic_file_open_new(const char* path, uint64_t capacity) {
  return atomic_file_open(path, capacity, ATOMIC_PUBLISH_NO_OVERWRITE);
}

// A failure is sticky: after one refused or short write, later appends and the commit fail as
// well, so a file with a gap is not published.
int atomic_file_append(AtomicFile* f, const void* data, uint64_t length) {
  if (!f || f->failed) return 0;
  // written never exceeds capacity, so the subtraction cannot wrap, as written + length could.
  // With capacity 100 and 90 written, 11 more bytes are refused whole.
  if ((!data && length > 0) || length > f->capacity - f->written || !f->stream) {
    f->failed = 1;
    return 0;
  }
  if (length == 0) return 1;
  // Bytes go straight to the descriptor, past the stream's buffer, so they reach the file as they
  // are appended.
  if (f->mode == ATOMIC_PUBLISH_IN_PLACE) {
    const int fd = fileno(f->stream);
    const uint8_t* p = data;
    uint64_t left = length;
    while (left > 0) {
      const size_t ask = left > (uint64_t)INT64_MAX ? (size_t)INT64_MAX : (size_t)left;
      const ssize_t n = g_calls.write_call(fd, p, ask);
      // Interrupted before anything was written, so the same bytes are asked for again; a short
      // write goes on from where it stopped.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        f->failed = 1;
        return 0;
      }
      p += n;
      left -= (uint64_t)n;
    }
  } else if (g_calls.fwrite_call(data, 1, (size_t)length, f->stream) != (size_t)length) {
    f->failed = 1;
    return 0;
  }
  f->written += length;
  return 1;
}

// Hands buffered bytes to the system but does not sync them; a failure here also bars the commit.
int atomic_file_flush(AtomicFile* f) {
  if (!f || f->failed || !f->stream) return 0;
  if (g_calls.fflush_call(f->stream) != 0 || ferror(f->stream)) {
    f->failed = 1;
    return 0;
  }
  return 1;
}

// Consumes the handle whatever the outcome. The order is flush, sync, close, backup, publish, and
// each step runs only if those before it succeeded, except that the stream is closed in any case.
AtomicCommitStatus atomic_file_commit_status(AtomicFile* f) {
  if (!f) return ATOMIC_COMMIT_UNWRITTEN;
  int ok = atomic_file_flush(f);
  // Synced before the rename, so the target's name is not given to content that may not have
  // reached the disk.
  if (ok && !(f->flags & ATOMIC_FILE_NO_SYNC) && g_calls.fsync_call(fileno(f->stream)) != 0) ok = 0;
  if (f->stream) {
    if (g_calls.fclose_call(f->stream) != 0) ok = 0;
    // Cleared even if closing failed, as a stream must not be closed twice and the discard below
    // closes whatever is still set.
    f->stream = NULL;
  } else {
    ok = 0;
  }
  AtomicCommitStatus status = ok ? ATOMIC_COMMIT_DONE : ATOMIC_COMMIT_UNWRITTEN;
  // ENOENT means there is no earlier target to keep, so the commit goes on. The copy opens its own
  // handle without a backup suffix, so this does not recurse further.
  if (ok && f->backup && !atomic_file_copy(f->target, f->backup) && errno != ENOENT) {
    status = ATOMIC_COMMIT_UNBACKED;
    ok = 0;
  }
  if (ok) {
    if (f->mode == ATOMIC_PUBLISH_REPLACE) {
      // Rename swaps the name in one step and uses up the temporary.
      if (g_calls.rename_call(f->temp_path, f->target) == 0) {
        f->remove_temp = 0;
      } else {
        status = ATOMIC_COMMIT_UNPUBLISHED;
        // With this flag the finished temporary survives a failed rename, for the caller to
        // recover.
        if (f->flags & ATOMIC_FILE_KEEP_UNPUBLISHED) f->remove_temp = 0;
      }
    } else if (f->mode == ATOMIC_PUBLISH_NO_OVERWRITE) {
      /* The temporary name goes in every case. */
      if (g_calls.link_call(f->temp_path, f->target) != 0) status = ATOMIC_COMMIT_UNPUBLISHED;
    }
  }
  atomic_file_discard(f);
  return status;
}

int atomic_file_commit(AtomicFile* f) { return atomic_file_commit_status(f) == ATOMIC_COMMIT_DONE; }

static int write_whole(const char* path, const void* data, uint64_t length, AtomicPublishMode mode,
                       const AtomicFileOptions* o) {
  if (!data && length > 0) return 0;
  // The capacity is the exact length, so an empty buffer makes an empty file.
  AtomicFile* f = open_file(path, length, mode, o);
  if (!f) return 0;
  if (!atomic_file_append(f, data, length)) {
    atomic_file_discard(f);
    return 0;
  }
  return atomic_file_commit(f);
}

int atomic_file_write_mode(const char* path, const void* data, uint64_t length, AtomicPublishMode mode) {
  return write_whole(path, data, length, mode, NULL);
}

int atomic_file_write_options(const char* path, const void* data, uint64_t length, const AtomicFileOptions* options) {
  return write_whole(path, data, length, ATOMIC_PUBLISH_REPLACE, options);
}

int atomic_file_write_new_options(const char* path, const void* data, uint64_t length,
                                  const AtomicFileOptions* options) {
  // Takes over the permissions and flags alone; a fixed temporary name or a backup does not apply
  // to a target that must not exist.
  const AtomicFileOptions o = {NULL, options ? options->permissions : 0, options ? options->flags : 0, NULL};
  return write_whole(path, data, length, ATOMIC_PUBLISH_NO_OVERWRITE, &o);
}

int atomic_file_write(const char* path, const void* data, uint64_t length) {
  return atomic_file_write_mode(path, data, length, ATOMIC_PUBLISH_REPLACE);
}

int atomic_file_write_new(const char* path, const void* data, uint64_t length) {
  return atomic_file_write_mode(path, data, length, ATOMIC_PUBLISH_NO_OVERWRITE);
}

int atomic_file_write_in_place(const char* path, const void* data, uint64_t length) {
  return atomic_file_write_mode(path, data, length, ATOMIC_PUBLISH_IN_PLACE);
}

int atomic_file_copy(const char* from, const char* to) {
  if (!from || !*from || !to || !*to) {
    errno = ENOENT;
    return 0;
  }
  /* O_NONBLOCK: a FIFO named here is refused, not waited on. */
  const int fd = open(from, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0) err = errno;
  else if (S_ISDIR(st.st_mode)) err = EISDIR;
  else if (!S_ISREG(st.st_mode)) err = EINVAL;
  // The size seen now is the limit. A source that grows meanwhile fails with EFBIG, while one that
  // shrinks gives a shorter copy.
  AtomicFile* f = err ? NULL : open_file(to, (uint64_t)st.st_size, ATOMIC_PUBLISH_REPLACE, NULL);
  if (!f && !err) err = errno;
  uint8_t block[65536];
  while (f) {
    const ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0) err = errno;
    else if ((uint64_t)n > f->capacity - f->written) err = EFBIG;
    else if (!atomic_file_append(f, block, (uint64_t)n)) err = errno ? errno : EIO;
    if (err) {
      // The target is untouched at this point, as nothing is published before the commit; clearing
      // f ends the loop.
      atomic_file_discard(f);
      f = NULL;
    }
  }
  close(fd);
  if (!f) {
    // Set after close, which may change errno. atomic_file_commit_status relies on ENOENT for a
    // missing source.
    errno = err;
    return 0;
  }
  return atomic_file_commit(f);
}

// Publishes a temporary written elsewhere, and on failure after the argument checks deletes it, so
// the caller must not count on keeping it.
int atomic_file_publish(const char* temp_path, const char* path) {
  if (!temp_path || !*temp_path || !path || !*path) return 0;
  int ok = 0;
  // A descriptor is needed just for the sync, so reading is enough; O_NOFOLLOW refuses a link in
  // place of the file.
  const int fd = g_calls.open_call(temp_path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd >= 0) {
    ok = g_calls.fsync_call(fd) == 0;
    if (close(fd) != 0) ok = 0;
  }
  if (ok && g_calls.rename_call(temp_path, path) == 0) return 1;
  const int err = errno;
  g_calls.unlink_call(temp_path);
  errno = err;
  return 0;
}

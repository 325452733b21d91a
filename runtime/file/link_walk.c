#define _GNU_SOURCE
#include "runtime/file/link_walk.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* As the kernel stops a path: more links than this on the way is a loop. */
#define LINKS_MAX 40

bool group_has_other_user(gid_t gid) {
  const uid_t me = geteuid();
  const struct group* g = getgrgid(gid);
  for (char* const* m = g ? g->gr_mem : NULL; m && *m; ++m) {
    const struct passwd* pw = getpwnam(*m);
    if (!pw || pw->pw_uid != me) return true;
  }
  bool other = false;
  setpwent();
  for (const struct passwd* pw; !other && (pw = getpwent()) != NULL;)
    other = pw->pw_gid == gid && pw->pw_uid != me;
  endpwent();
  return other;
}

bool folder_open_to_others(const struct stat* folder) {
  if (folder->st_mode & S_IWOTH) return true;
  return (folder->st_mode & S_IWGRP) && group_has_other_user(folder->st_gid);
}

/* Whether the link lst, met in the folder fst, may be followed; *owner is
 * then who must own what it leads to, (uid_t)-1 for anyone. */
static LinkWalkStatus judge(const struct stat* fst, const struct stat* lst, uid_t* owner) {
  const uid_t me = geteuid();
  *owner = (uid_t)-1;
  if (lst->st_uid == me) return LINK_WALK_OK;
  // Anyone there may have swapped a file for a link of theirs.
  if (folder_open_to_others(fst)) return LINK_WALK_SHARED_LINK;
  // The system's own links (/var/run and its kin), and links in a folder
  // of this user's own, are this user's to trust.
  if (fst->st_uid == me || lst->st_uid == 0) return LINK_WALK_OK;
  if (lst->st_uid != fst->st_uid) return LINK_WALK_FOREIGN_LINK;
  // A user's link may point root's run anywhere: it is followed only to
  // what the same user owns.
  *owner = fst->st_uid;
  return LINK_WALK_OK;
}

static void keep_errno_close(int fd) {
  const int err = errno;
  if (fd >= 0) close(fd);
  errno = err;
}

static LinkWalkStatus failed(int fd) {
  keep_errno_close(fd);
  return LINK_WALK_SYSTEM_ERROR;
}

/* text resolved from the folder at: *out gets the folder holding the last
 * name (its own descriptor), the name and, when it exists, its stat. */
static LinkWalkStatus walk_text(int at, const char* text, int* links, LinkWalk* out) {
  out->folder = -1;
  out->exists = 0;
  out->name[0] = 0;
  int cur = text[0] == '/'      ? open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
            : at == AT_FDCWD ? open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)
                             : fcntl(at, F_DUPFD_CLOEXEC, 0);
  if (cur < 0) return LINK_WALK_SYSTEM_ERROR;
  const char* p = text;
  for (;;) {
    while (*p == '/') ++p;
    const char* end = p + strcspn(p, "/");
    const size_t n = (size_t)(end - p);
    const char* rest = end;
    while (*rest == '/') ++rest;
    const int last = *rest == 0;
    if (n == 0 || (n == 1 && p[0] == '.')) {
      if (!last) {
        p = end;
        continue;
      }
      // The path names a folder itself.
      snprintf(out->name, sizeof out->name, ".");
      if (fstat(cur, &out->st) != 0) return failed(cur);
      out->exists = 1;
      out->folder = cur;
      return LINK_WALK_OK;
    }
    if (n >= sizeof out->name) {
      errno = ENAMETOOLONG;
      return failed(cur);
    }
    char name[sizeof out->name];
    memcpy(name, p, n);
    name[n] = 0;
    p = end;
    if (strcmp(name, "..") == 0) {
      // ".." is never a link; it leads above what was reached.
      const int up = openat(cur, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
      keep_errno_close(cur);
      if (up < 0) return LINK_WALK_SYSTEM_ERROR;
      cur = up;
      if (last) {
        snprintf(out->name, sizeof out->name, ".");
        if (fstat(cur, &out->st) != 0) return failed(cur);
        out->exists = 1;
        out->folder = cur;
        return LINK_WALK_OK;
      }
      continue;
    }
    // O_PATH with O_NOFOLLOW opens a link itself, never what it names.
    const int fd = openat(cur, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd < 0) {
      if (errno != ENOENT || !last) return failed(cur);
      out->folder = cur;
      snprintf(out->name, sizeof out->name, "%s", name);
      return LINK_WALK_OK;
    }
    if (fstat(fd, &st) != 0) {
      keep_errno_close(fd);
      return failed(cur);
    }
    if (S_ISLNK(st.st_mode)) {
      struct stat fst;
      uid_t owner;
      LinkWalkStatus verdict = LINK_WALK_SYSTEM_ERROR;
      if (++*links > LINKS_MAX) errno = ELOOP;
      else if (fstat(cur, &fst) == 0) verdict = judge(&fst, &st, &owner);
      char target[PATH_MAX];
      const ssize_t got = verdict == LINK_WALK_OK ? readlinkat(fd, "", target, sizeof target - 1) : 0;
      keep_errno_close(fd);
      if (verdict != LINK_WALK_OK || got <= 0) {
        if (got < 0 || (verdict == LINK_WALK_OK && got == 0)) verdict = LINK_WALK_SYSTEM_ERROR;
        keep_errno_close(cur);
        return verdict;
      }
      target[got] = 0;
      LinkWalk to;
      verdict = walk_text(cur, target, links, &to);
      keep_errno_close(cur);
      if (verdict != LINK_WALK_OK) return verdict;
      if (!to.exists) {
        link_walk_close(&to);
        if (last) return LINK_WALK_DANGLING;
        errno = ENOENT;
        return LINK_WALK_SYSTEM_ERROR;
      }
      if (owner != (uid_t)-1 && to.st.st_uid != owner) {
        link_walk_close(&to);
        return LINK_WALK_ESCAPING_LINK;
      }
      if (last) {
        *out = to;
        return LINK_WALK_OK;
      }
      cur = openat(to.folder, to.name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      const int err = errno;
      link_walk_close(&to);
      errno = err;
      if (cur < 0) return LINK_WALK_SYSTEM_ERROR;
      continue;
    }
    if (last) {
      close(fd);
      out->folder = cur;
      snprintf(out->name, sizeof out->name, "%s", name);
      out->st = st;
      out->exists = 1;
      return LINK_WALK_OK;
    }
    close(fd);
    const int next = openat(cur, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    keep_errno_close(cur);
    if (next < 0) return LINK_WALK_SYSTEM_ERROR;
    cur = next;
  }
}

LinkWalkStatus link_walk(const char* path, LinkWalk* walk) {
  walk->folder = -1;
  walk->exists = 0;
  walk->name[0] = 0;
  if (!path || !*path) {
    errno = ENOENT;
    return LINK_WALK_SYSTEM_ERROR;
  }
  int links = 0;
  const LinkWalkStatus status = walk_text(AT_FDCWD, path, &links, walk);
  if (status != LINK_WALK_OK) {
    link_walk_close(walk);
    return status;
  }
  if (fstat(walk->folder, &walk->folder_st) != 0) {
    link_walk_close(walk);
    return LINK_WALK_SYSTEM_ERROR;
  }
  return LINK_WALK_OK;
}

void link_walk_close(LinkWalk* walk) {
  if (walk && walk->folder >= 0) keep_errno_close(walk->folder);
  if (walk) walk->folder = -1;
}

bool link_walk_path(const LinkWalk* walk, const char* suffix, char* out, size_t size) {
  if (!walk || walk->folder < 0 || !out || size == 0) return false;
  out[0] = 0;
  char dir[64];
  snprintf(dir, sizeof dir, "/proc/self/fd/%d", walk->folder);
  struct stat st;
  if (stat(dir, &st) != 0 || st.st_dev != walk->folder_st.st_dev || st.st_ino != walk->folder_st.st_ino) return false;
  const int n = snprintf(out, size, "%s/%s%s", dir, walk->name, suffix ? suffix : "");
  if (n >= 0 && (size_t)n < size) return true;
  out[0] = 0;
  return false;
}

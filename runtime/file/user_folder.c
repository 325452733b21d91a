/*
 * Tries up to three base folders in turn and leaves the first acceptable path in the caller's
 * buffer; no folder is created. Each candidate is joined first, then judged by climbing from its
 * full path towards the root until stat finds something, whose type and owner settle the matter.
 * Candidates share the output buffer, so a refused one is copied into the refusal record before
 * the buffer is emptied.
 */
#include "runtime/file/user_folder.h"

#include <errno.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

const char* env_absolute_path(const char* name) {
  const char* v = name ? getenv(name) : NULL;
  return v && v[0] == '/' ? v : NULL;
}

bool path_join(const char* dir, const char* name, char* buf, size_t size) {
  if (!buf || size == 0) return false;
  // buf is emptied before dir and name are read, so neither may point into it.
  buf[0] = 0;
  if (!dir || !dir[0] || !name) return false;
  while (name[0] == '/') ++name;
  // An empty name adds no separator: "/home/u" with "" stays "/home/u", which take needs when
  // between is "".
  const bool sep = name[0] && dir[strlen(dir) - 1] != '/';
  const int n = snprintf(buf, size, "%s%s%s", dir, sep ? "/" : "", name);
  // snprintf returns the length it wanted, so n equal to size already means the last character was
  // lost.
  if (n >= 0 && (size_t)n < size) return true;
  buf[0] = 0;
  return false;
}

static void put(char* out, size_t size, const char* text) {
  if (out && size) snprintf(out, size, "%s", text);
}

bool path_in_own_tree(const char* path, char* blocker, size_t blocker_size) {
  put(blocker, blocker_size, "");
  if (!path || path[0] != '/') {
    errno = ENOENT;
    return false;
  }
  char part[4096];
  if (snprintf(part, sizeof part, "%s", path) >= (int)sizeof part) {
    errno = ENAMETOOLONG;
    return false;
  }
  // A part this user cannot look into (another user's closed folder) is
  // walked past to the folder above it, whose owner then decides.
  char unreadable[4096] = "";
  // With only /home/u present, /home/u/a/b fails stat twice with ENOENT, is cut twice, and /home/u
  // is judged.
  for (;;) {
    struct stat st;
    if (stat(part, &st) == 0) {
      const bool own = S_ISDIR(st.st_mode) && st.st_uid == geteuid() && !unreadable[0];
      if (!own) {
        put(blocker, blocker_size, S_ISDIR(st.st_mode) && st.st_uid == geteuid() ? unreadable : part);
        // Set after put, whose snprintf may change errno.
        errno = S_ISDIR(st.st_mode) ? EACCES : ENOTDIR;
      }
      return own;
    }
    // Only the first such part, the deepest, is kept.
    if (errno != ENOENT && errno != ENOTDIR && !unreadable[0]) snprintf(unreadable, sizeof unreadable, "%s", part);
    char* cut = strrchr(part, '/');
    if (!cut) return false;
    // The root keeps its slash: "/home" becomes "/", not "".
    if (cut == part) {
      if (!part[1]) return false;
      part[1] = 0;
    } else {
      *cut = 0;
    }
  }
}

static void refuse(UserFolderRefusal* refused, const char* folder, const char* blocker, int err) {
  if (!refused || refused->folder[0]) return;
  put(refused->folder, sizeof refused->folder, folder);
  put(refused->blocker, sizeof refused->blocker, blocker);
  refused->err = err;
}

// base/<between>/<tail> when it is in the user's own tree.
static bool take(const char* base, const char* between, const char* tail, char* out, size_t size,
                 UserFolderRefusal* refused) {
  char mid[4096];
  // A candidate that does not fit is passed over without a refusal being recorded.
  if (!path_join(base, between, mid, sizeof mid) || !path_join(mid, tail, out, size)) return false;
  char blocker[4096];
  if (path_in_own_tree(out, blocker, sizeof blocker)) return true;
  refuse(refused, out, blocker, errno);
  out[0] = 0;
  return false;
}

bool user_folder_path(const char* xdg_var, const char* home_base, const char* tail, char* out, size_t size,
                      UserFolderRefusal* refused) {
  // An empty folder marks the record as free; refuse leaves a filled one alone.
  if (refused) refused->folder[0] = refused->blocker[0] = 0, refused->err = 0;
  if (!out || size == 0 || !tail) return false;
  out[0] = 0;
  const char* xdg = env_absolute_path(xdg_var);
  if (xdg && take(xdg, "", tail, out, size, refused)) return true;
  const char* home = env_absolute_path("HOME");
  if (home && take(home, home_base, tail, out, size, refused)) return true;
  // HOME unset, relative, or kept from another user (su without "-",
  // sudo -E): this user's own home, as the user database has it.
  const struct passwd* pw = getpwuid(geteuid());
  // A database home equal to HOME is skipped, having just failed.
  return pw && pw->pw_dir && pw->pw_dir[0] == '/' && !(home && strcmp(pw->pw_dir, home) == 0) &&
         take(pw->pw_dir, home_base, tail, out, size, refused);
}

/*
 * Cuts a private copy of the path at each separator in turn and calls mkdir on every prefix,
 * parents before children, stopping at the first failure.
 */
#include "runtime/file/folders.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static bool is_folder(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool folders_make(const char* path, mode_t mode, char* failed, size_t failed_size) {
  if (failed && failed_size) failed[0] = 0;
  const size_t n = path ? strlen(path) : 0;
  if (n == 0) {
    errno = ENOENT;
    return false;
  }
  char* buf = (char*)malloc(n + 1);
  if (!buf) return false;
  memcpy(buf, path, n + 1);
  bool ok = true;
  // Each prefix that ends before a separator, then the whole path.
  for (size_t i = 1; i <= n && ok; ++i) {
    if (i < n && buf[i] != '/') continue;
    // Skips the empty piece after a leading, doubled or trailing slash: "/a//b/" makes just "/a"
    // and "/a//b".
    if (buf[i - 1] == '/') continue;
    const char c = buf[i];
    buf[i] = 0;
    if (mkdir(buf, mode) != 0) {
      const int err = errno;
      // mkdir gives EEXIST for a file too, so stat decides; a link to a folder passes.
      if (!(err == EEXIST && is_folder(buf))) {
        ok = false;
        if (failed && failed_size) snprintf(failed, failed_size, "%s", buf);
        errno = err == EEXIST ? ENOTDIR : err;
      }
    }
    buf[i] = c;
  }
  const int err = errno;
  free(buf);
  errno = err;
  return ok;
}

/* The save folder held by this process (see save_lock.h). */
#define _GNU_SOURCE /* F_OFD_SETLK */
#include "runtime/console/savestate/save_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static int g_held = -1;

static bool same_folder(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool save_folder_hold(const char* folder) {
  if (!folder || !folder[0]) return true;
  // Not inherited by a program this one starts: a relaunch holds its own.
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  // A second lock of the folder this process holds would be refused.
  if (g_held >= 0 && same_folder(fd, g_held)) {
    close(fd);
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    return !busy;
  }
  // Beside the flock, which copies of earlier releases honour: a lock that
  // a test from any PID namespace sees (/proc/locks lists only the
  // holders the reader can see). A file system without it keeps the flock.
  struct flock shown = {.l_type = F_RDLCK, .l_whence = SEEK_SET};
  (void)fcntl(fd, F_OFD_SETLK, &shown);
  if (g_held >= 0) close(g_held);
  g_held = fd;
  return true;
}

bool save_folder_held_here(dev_t dev, ino_t ino) {
  struct stat st;
  return g_held >= 0 && fstat(g_held, &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

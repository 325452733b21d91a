/* Who holds a save folder (see save_lock_probe.h). */
#define _GNU_SOURCE /* F_OFD_GETLK */
#include "runtime/console/savestate/save_lock_probe.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "runtime/console/savestate/save_lock.h"

bool save_lock_line_held(const char* line, unsigned long self, dev_t dev, ino_t ino) {
  if (!line) return false;
  char kind[16], mode[16], access[16];
  unsigned long pid = 0, inode = 0;
  unsigned maj = 0, min = 0;
  int id = 0;
  if (sscanf(line, "%d: %15s %15s %15s %lu %x:%x:%lu", &id, kind, mode, access, &pid, &maj, &min, &inode) != 8)
    return false;
  return strcmp(kind, "FLOCK") == 0 && pid != self && inode == (unsigned long)ino && maj == major(dev) &&
         min == minor(dev);
}

/* The lock a holder takes beside its flock, asked of the kernel without
 * taking it; seen from every PID namespace. */
static bool shown_held(const char* folder) {
  const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe = {.l_type = F_WRLCK, .l_whence = SEEK_SET};
  const bool held = fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(fd);
  return held;
}

bool save_folder_held_elsewhere(const char* folder) {
  struct stat st;
  if (!folder || !folder[0] || stat(folder, &st) != 0) return false;
  // The flock is exclusive: no other process holds what this one does.
  if (save_folder_held_here(st.st_dev, st.st_ino)) return false;
  if (shown_held(folder)) return true;
  // A copy of an earlier release takes the flock alone.
  FILE* f = fopen("/proc/locks", "re");
  if (!f) return false;
  const unsigned long self = (unsigned long)getpid();
  bool held = false;
  char line[256];
  while (!held && fgets(line, sizeof line, f)) held = save_lock_line_held(line, self, st.st_dev, st.st_ino);
  fclose(f);
  return held;
}

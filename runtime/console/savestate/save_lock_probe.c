/* Who holds a save folder, from /proc/locks (see save_lock_probe.h). */
#include "runtime/console/savestate/save_lock_probe.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

bool save_folder_held_elsewhere(const char* folder) {
  struct stat st;
  if (!folder || !folder[0] || stat(folder, &st) != 0) return false;
  FILE* f = fopen("/proc/locks", "re");
  if (!f) return false;
  const unsigned long self = (unsigned long)getpid();
  bool held = false;
  char line[256];
  while (!held && fgets(line, sizeof line, f)) held = save_lock_line_held(line, self, st.st_dev, st.st_ino);
  fclose(f);
  return held;
}

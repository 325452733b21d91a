/* Who holds a save folder, from /proc/locks (see save_lock_probe.h). */
#include "runtime/console/savestate/save_lock_probe.h"

#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

bool save_folder_held_elsewhere(const char* folder) {
  struct stat st;
  if (!folder || !folder[0] || stat(folder, &st) != 0) return false;
  FILE* f = fopen("/proc/locks", "re");
  if (!f) return false;
  const unsigned long self = (unsigned long)getpid();
  bool held = false;
  char line[256];
  // "1: FLOCK  ADVISORY  WRITE 4242 08:01:131 0 EOF"; a waiting lock's
  // line starts "1: -> FLOCK" and holds nothing.
  while (!held && fgets(line, sizeof line, f)) {
    char kind[16], mode[16], access[16];
    unsigned long pid = 0, ino = 0;
    unsigned maj = 0, min = 0;
    int id = 0;
    if (sscanf(line, "%d: %15s %15s %15s %lu %x:%x:%lu", &id, kind, mode, access, &pid, &maj, &min, &ino) != 8)
      continue;
    held = pid != self && ino == (unsigned long)st.st_ino && maj == major(st.st_dev) && min == minor(st.st_dev) &&
           kind[0] == 'F' && kind[1] == 'L';
  }
  fclose(f);
  return held;
}

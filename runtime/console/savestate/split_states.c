/* The save states of a split's own folder (see split_states.h). */
#include "runtime/console/savestate/split_states.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "runtime/console/savestate/save_lock_probe.h"
#include "runtime/console/savestate/save_record.h"
#include "runtime/console/savestate/saves.h"

static void add_slot(char* list, size_t size, const char* name) {
  const size_t n = strlen(list);
  snprintf(list + n, size - n, "%s%s", n ? ", " : "", name);
}

/* The file name of path when path lies right in folder, else null (a quick
 * slot kept in a folder of its own). */
static const char* name_in(const char* path, const char* folder) {
  const size_t n = strlen(folder);
  if (strncmp(path, folder, n) != 0 || path[n] != '/' || strchr(path + n + 1, '/')) return NULL;
  return path + n + 1;
}

void save_split_states_settle(const char* folder, const char* own) {
  if (!folder || !own || save_folder_held_elsewhere(own)) return;
  char taken[256] = "", left[256] = "";
  for (int slot = 0; slot <= SAVE_SLOT_QUICK; ++slot) {
    char path[SAVE_SLOT_PATH_SIZE], from[SAVE_SLOT_PATH_SIZE * 2], slot_name[24];
    save_slot_path(slot, path, sizeof path);
    const char* name = path[0] ? name_in(path, folder) : NULL;
    struct stat st;
    if (!name || !save_owner_in_folder(own, name, from, sizeof from) || lstat(from, &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    save_slot_name(slot, slot_name, sizeof slot_name);
    // This copy holds folder: no other writes a state there meanwhile.
    if (lstat(path, &st) != 0 && errno == ENOENT && rename(from, path) == 0) {
      char from_thumb[sizeof from + 8], thumb[sizeof path + 8];
      snprintf(from_thumb, sizeof from_thumb, "%s.thumb", from);
      snprintf(thumb, sizeof thumb, "%s.thumb", path);
      if (lstat(from_thumb, &st) == 0 && S_ISREG(st.st_mode)) rename(from_thumb, thumb);
      add_slot(taken, sizeof taken, slot_name);
    } else {
      add_slot(left, sizeof left, slot_name);
    }
  }
  if (taken[0]) saves_tell("[saves] Took the save states of %s into %s (%s)", own, folder, taken);
  if (left[0])
    saves_tell("[saves] Save states of this image are kept in %s (%s), as those slots in %s hold states of their own",
               own, left, folder);
}

/* The copy of a battery save its own folder could not take (see
 * battery_rescue.h). */
#include "runtime/console/savestate/battery_rescue.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "runtime/console/savestate/battery_kept.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/folders.h"
#include "runtime/file/regular_file.h"

/* The copies' folder for the save folder settled last; "" none. */
static char g_copy_folder[BATTERY_KEPT_PATH_SIZE];

void battery_rescue_set_folder(const char* folder) { battery_kept_set_folder(folder); }

static bool same_bytes(const char* a, const char* b) {
  uint8_t *x = NULL, *y = NULL;
  uint64_t nx = 0, ny = 0;
  const uint64_t limit = (uint64_t)16 << 20;
  const bool same = regular_file_read(a, limit, &x, &nx) == REGULAR_FILE_OK &&
                    regular_file_read(b, limit, &y, &ny) == REGULAR_FILE_OK && nx == ny &&
                    (nx == 0 || memcmp(x, y, (size_t)nx) == 0);
  free(x);
  free(y);
  return same;
}

/* A copy taken leaves no empty folder behind: its own, then the one all
 * copies go to. rmdir takes only an empty folder, so nothing else goes. */
static void remove_empty_folders(void) {
  if (rmdir(g_copy_folder) == 0) rmdir(battery_kept_folder());
}

void battery_rescue_settle(const char* save_folder, const char* save_path, const char* loaded) {
  g_copy_folder[0] = 0;
  if (!battery_kept_folder_of(save_folder, g_copy_folder, sizeof g_copy_folder)) {
    g_copy_folder[0] = 0;
    return;
  }
  const char* save = save_path && save_path[0] ? save_path : save_folder;
  char copy[BATTERY_KEPT_PATH_SIZE], legacy[BATTERY_KEPT_PATH_SIZE + 16];
  uint64_t size = 0;
  // An earlier release kept a second session's copy as "save.srm.bak":
  // it takes a name of its own, so it is named too.
  snprintf(legacy, sizeof legacy, "%s/save.srm.bak", g_copy_folder);
  if (regular_file_size(legacy, &size) == REGULAR_FILE_OK)
    for (int n = 2; n <= BATTERY_KEPT_MOST; ++n)
      if (battery_kept_copy_name(g_copy_folder, n, copy, sizeof copy) && link(legacy, copy) == 0) {
        remove(legacy);
        break;
      }
  // Every kept session is named until it is taken; one the folder's own
  // save holds already is taken.
  for (int n = 1; n <= BATTERY_KEPT_MOST; ++n) {
    if (!battery_kept_copy_name(g_copy_folder, n, copy, sizeof copy) ||
        regular_file_size(copy, &size) != REGULAR_FILE_OK)
      continue;
    if (save_path && save_path[0] && same_bytes(copy, save_path)) {
      remove(copy);
      continue;
    }
    // A copy older than the save this start loaded (one it recovered by
    // itself, say) is no progress over it: it is only named.
    if (battery_kept_is_older(copy, loaded))
      saves_tell("[saves] An older battery save of a session that %s could not take is kept as %s; %s is newer and "
                 "is the one played on",
                 save_folder, copy, save);
    else
      saves_tell("[saves] The battery save of a session that %s could not take is kept as %s; choose \"Play on from "
                 "the kept save\" in the launcher's Save row to play on from it (%s is then kept as its backup)",
                 save_folder, copy, save);
  }
  remove_empty_folders();
}

bool battery_rescue_keep(const uint8_t* bytes, size_t length, char* where, size_t where_size) {
  if (!g_copy_folder[0]) {
    snprintf(where, where_size, battery_kept_folder()[0] ? "the save folder's path could not be found"
                                                        : "no per-user data folder is known");
    return false;
  }
  char failed[BATTERY_KEPT_PATH_SIZE];
  if (!folders_make(g_copy_folder, 0700, failed, sizeof failed)) {
    snprintf(where, where_size, "the folder %s could not be made (%s)", failed, strerror(errno));
    return false;
  }
  // A copy an earlier session kept and nobody took stays as it is: this
  // one takes the first free name.
  char copy[BATTERY_KEPT_PATH_SIZE];
  uint64_t size = 0;
  int n = 1;
  while (n <= BATTERY_KEPT_MOST && battery_kept_copy_name(g_copy_folder, n, copy, sizeof copy) &&
         regular_file_size(copy, &size) == REGULAR_FILE_OK)
    ++n;
  if (n > BATTERY_KEPT_MOST) {
    snprintf(where, where_size, "%s already holds %d kept saves", g_copy_folder, BATTERY_KEPT_MOST);
    return false;
  }
  if (!atomic_file_write_new(copy, bytes, length)) {
    snprintf(where, where_size, "%s could not be written (%s)", copy, strerror(errno));
    return false;
  }
  snprintf(where, where_size, "%s", copy);
  return true;
}

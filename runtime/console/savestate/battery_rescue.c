/* The copy of a battery save its own folder could not take (see
 * battery_rescue.h). */
#include "runtime/console/savestate/battery_rescue.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "runtime/checksum/checksum.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/folders.h"
#include "runtime/file/regular_file.h"

#define RESCUE_PATH_SIZE 4096

static char g_folder[RESCUE_PATH_SIZE];
/* The copy's folder and file for the save folder settled last; "" none. */
static char g_copy_folder[RESCUE_PATH_SIZE];
static char g_copy[RESCUE_PATH_SIZE];

void battery_rescue_set_folder(const char* folder) {
  snprintf(g_folder, sizeof g_folder, "%s", folder && folder[0] == '/' ? folder : "");
}

/* The save folder's absolute path as the start sees it: the working
 * folder resolved, so a later start from the same place finds it again. */
static bool absolute_folder(const char* save_folder, char* out, size_t size) {
  if (save_folder[0] == '/') return snprintf(out, size, "%s", save_folder) < (int)size;
  char* cwd = realpath(".", NULL);
  if (!cwd) return false;
  const int n = snprintf(out, size, "%s/%s", strcmp(cwd, "/") == 0 ? "" : cwd, save_folder);
  free(cwd);
  return n > 0 && (size_t)n < size;
}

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
  if (rmdir(g_copy_folder) == 0) rmdir(g_folder);
}

void battery_rescue_settle(const char* save_folder, const char* save_path) {
  g_copy_folder[0] = g_copy[0] = 0;
  char absolute[RESCUE_PATH_SIZE];
  if (!g_folder[0] || !save_folder || !absolute_folder(save_folder, absolute, sizeof absolute)) return;
  uint8_t digest[32];
  sha256_buffer(absolute, strlen(absolute), digest);
  char key[17];
  for (int i = 0; i < 8; ++i) snprintf(key + 2 * i, 3, "%02x", digest[i]);
  if (snprintf(g_copy_folder, sizeof g_copy_folder, "%s/%s", g_folder, key) >= (int)sizeof g_copy_folder ||
      snprintf(g_copy, sizeof g_copy, "%s/save.srm", g_copy_folder) >= (int)sizeof g_copy) {
    g_copy_folder[0] = g_copy[0] = 0;
    return;
  }
  uint64_t size = 0;
  if (regular_file_size(g_copy, &size) != REGULAR_FILE_OK) {
    remove_empty_folders();
    return;
  }
  if (save_path && save_path[0] && same_bytes(g_copy, save_path)) {
    // Taken: the folder's own save is the copy.
    remove(g_copy);
    remove_empty_folders();
    return;
  }
  saves_say("[saves] The battery save of a session that %s could not take is kept as %s; move it to %s to play "
            "on from it",
            save_folder, g_copy, save_path && save_path[0] ? save_path : save_folder);
}

bool battery_rescue_keep(const uint8_t* bytes, size_t length, char* where, size_t where_size) {
  if (!g_copy[0]) {
    snprintf(where, where_size, "no per-user data folder is known");
    return false;
  }
  char failed[RESCUE_PATH_SIZE];
  if (!folders_make(g_copy_folder, 0700, failed, sizeof failed)) {
    snprintf(where, where_size, "the folder %s could not be made (%s)", failed, strerror(errno));
    return false;
  }
  // A copy an earlier session kept and nobody took stays beside it.
  char older[RESCUE_PATH_SIZE + 8];
  uint64_t size = 0;
  if (regular_file_size(g_copy, &size) == REGULAR_FILE_OK && snprintf(older, sizeof older, "%s.bak", g_copy) > 0)
    rename(g_copy, older);
  if (!atomic_file_write(g_copy, bytes, length)) {
    snprintf(where, where_size, "%s could not be written (%s)", g_copy, strerror(errno));
    return false;
  }
  snprintf(where, where_size, "%s", g_copy);
  return true;
}

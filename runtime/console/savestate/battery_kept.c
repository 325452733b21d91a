/* The battery saves kept for a save folder that could not take them (see
 * battery_kept.h). */
#include "runtime/console/savestate/battery_kept.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/checksum/checksum.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/regular_file.h"

static char g_folder[BATTERY_KEPT_PATH_SIZE];
/* The working folder the last time it could be looked at. */
static char g_seen_cwd[BATTERY_KEPT_PATH_SIZE];

void battery_kept_set_folder(const char* folder) {
  snprintf(g_folder, sizeof g_folder, "%s", folder && folder[0] == '/' ? folder : "");
}

const char* battery_kept_folder(void) { return g_folder; }

/* The save folder's absolute path: the working folder resolved (or, when
 * it can no longer be looked at, as it was last seen), so a later start
 * from the same place finds it again. */
static bool absolute_folder(const char* save_folder, char* out, size_t size) {
  if (save_folder[0] == '/') return snprintf(out, size, "%s", save_folder) < (int)size;
  char* cwd = realpath(".", NULL);
  if (cwd) snprintf(g_seen_cwd, sizeof g_seen_cwd, "%s", cwd);
  // A folder whose disk went away still has its path (the mount is there).
  else if (!getcwd(g_seen_cwd, sizeof g_seen_cwd) || g_seen_cwd[0] != '/')
    g_seen_cwd[0] = 0;
  const char* base = g_seen_cwd;
  const int n = base[0] ? snprintf(out, size, "%s/%s", strcmp(base, "/") == 0 ? "" : base, save_folder) : -1;
  free(cwd);
  return n > 0 && (size_t)n < size;
}

bool battery_kept_absolute(const char* save_folder, char* out, size_t size) {
  return save_folder && save_folder[0] && absolute_folder(save_folder, out, size);
}

bool battery_kept_folder_of(const char* save_folder, char* out, size_t size) {
  char absolute[BATTERY_KEPT_PATH_SIZE];
  if (!g_folder[0] || !battery_kept_absolute(save_folder, absolute, sizeof absolute)) return false;
  uint8_t digest[32];
  sha256_buffer(absolute, strlen(absolute), digest);
  char key[17];
  for (int i = 0; i < 8; ++i) snprintf(key + 2 * i, 3, "%02x", digest[i]);
  const int n = snprintf(out, size, "%s/%s", g_folder, key);
  return n > 0 && (size_t)n < size;
}

bool battery_kept_copy_name(const char* copies, int n, char* out, size_t size) {
  const int w = n <= 1 ? snprintf(out, size, "%s/save.srm", copies) : snprintf(out, size, "%s/save-%d.srm", copies, n);
  return w > 0 && (size_t)w < size;
}

/* The folder of save_path ("." for a bare name). */
static bool folder_of(const char* save_path, char* out, size_t size) {
  const char* cut = strrchr(save_path, '/');
  const int n = cut ? snprintf(out, size, "%.*s", (int)(cut - save_path), save_path) : snprintf(out, size, ".");
  return n > 0 && (size_t)n < size;
}

bool battery_kept_after(const struct timespec* a, const struct timespec* b) {
  return a->tv_sec != b->tv_sec ? a->tv_sec > b->tv_sec : a->tv_nsec > b->tv_nsec;
}

int battery_kept_latest_in(const char* copies, int* count) {
  char copy[BATTERY_KEPT_PATH_SIZE];
  struct stat latest, st;
  uint64_t bytes = 0;
  int found = 0, pick = 0;
  // A later session takes the first free name, which a copy taken or found
  // in the save may have left low: the time tells the latest, not the name.
  for (int n = 1; copies && n <= BATTERY_KEPT_MOST; ++n)
    if (battery_kept_copy_name(copies, n, copy, sizeof copy) && regular_file_size(copy, &bytes) == REGULAR_FILE_OK &&
        stat(copy, &st) == 0) {
      ++found;
      if (!pick || !battery_kept_after(&latest.st_mtim, &st.st_mtim)) {
        pick = n;
        latest = st;
      }
    }
  if (count) *count = found;
  return pick;
}

int battery_kept_newest(const char* save_path, char* out, size_t size) {
  char folder[BATTERY_KEPT_PATH_SIZE], copies[BATTERY_KEPT_PATH_SIZE];
  if (out && size) out[0] = 0;
  if (!save_path || !folder_of(save_path, folder, sizeof folder) ||
      !battery_kept_folder_of(folder, copies, sizeof copies))
    return 0;
  int count = 0;
  const int pick = battery_kept_latest_in(copies, &count);
  if (pick && out && !battery_kept_copy_name(copies, pick, out, size)) return 0;
  return count;
}

void battery_kept_tidy(const char* copies) {
  char path[BATTERY_KEPT_PATH_SIZE + 32];
  uint64_t bytes = 0;
  for (int n = 1; n <= BATTERY_KEPT_MOST; ++n)
    if (battery_kept_copy_name(copies, n, path, sizeof path) && regular_file_size(path, &bytes) == REGULAR_FILE_OK)
      return;
  static const char* const kRecords[] = {"image.sha256", "folder"};
  for (size_t i = 0; i < sizeof kRecords / sizeof kRecords[0]; ++i)
    if (snprintf(path, sizeof path, "%s/%s", copies, kRecords[i]) < (int)sizeof path) remove(path);
  // rmdir takes only an empty folder, so nothing else goes.
  if (rmdir(copies) == 0) rmdir(g_folder);
}

/* The bytes of a regular file at path; -1 when there is none. */
static long long regular_size(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) ? (long long)st.st_size : -1;
}

int battery_kept_played(const char* save_path, uint64_t sram_size, char* out, size_t size) {
  char tmp[BATTERY_KEPT_PATH_SIZE + 8], bak[BATTERY_KEPT_PATH_SIZE + 8];
  struct stat st;
  snprintf(out, size, "%s", save_path);
  const bool there = stat(save_path, &st) == 0;
  if ((there && (!S_ISREG(st.st_mode) || st.st_size > 0)) ||
      snprintf(tmp, sizeof tmp, "%s.tmp", save_path) >= (int)sizeof tmp ||
      snprintf(bak, sizeof bak, "%s.bak", save_path) >= (int)sizeof bak)
    return 0;
  const long long cut = regular_size(tmp);
  if (cut > 0 && (!sram_size || (uint64_t)cut == sram_size)) {
    snprintf(out, size, "%s", tmp);
    return 1;
  }
  if ((!there && stat(tmp, &st) != 0) || regular_size(bak) <= 0) return 0;
  snprintf(out, size, "%s", bak);
  return 2;
}

bool battery_kept_is_older(const char* copy, const char* save) {
  struct stat c, s;
  if (!save || !save[0] || stat(copy, &c) != 0 || stat(save, &s) != 0) return false;
  return c.st_mtim.tv_sec != s.st_mtim.tv_sec ? c.st_mtim.tv_sec < s.st_mtim.tv_sec
                                              : c.st_mtim.tv_nsec <= s.st_mtim.tv_nsec;
}

bool battery_kept_take(const char* save_path, uint64_t sram_size, char* said, size_t said_size) {
  char copy[BATTERY_KEPT_PATH_SIZE], bak[BATTERY_KEPT_PATH_SIZE + 8];
  if (!battery_kept_newest(save_path, copy, sizeof copy)) {
    snprintf(said, said_size, "no kept save waits for %s", save_path ? save_path : "this save");
    return false;
  }
  uint8_t* bytes = NULL;
  uint64_t length = 0;
  if (regular_file_read(copy, (uint64_t)16 << 20, &bytes, &length) != REGULAR_FILE_OK || length == 0) {
    snprintf(said, said_size, "the kept save %s could not be read (%s)", copy, strerror(errno));
    free(bytes);
    return false;
  }
  snprintf(bak, sizeof bak, "%s.bak", save_path);
  // The save the folder plays now becomes the backup before it is
  // replaced (the one a cut publication left too), so taking the kept one
  // loses neither.
  char played[BATTERY_KEPT_PATH_SIZE + 8];
  const int which = battery_kept_played(save_path, sram_size, played, sizeof played);
  uint64_t size = 0;
  const bool had = regular_file_size(played, &size) == REGULAR_FILE_OK;
  if (had && which != 2 && !atomic_file_copy(played, bak)) {
    snprintf(said, said_size, "the backup %s could not be written (%s)", bak, strerror(errno));
    free(bytes);
    return false;
  }
  const bool written = atomic_file_write(save_path, bytes, length) == 1;
  const int err = errno;
  free(bytes);
  if (!written) {
    snprintf(said, said_size, "%s could not be written (%s)", save_path, strerror(err));
    return false;
  }
  // The cut publication's save is the backup now; the save supersedes it.
  if (which == 1) remove(played);
  remove(copy);
  char* cut = strrchr(copy, '/');
  if (cut) *cut = 0;
  battery_kept_tidy(copy);
  if (had)
    snprintf(said, said_size, "Took the kept save as %s; the save it replaced is kept as %s.", save_path, bak);
  else
    snprintf(said, said_size, "Took the kept save as %s.", save_path);
  return true;
}

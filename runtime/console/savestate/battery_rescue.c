/* The copy of a battery save its own folder could not take (see
 * battery_rescue.h). */
#include "runtime/console/savestate/battery_rescue.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/console/savestate/battery_kept.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/folders.h"
#include "runtime/file/regular_file.h"

/* The copies' folder for the save folder settled last; "" none. */
static char g_copy_folder[BATTERY_KEPT_PATH_SIZE];
/* That save folder's absolute path, and the image's SHA-256 in hex ("" when
 * not given): each copies' folder records both, so a stick mounted back at
 * another place finds its copies by the image. */
static char g_absolute[BATTERY_KEPT_PATH_SIZE];
static char g_image[65];
/* The copies the last settle said wait to be taken (entry n for copy n). */
static bool g_waiting[BATTERY_KEPT_MOST + 1];

/* What a settle names, line by line on the terminal; the message line
 * shows one message at a time, so several are said there in one. */
#define NAMED_LINE_SIZE (3 * BATTERY_KEPT_PATH_SIZE + 256)
static struct {
  int lines;
  char latest[NAMED_LINE_SIZE];       /* the line named last */
  int here, older;                    /* copies of the settled folder; those older */
  int elsewhere;                      /* copies of this image kept for other folders */
  char here_line[NAMED_LINE_SIZE];    /* the line of the settled folder's latest copy */
  char last[BATTERY_KEPT_PATH_SIZE];  /* that copy: the latest, the one the Save row takes */
  bool last_waits;
} g_named;

static void __attribute__((format(printf, 1, 2))) name_copy(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vsnprintf(g_named.latest, sizeof g_named.latest, fmt, args);
  va_end(args);
  saves_say("%s", g_named.latest);
  ++g_named.lines;
}

/* fmt's text after the used bytes of text, cut to fit. */
static void __attribute__((format(printf, 3, 4))) add(char* text, size_t* used, const char* fmt, ...) {
  if (*used >= NAMED_LINE_SIZE - 1) return;
  va_list args;
  va_start(args, fmt);
  const int n = vsnprintf(text + *used, NAMED_LINE_SIZE - *used, fmt, args);
  va_end(args);
  if (n > 0) *used = *used + (size_t)n < NAMED_LINE_SIZE - 1 ? *used + (size_t)n : NAMED_LINE_SIZE - 1;
}

/* The named copies on the message line: the one line as the terminal has
 * it, or for several their count, where they are, which one the launcher's
 * Save row takes and which are older. */
static void show_named(const char* save_folder, const char* save) {
  if (g_named.lines <= 1) {
    if (g_named.lines) saves_show(g_named.latest);
    return;
  }
  static char text[NAMED_LINE_SIZE];
  size_t used = 0;
  text[0] = 0;
  const int here = g_named.here, older = g_named.older, elsewhere = g_named.elsewhere;
  if (here == 1) add(text, &used, "%s", g_named.here_line);
  if (here > 1) {
    const char* name = strrchr(g_named.last, '/');
    add(text, &used, "[saves] %d battery saves of sessions that %s could not take are kept in %s", here, save_folder,
        g_copy_folder);
    if (g_named.last_waits)
      add(text, &used,
          "; choose \"Play on from the kept save\" in the launcher's Save row to play on from the newest, %s (%s is "
          "then kept as its backup)",
          name ? name + 1 : g_named.last, save);
    if (older == here)
      add(text, &used, "; all are older than %s, which is the one played on", save);
    else if (older)
      add(text, &used, "; %d of them %s older than %s, which is the one played on", older, older == 1 ? "is" : "are",
          save);
  }
  if (elsewhere)
    add(text, &used, "%s%d battery save%s of this image that other save folders could not take %s kept in %s",
        here ? "; " : "[saves] ", elsewhere, elsewhere == 1 ? "" : "s", elsewhere == 1 ? "is" : "are",
        battery_kept_folder());
  saves_show(text);
}

void battery_rescue_set_folder(const char* folder) { battery_kept_set_folder(folder); }

void battery_rescue_set_image(const uint8_t digest[32]) {
  g_image[0] = 0;
  if (digest)
    for (int i = 0; i < 32; ++i) snprintf(g_image + 2 * i, 3, "%02x", digest[i]);
}

/* A record beside the copies: "<copies>/<name>". */
static bool record_path(const char* copies, const char* name, char* out, size_t size) {
  const int n = snprintf(out, size, "%s/%s", copies, name);
  return n > 0 && (size_t)n < size;
}

/* The record's text, its line end dropped; "" when it cannot be read. */
static void read_record(const char* copies, const char* name, char* out, size_t size) {
  char path[BATTERY_KEPT_PATH_SIZE + 32];
  uint8_t* bytes = NULL;
  uint64_t n = 0;
  out[0] = 0;
  if (record_path(copies, name, path, sizeof path) && regular_file_read(path, size - 1, &bytes, &n) == REGULAR_FILE_OK) {
    while (n && (bytes[n - 1] == '\n' || bytes[n - 1] == '\r')) --n;
    memcpy(out, bytes, (size_t)n);
    out[n] = 0;
  }
  free(bytes);
}

static void write_records(void) {
  char path[BATTERY_KEPT_PATH_SIZE + 32];
  if (g_image[0] && record_path(g_copy_folder, "image.sha256", path, sizeof path))
    atomic_file_write(path, g_image, strlen(g_image));
  if (g_absolute[0] && record_path(g_copy_folder, "folder", path, sizeof path))
    atomic_file_write(path, g_absolute, strlen(g_absolute));
}

/* The first free copy name in the copies' folder settled last. */
static bool free_copy_name(char* copy, size_t size) {
  uint64_t bytes = 0;
  for (int n = 1; n <= BATTERY_KEPT_MOST; ++n)
    if (battery_kept_copy_name(g_copy_folder, n, copy, size) && regular_file_size(copy, &bytes) != REGULAR_FILE_OK)
      return true;
  return false;
}

/* Copies kept for this image under another folder's path: one whose folder
 * is still there (another stick, another place) is only named; one whose
 * folder is gone (this stick, mounted back at another place) comes here,
 * under free names, so it is named and taken as this folder's own. */
static void settle_by_image(void) {
  DIR* d = g_image[0] ? opendir(battery_kept_folder()) : NULL;
  if (!d) return;
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    char other[BATTERY_KEPT_PATH_SIZE], image[80], folder[BATTERY_KEPT_PATH_SIZE];
    if (e->d_name[0] == '.' || snprintf(other, sizeof other, "%s/%s", battery_kept_folder(), e->d_name) >=
                                   (int)sizeof other || strcmp(other, g_copy_folder) == 0)
      continue;
    read_record(other, "image.sha256", image, sizeof image);
    if (strcmp(image, g_image) != 0) continue;
    read_record(other, "folder", folder, sizeof folder);
    // Only a folder that is not there (not one that cannot be looked at
    // now) is taken for gone.
    struct stat st;
    const bool elsewhere = folder[0] && (stat(folder, &st) == 0 || (errno != ENOENT && errno != ENOTDIR));
    bool moved = false;
    for (int n = 1; n <= BATTERY_KEPT_MOST; ++n) {
      char copy[BATTERY_KEPT_PATH_SIZE], here[BATTERY_KEPT_PATH_SIZE];
      uint64_t bytes = 0;
      if (!battery_kept_copy_name(other, n, copy, sizeof copy) || regular_file_size(copy, &bytes) != REGULAR_FILE_OK)
        continue;
      if (elsewhere) {
        name_copy("[saves] A battery save of this image that %s could not take is kept as %s", folder, copy);
        ++g_named.elsewhere;
        continue;
      }
      char failed[BATTERY_KEPT_PATH_SIZE];
      if (folders_make(g_copy_folder, 0700, failed, sizeof failed) && free_copy_name(here, sizeof here) &&
          link(copy, here) == 0) {
        remove(copy);
        moved = true;
      }
    }
    if (moved) write_records();
    if (!elsewhere) battery_kept_tidy(other);
  }
  closedir(d);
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

void battery_rescue_settle(const char* save_folder, const char* save_path, const char* loaded) {
  g_copy_folder[0] = g_absolute[0] = 0;
  memset(g_waiting, 0, sizeof g_waiting);
  g_named.lines = g_named.here = g_named.older = g_named.elsewhere = 0;
  if (!battery_kept_folder_of(save_folder, g_copy_folder, sizeof g_copy_folder) ||
      !battery_kept_absolute(save_folder, g_absolute, sizeof g_absolute)) {
    g_copy_folder[0] = g_absolute[0] = 0;
    return;
  }
  settle_by_image();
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
  for (int n = 1; n <= BATTERY_KEPT_MOST; ++n)
    if (save_path && save_path[0] && battery_kept_copy_name(g_copy_folder, n, copy, sizeof copy) &&
        regular_file_size(copy, &size) == REGULAR_FILE_OK && same_bytes(copy, save_path))
      remove(copy);
  // The one the launcher's Save row offers and takes is the one offered
  // here; a later one waits, an earlier one behind it is only named.
  const int latest = battery_kept_latest_in(g_copy_folder, NULL);
  char latest_copy[BATTERY_KEPT_PATH_SIZE] = "";
  if (latest) battery_kept_copy_name(g_copy_folder, latest, latest_copy, sizeof latest_copy);
  for (int n = 1; n <= BATTERY_KEPT_MOST; ++n) {
    if (!battery_kept_copy_name(g_copy_folder, n, copy, sizeof copy) ||
        regular_file_size(copy, &size) != REGULAR_FILE_OK)
      continue;
    // A copy older than the save this start loaded (one it recovered by
    // itself, say) is no progress over it: it is only named.
    const bool older = battery_kept_is_older(copy, loaded);
    if (older)
      name_copy("[saves] An older battery save of a session that %s could not take is kept as %s; %s is newer and "
                "is the one played on",
                save_folder, copy, save);
    else if (n != latest)
      name_copy("[saves] An earlier battery save of a session that %s could not take is kept as %s; %s is later and "
                "is the one \"Play on from the kept save\" takes",
                save_folder, copy, latest_copy);
    else
      name_copy("[saves] The battery save of a session that %s could not take is kept as %s; choose \"Play on from "
                "the kept save\" in the launcher's Save row to play on from it (%s is then kept as its backup)",
                save_folder, copy, save);
    g_waiting[n] = !older;
    ++g_named.here;
    g_named.older += older;
    if (n == latest) {
      snprintf(g_named.here_line, sizeof g_named.here_line, "%s", g_named.latest);
      snprintf(g_named.last, sizeof g_named.last, "%s", copy);
      g_named.last_waits = !older;
    }
  }
  show_named(save_folder, save);
  // A copy taken leaves no empty folder behind.
  battery_kept_tidy(g_copy_folder);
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
  if (!free_copy_name(copy, sizeof copy)) {
    snprintf(where, where_size, "%s already holds %d kept saves", g_copy_folder, BATTERY_KEPT_MOST);
    return false;
  }
  if (!atomic_file_write_new(copy, bytes, length)) {
    snprintf(where, where_size, "%s could not be written (%s)", copy, strerror(errno));
    return false;
  }
  write_records();
  snprintf(where, where_size, "%s", copy);
  return true;
}

void battery_rescue_published(const char* save_path) {
  struct stat st;
  if (!g_copy_folder[0] || !save_path || stat(save_path, &st) != 0) return;
  // Just after the save's own time, each waiting copy in the order it was
  // written (ties by n, as battery_kept_latest_in takes them), so the one
  // offered stays the one offered.
  struct timespec was[BATTERY_KEPT_MOST + 1];
  bool there[BATTERY_KEPT_MOST + 1] = {false};
  char copy[BATTERY_KEPT_PATH_SIZE];
  for (int n = 1; n <= BATTERY_KEPT_MOST; ++n) {
    struct stat c;
    there[n] = g_waiting[n] && battery_kept_copy_name(g_copy_folder, n, copy, sizeof copy) && stat(copy, &c) == 0;
    if (there[n]) was[n] = c.st_mtim;
  }
  for (int n = 1; n <= BATTERY_KEPT_MOST; ++n) {
    if (!there[n] || !battery_kept_copy_name(g_copy_folder, n, copy, sizeof copy)) continue;
    long rank = 1;
    for (int m = 1; m <= BATTERY_KEPT_MOST; ++m)
      rank += there[m] && m != n && (battery_kept_after(&was[n], &was[m]) ||
                                     (m < n && !battery_kept_after(&was[m], &was[n])));
    struct timespec after = st.st_mtim;
    after.tv_nsec += rank;
    if (after.tv_nsec >= 1000000000L) {
      after.tv_nsec -= 1000000000L;
      ++after.tv_sec;
    }
    const struct timespec times[2] = {after, after};
    utimensat(AT_FDCWD, copy, times, 0);
  }
}

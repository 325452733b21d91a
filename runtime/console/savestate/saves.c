/* Save folders, slot names, the slot command and the battery save. */
#include "runtime/console/savestate/saves.h"
#include "runtime/console/savestate/save_record.h"

#include <dirent.h>
#include <errno.h>
#include <stdarg.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/console/cart.h"
#include "runtime/console/savestate/battery_aside.h"
#include "runtime/console/savestate/battery_kept.h"
#include "runtime/console/savestate/battery_rescue.h"
#include "runtime/console/savestate/save_owner.h"
#include "runtime/console/console_cpu.h"
#include "runtime/console/savestate/savestate.h"
#include "runtime/console/savestate/savestate_seams.h"
#include "runtime/console/snes.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/regular_file.h"

static char g_application[SAVE_FOLDER_SIZE] = "saves";
static char g_session[SAVE_FOLDER_SIZE] = "saves";
static char g_active[SAVE_FOLDER_SIZE] = "saves";
static char g_quick[SAVE_FOLDER_SIZE] = "";
static PublishFaultFn g_fault;

const char* save_folder_application(void) { return g_application; }
const char* save_folder_session(void) { return g_session; }
const char* save_folder_active(void) { return g_active; }
const char* save_folder_quick(void) { return g_quick; }

void file_publish_set_fault(PublishFaultFn fn) { g_fault = fn; }

static SavesNoticeFn g_notice;
static SavesNoticeFn g_message;

void saves_notice_set(SavesNoticeFn fn) { g_notice = fn; }
void saves_message_set(SavesNoticeFn fn) { g_message = fn; }

static void say_line(bool shown, const char* fmt, va_list args) {
  char line[SAVE_SLOT_PATH_SIZE * 6];
  vsnprintf(line, sizeof line, fmt, args);
  if (g_notice) g_notice(line);
  else printf("%s\n", line);
  host_log("%s", line);
  if (shown && g_message) g_message(line);
}

/* One line on the terminal and the same in the host log. */
void saves_say(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  say_line(false, fmt, args);
  va_end(args);
}

void saves_tell(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  say_line(true, fmt, args);
  va_end(args);
}

void saves_show(const char* line) {
  if (line && line[0] && g_message) g_message(line);
}


static bool is_sep(char c) { return c == '/' || c == '\\'; }

static void strip_trailing(char* t) {
  size_t n = strlen(t);
  while (n > 1 && is_sep(t[n - 1])) t[--n] = 0;
}

/* Not empty and no ".." component. */
static bool folder_valid(const char* t) {
  if (!t || !*t) return false;
  const char* p = t;
  while (*p) {
    const char* e = p;
    while (*e && !is_sep(*e)) ++e;
    if (e - p == 2 && p[0] == '.' && p[1] == '.') return false;
    p = *e ? e + 1 : e;
  }
  return true;
}

/* The folder must leave room for the longest slot name built in it. */
static bool length_ok(const char* label, const char* t) {
  size_t n = strlen(t);
  bool ok = n < SAVE_FOLDER_SIZE;
  if (ok && g_game_ops) {
    size_t p = g_game_ops->save_prefix ? strlen(g_game_ops->save_prefix) : 0;
    size_t i = g_game_ops->id ? strlen(g_game_ops->id) : 0;
    ok = n + (p > i ? p : i) + 27 < 512;
  }
  if (!ok)
    printf("[saves] %s folder is too long (%lu bytes); keeping the previous folder\n", label,
           (unsigned long)n);
  return ok;
}

/* Copies t into a scratch buffer with the separators stripped; a text too
 * long for the folder buffer is refused as the length check words it. */
static bool prepare(const char* label, const char* t, char out[SAVE_FOLDER_SIZE]) {
  const size_t n = strlen(t);
  if (n >= SAVE_FOLDER_SIZE) {
    printf("[saves] %s folder is too long (%lu bytes); keeping the previous folder\n", label,
           (unsigned long)n);
    return false;
  }
  memcpy(out, t, n + 1);
  strip_trailing(out);
  return true;
}

bool save_folder_set_application(const char* folder) {
  char t[SAVE_FOLDER_SIZE];
  if (!folder || !*folder) folder = "saves";
  if (strlen(folder) >= SAVE_FOLDER_SIZE) return length_ok("Application save", folder);
  memcpy(t, folder, strlen(folder) + 1);
  strip_trailing(t);
  if (!folder_valid(t)) return false;
  if (!length_ok("Application save", t)) return false;
  strcpy(g_application, t);
  strcpy(g_session, t);
  strcpy(g_active, t);
  g_quick[0] = 0;
  return true;
}

bool save_folder_set_session(const char* folder) {
  char t[SAVE_FOLDER_SIZE];
  if (!folder || !*folder) folder = g_application;
  if (strlen(folder) >= SAVE_FOLDER_SIZE) return length_ok("Session save", folder);
  memcpy(t, folder, strlen(folder) + 1);
  strip_trailing(t);
  if (!folder_valid(t)) return false;
  if (!length_ok("Session save", t)) return false;
  strcpy(g_session, t);
  strcpy(g_active, t);
  g_quick[0] = 0;
  return true;
}

/* t equals x or continues after x with a separator; gives the rest. */
static const char* after_prefix(const char* t, const char* x) {
  size_t n = strlen(x);
  if (strncmp(t, x, n) != 0) return NULL;
  if (t[n] == 0 || is_sep(t[n])) return t + n;
  return NULL;
}

static void set_target(char* target, const char* label, const char* folder) {
  char t[SAVE_FOLDER_SIZE];
  char r[SAVE_FOLDER_SIZE * 2];
  if (!folder || !*folder) folder = g_session;
  if (!prepare(label, folder, t)) return;
  const char* rest;
  if (!folder_valid(t)) {
    printf("[saves] Invalid save folder; retaining the application scope\n");
    snprintf(r, sizeof r, "%s", g_session);
  } else if (after_prefix(t, g_session)) {
    snprintf(r, sizeof r, "%s", t);
  } else if ((rest = after_prefix(t, g_application)) != NULL) {
    snprintf(r, sizeof r, "%s%s", g_session, rest);
  } else if ((rest = after_prefix(t, "saves")) != NULL) {
    snprintf(r, sizeof r, "%s%s", g_session, rest);
  } else if (strcmp(g_session, g_application) != 0) {
    printf("[saves] Save folder kept inside the protected session scope\n");
    snprintf(r, sizeof r, "%s", g_session);
  } else {
    snprintf(r, sizeof r, "%s", t);
  }
  if (!length_ok(label, r)) return;
  strcpy(target, r);
}

void save_folder_set_active(const char* folder) { set_target(g_active, "Save", folder); }

void save_folder_set_quick(const char* folder) {
  if (!folder || !*folder) {
    g_quick[0] = 0;
    return;
  }
  set_target(g_quick, "Quick save", folder);
}

static char g_folder_problem[SAVE_SLOT_PATH_SIZE * 3];

/* Every missing folder of path; on failure the first folder that could not
 * be made and its reason are kept, so a write that fails afterwards names
 * the cause instead of the missing file. */
static bool make_folders(const char* path) {
  char buf[SAVE_SLOT_PATH_SIZE * 2];
  size_t n = strlen(path);
  if (n == 0 || n >= sizeof buf) return true;
  memcpy(buf, path, n + 1);
  for (size_t i = 1; i <= n; ++i) {
    if (i < n && !is_sep(buf[i])) continue;
    char c = buf[i];
    buf[i] = 0;
    struct stat st;
    if (mkdir(buf, 0755) != 0 && !(errno == EEXIST && stat(buf, &st) == 0 && S_ISDIR(st.st_mode))) {
      const int err = errno == EEXIST ? ENOTDIR : errno;
      // A working folder that is gone is the host's own when no folder can
      // keep this user's files; "No such file" would name no cause.
      char cwd[8];
      const bool gone = err == ENOENT && !is_sep(buf[0]) && !getcwd(cwd, sizeof cwd) && errno == ENOENT;
      snprintf(g_folder_problem, sizeof g_folder_problem, "the folder %s could not be made (%s)", buf,
               gone ? "no folder keeps this run's files" : strerror(err));
      return false;
    }
    buf[i] = c;
  }
  return true;
}

void save_folders_create(void) {
  g_folder_problem[0] = 0;
  if (!make_folders(g_active)) return;
  if (g_quick[0] && strcmp(g_quick, g_active) != 0) make_folders(g_quick);
}

const char* save_folders_problem(void) { return g_folder_problem; }

static bool text_set(const char* t) { return t && *t; }

void save_slot_path(int slot, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  const bool quick = slot == SAVE_SLOT_QUICK;
  const char* folder = quick && g_quick[0] ? g_quick : g_active;
  const GameOps* ops = g_game_ops;
  int n;
  if (ops && text_set(ops->save_prefix)) {
    n = quick ? snprintf(buffer, size, "%s/%squick.sav", folder, ops->save_prefix)
              : snprintf(buffer, size, "%s/%s%d.sav", folder, ops->save_prefix, slot);
  } else if (ops && text_set(ops->id)) {
    n = quick ? snprintf(buffer, size, "%s/%s_quick.sav", folder, ops->id)
              : snprintf(buffer, size, "%s/%s_save%d.sav", folder, ops->id, slot);
  } else {
    n = quick ? snprintf(buffer, size, "%s/quick.sav", folder)
              : snprintf(buffer, size, "%s/save%d.sav", folder, slot);
  }
  if (n < 0 || (size_t)n >= size) {
    printf("[saves] %s path does not fit %lu bytes; save/load FAILED\n",
           quick ? "Quick save" : "Save slot", (unsigned long)size);
    buffer[0] = 0;
  }
}

void save_slot_name(int slot, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  /* Counted from 1, as the menu, the keys and the toasts count them. */
  if (slot == SAVE_SLOT_QUICK) snprintf(buffer, size, "quick slot");
  else snprintf(buffer, size, "slot %d", slot + 1);
}

void save_slot_action(int action, int slot) {
  char path[SAVE_SLOT_PATH_SIZE], name[24];
  const bool save = action == 1;
  save_folders_create();
  save_slot_path(slot, path, sizeof path);
  save_slot_name(slot, name, sizeof name);
  if (!path[0]) {
    fprintf(stderr, "*** %s %s FAILED: save path too long\n", save ? "Saving" : "Loading", name);
    host_log("savestate %s FAILED: path too long", save ? "save" : "load");
    return;
  }
  if (save && save_folder_write_refused(path)) return;
  printf("*** %s %s: %s\n", save ? "Saving" : "Loading", name, path);
  host_log("savestate %s: %s", save ? "save" : "load", path);
  if (save && g_folder_problem[0]) {
    saves_tell("Unable to save state to %s: %s", path, g_folder_problem);
    return;
  }
  if (save) savestate_save_file(path);
  else savestate_load_file(path);
}

/* ---- files ---- */

static bool join(char* out, size_t size, const char* a, const char* b) {
  int n = snprintf(out, size, "%s%s", a, b);
  return n >= 0 && (size_t)n < size;
}

static bool file_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

static long long file_size(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) ? (long long)st.st_size : -1;
}

/* The folder's entry changes reach the disk too. */
static void sync_folder_of(const char* path) {
  char dir[SAVE_SLOT_PATH_SIZE * 2];
  size_t n = strlen(path);
  if (n >= sizeof dir) return;
  memcpy(dir, path, n + 1);
  while (n > 0 && !is_sep(dir[n - 1])) --n;
  if (n == 0) strcpy(dir, ".");
  else dir[n > 1 ? n - 1 : 1] = 0;
  int fd = open(dir, O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

/* The whole-file writer publishes the bytes under path: path is then
 * either as it was or complete; the folder sync makes the new entry
 * durable too. */
static bool write_file_atomically(const char* path, const uint8_t* bytes, size_t length) {
  if (!path || !*path || (!bytes && length)) return false;
  if (!atomic_file_write(path, bytes, length)) return false;
  sync_folder_of(path);
  return true;
}

static bool crash_after(int step) { return g_fault && g_fault(step); }

/* rotate false: the file at path is not a save and never becomes the backup. */
static bool publish(const char* path, const uint8_t* bytes, size_t length, bool rotate_allowed) {
  char tmp[SAVE_SLOT_PATH_SIZE * 2], bak[SAVE_SLOT_PATH_SIZE * 2];
  if (!path || !*path || (!bytes && length)) return false;
  if (!join(tmp, sizeof tmp, path, ".tmp") || !join(bak, sizeof bak, path, ".bak")) return false;
  if (crash_after(1)) return false;
  if (!write_file_atomically(tmp, bytes, length)) {
    /* A folder that could not be made is the cause, not the missing file. */
    const int err = errno;
    saves_say("Unable to write %s (%s)", tmp, g_folder_problem[0] ? g_folder_problem : strerror(err));
    return false;
  }
  /* Only a file with content becomes the backup: a missing or empty one
   * (an interrupted start) must not push the good backup away. */
  const bool rotate = rotate_allowed && file_size(path) > 0;
  if (crash_after(2)) return false;
  if (rotate) remove(bak);
  if (crash_after(3)) return false;
  if (rotate && rename(path, bak) != 0) {
    saves_say("Unable to rotate %s to %s (%s)", path, bak, strerror(errno));
    remove(tmp);
    return false;
  }
  if (crash_after(4)) return false;
  if (rename(tmp, path) != 0) {
    saves_say("Unable to publish %s (%s)", path, strerror(errno));
    if (rotate) rename(bak, path);
    remove(tmp);
    return false;
  }
  sync_folder_of(path);
  return true;
}

bool file_publish_atomic(const char* path, const uint8_t* bytes, size_t length) {
  return publish(path, bytes, length, true);
}

bool file_replace_atomic(const char* path, const uint8_t* bytes, size_t length) {
  return write_file_atomically(path, bytes, length);
}

/* ---- battery save ---- */

void battery_save_path(char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  int n = snprintf(buffer, size, "%s/save.srm", g_active);
  if (n < 0 || (size_t)n >= size) buffer[0] = 0;
}

static Cart* machine_cart(void) { return g_snes ? g_snes->cart : NULL; }


/* Copies from into to through the atomic writer; false with errno set. */
static bool copy_file(const char* from, const char* to) {
  uint64_t n = 0;
  uint8_t* bytes = NULL;
  const RegularFileStatus status = regular_file_read(from, BATTERY_FILE_LIMIT, &bytes, &n);
  if (status != REGULAR_FILE_OK) {
    if (status != REGULAR_FILE_SYSTEM_ERROR) errno = status == REGULAR_FILE_TOO_LARGE ? EFBIG : EINVAL;
    return false;
  }
  const bool ok = write_file_atomically(to, bytes, (size_t)n);
  const int err = errno;
  free(bytes);
  errno = err;
  return ok;
}

static const char* game_id(void) { return g_game_ops ? g_game_ops->id : NULL; }

static void migrate_legacy(const char* path) {
  char old[SAVE_SLOT_PATH_SIZE];
  if (!battery_legacy_path(path, game_id(), old, sizeof old)) return;
  if (!old[0]) {
    printf("[saves] %s path does not fit %lu bytes; save/load FAILED\n", "Legacy battery save",
           (unsigned long)sizeof old);
    return;
  }
  if (!battery_legacy_wanted(path) || !file_exists(old)) return;
  save_folders_create();
  if (!copy_file(old, path)) {
    printf("[saves] Unable to migrate legacy %s -> %s (%s)\n", old, path, strerror(errno));
    return;
  }
  printf("[saves] migrated legacy %s -> %s\n", old, path);
}

/* A publication cut short between the rotation and the rename leaves no
 * "save.srm" (or an empty one): the new bytes sit in ".tmp" and the
 * previous ones in ".bak". Finish it (or fall back to the backup) so that
 * this load reads the newest complete copy and the next save rotates a good
 * backup. A missing save with a backup but no ".tmp" is no publication: the
 * save was moved aside on purpose (the launcher's Clear) and stays cleared.
 * Gives the file to load: the backup itself when it could not be copied,
 * which then stays untouched. */
static const char* recover_interrupted_publish(const char* path, uint32_t sram_size,
                                               char bak[SAVE_SLOT_PATH_SIZE * 2]) {
  // Which file plays is the rule the launcher's Save row compares kept
  // copies with.
  char played[SAVE_SLOT_PATH_SIZE * 2];
  const int which = battery_kept_played(path, sram_size, played, sizeof played);
  if (!which || !join(bak, SAVE_SLOT_PATH_SIZE * 2, path, ".bak")) return path;
  if (which == 1 && rename(played, path) == 0) {
    sync_folder_of(path);
    return path;
  }
  if (file_size(bak) <= 0) return path;
  if (copy_file(bak, path)) return path;
  printf("[saves] Unable to restore %s from %s (%s); reading the backup, which is kept\n", path,
         bak, strerror(errno));
  return bak;
}

static bool power_of_two_sram(long long n) { return n >= 1024 && (n & (n - 1)) == 0; }


/* Moves path aside under path + "." + why (then ".1", ".2", ... when that
 * name is taken), never overwriting a file already there. The name used
 * goes to aside; false with errno set when it could not be moved. */
static bool move_aside(const char* path, const char* why, char aside[SAVE_SLOT_PATH_SIZE * 2]) {
  for (int n = 0; n < 100; ++n) {
    int w = n ? snprintf(aside, SAVE_SLOT_PATH_SIZE * 2, "%s.%s.%d", path, why, n)
              : snprintf(aside, SAVE_SLOT_PATH_SIZE * 2, "%s.%s", path, why);
    if (w < 0 || w >= SAVE_SLOT_PATH_SIZE * 2) {
      errno = ENAMETOOLONG;
      return false;
    }
    if (link(path, aside) == 0) {
      remove(path);
      sync_folder_of(path);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

/* The backup when it is one whole save of this cartridge, read into sram. */
static bool load_whole_backup(const char* path, Cart* c) {
  char bak[SAVE_SLOT_PATH_SIZE * 2];
  if (!join(bak, sizeof bak, path, ".bak")) return false;
  uint8_t* bytes = NULL;
  uint64_t n = 0;
  if (regular_file_read(bak, c->sramSize, &bytes, &n) != REGULAR_FILE_OK) return false;
  const bool whole = n == c->sramSize;
  if (whole) memcpy(c->sram, bytes, c->sramSize);
  free(bytes);
  return whole;
}

/* The whole backup this start plays, after the save at path went aside,
 * is the save again (the backup stays): a crash before this session's
 * save then plays it once more, where a lone backup would be a cleared
 * save's. Written before the start's line says the backup was loaded. */
static void backup_is_the_save_again(const char* path, const Cart* c) {
  if (file_exists(path)) return;
  if (!write_file_atomically(path, c->sram, c->sramSize))
    saves_say("[saves] Unable to write the backup back as %s (%s); it is kept as %s.bak", path, strerror(errno), path);
}

/* A save of this cartridge's SRAM size that an earlier start kept aside
 * (another cartridge had this save's name) goes back under path, which must
 * be free: nothing is overwritten. Its name goes to restored. */
static bool restore_kept_aside_from(const char* from, const char* path, Cart* c,
                                    char restored[SAVE_SLOT_PATH_SIZE * 2]) {
  if (!battery_aside_newest(from, c->sramSize, restored, SAVE_SLOT_PATH_SIZE * 2)) return false;
  uint8_t* bytes = NULL;
  uint64_t n = 0;
  const bool whole = regular_file_read(restored, c->sramSize, &bytes, &n) == REGULAR_FILE_OK && n == c->sramSize;
  const bool moved = whole && link(restored, path) == 0;
  if (moved) {
    memcpy(c->sram, bytes, c->sramSize);
    remove(restored);
    sync_folder_of(path);
  }
  free(bytes);
  return moved;
}

static bool restore_kept_aside(const char* path, Cart* c, char restored[SAVE_SLOT_PATH_SIZE * 2]) {
  return restore_kept_aside_from(path, path, c, restored);
}

/* A whole save of another SRAM size is not this cartridge's: it goes aside
 * under a name saying its size, and one of this size kept aside earlier
 * comes back in its place. */
static void keep_other_size_aside(const char* path, long long size, Cart* c) {
  const unsigned sram_size = c->sramSize;
  char why[32], aside[SAVE_SLOT_PATH_SIZE * 2], restored[SAVE_SLOT_PATH_SIZE * 2];
  snprintf(why, sizeof why, "%lld-bytes", size);
  if (move_aside(path, why, aside)) {
    if (restore_kept_aside(path, c, restored))
      saves_say("[saves] %s holds %lld bytes but this cartridge's SRAM is %u bytes; kept it as %s "
          "and restored %s, the save of this size kept aside earlier",
          path, size, sram_size, aside, restored);
    else if (load_whole_backup(path, c)) {
      backup_is_the_save_again(path, c);
      saves_say("[saves] %s holds %lld bytes but this cartridge's SRAM is %u bytes; kept it as %s "
          "and loaded the backup %s.bak",
          path, size, sram_size, aside, path);
    }
    else
      printf("[saves] %s holds %lld bytes but this cartridge's SRAM is %u bytes; kept it as %s "
             "and starting with fresh SRAM\n",
             path, size, sram_size, aside);
    return;
  }
  printf("[saves] %s holds %lld bytes but this cartridge's SRAM is %u bytes; unable to keep it "
         "aside (%s)\n",
         path, size, sram_size, strerror(errno));
}

/* Set when this session must not publish a battery save: the file on disk
 * belongs to another SRAM size and could not be moved aside. */
static bool g_battery_blocked;
/* Set when the file on disk did not load whole and could not be moved
 * aside: the next publication replaces it without making it the backup. */
static bool g_battery_no_rotate;

/* path did not load whole: why says so ("1000-bytes", "unreadable"; null
 * for what cannot be a save and is only replaced at the next publication).
 * It is kept aside, never rotated over the backup, and the backup is
 * loaded when it is whole; else the part read (length bytes, at most the
 * SRAM's size of a longer file) stays. */
static void recover_from_partial(const char* path, Cart* c, const char* why, const uint8_t* part,
                                 uint64_t length, const char* what) {
  char aside[SAVE_SLOT_PATH_SIZE * 2] = "";
  char kept[SAVE_SLOT_PATH_SIZE * 3] = "";
  if (why) {
    if (move_aside(path, why, aside)) {
      snprintf(kept, sizeof kept, "kept it as %s", aside);
    } else {
      snprintf(kept, sizeof kept, "unable to keep it aside (%s), so it will not become the backup",
               strerror(errno));
      g_battery_no_rotate = true;
    }
  } else {
    snprintf(kept, sizeof kept, "the next save replaces it");
  }
  if (load_whole_backup(path, c)) {
    if (aside[0]) backup_is_the_save_again(path, c);
    saves_say("[saves] %s%s; %s and loaded the backup %s.bak", path, what, kept, path);
    return;
  }
  const bool longer = length > c->sramSize;
  if (longer) length = c->sramSize;
  if (part && length) memcpy(c->sram, part, (size_t)length);
  if (longer)
    saves_say("[saves] %s%s; %s; no whole backup, so its first %u bytes were loaded", path, what, kept,
        (unsigned)c->sramSize);
  else
    saves_say("[saves] %s%s; %s; no whole backup, so %s", path, what, kept,
        length ? "only the bytes read were loaded" : "starting with fresh SRAM");
}

/* A state save moves the slot's picture aside to "<slot>.sav.thumb.old"
 * while the state is replaced. Cut there, the picture goes back when the
 * state is still the one it shows (not written since it moved aside) and
 * the slot has no other; else it is dropped, so no slot shows another
 * moment's picture. */
static void settle_thumbnail_aside(const char* folder, const char* name) {
  const size_t n = strlen(name);
  if (n <= 14 || strcmp(name + n - 14, ".sav.thumb.old") != 0) return;
  char aside[SAVE_SLOT_PATH_SIZE * 2], thumb[SAVE_SLOT_PATH_SIZE * 2], state[SAVE_SLOT_PATH_SIZE * 2];
  const int w = snprintf(aside, sizeof aside, "%s/%s", folder, name);
  if (w <= 0 || (size_t)w >= sizeof aside) return;
  snprintf(thumb, sizeof thumb, "%.*s", w - 4, aside);
  snprintf(state, sizeof state, "%.*s", w - 10, aside);
  struct stat old, st, pic;
  if (lstat(aside, &old) != 0 || !S_ISREG(old.st_mode)) return;
  const bool state_same = stat(state, &st) == 0 && S_ISREG(st.st_mode) &&
                          (st.st_mtim.tv_sec != old.st_ctim.tv_sec ? st.st_mtim.tv_sec < old.st_ctim.tv_sec
                                                                   : st.st_mtim.tv_nsec <= old.st_ctim.tv_nsec);
  if (state_same && lstat(thumb, &pic) != 0 && errno == ENOENT && rename(aside, thumb) == 0) return;
  remove(aside);
}

/* A state or picture write cut short (SIGKILL, a crash) leaves its
 * temporary file "<slot>.sav[.thumb].tmp-<pid>-..."; the next start removes
 * those whose writer is gone, and settles a picture left aside. */
static void remove_stale_state_temps(const char* folder) {
  DIR* d = opendir(folder);
  if (!d) return;
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    settle_thumbnail_aside(folder, e->d_name);
    const char* tmp = strstr(e->d_name, ".tmp-");
    if (!tmp) continue;
    const size_t n = (size_t)(tmp - e->d_name);
    const bool state = n > 4 && strncmp(tmp - 4, ".sav", 4) == 0;
    const bool thumb = n > 10 && strncmp(tmp - 10, ".sav.thumb", 10) == 0;
    char target[SAVE_SLOT_PATH_SIZE * 2];
    const int w = snprintf(target, sizeof target, "%s/%.*s", folder, (int)n, e->d_name);
    if ((state || thumb) && w > 0 && (size_t)w < sizeof target) atomic_file_remove_stale(target);
  }
  closedir(d);
}

void battery_load(void) {
  g_battery_blocked = false;
  g_battery_no_rotate = false;
  Cart* c = machine_cart();
  // Another image's folder is never this one's: the folder is settled first.
  if (c) save_folder_claim(c->imageSha256, c->sramSize && c->sram);
  if (c && !save_folder_unkept()) {
    remove_stale_state_temps(g_active);
    if (g_quick[0] && strcmp(g_quick, g_active) != 0) remove_stale_state_temps(g_quick);
  }
  if (!c || !c->sramSize || !c->sram) return;
  char path[SAVE_SLOT_PATH_SIZE];
  battery_save_path(path, sizeof path);
  if (path[0]) migrate_legacy(path);
  if (!path[0]) {
    printf("[saves] Battery save read FAILED\n");
    return;
  }
  char bak[SAVE_SLOT_PATH_SIZE * 2];
  const char* from = recover_interrupted_publish(path, c->sramSize, bak);
  battery_rescue_set_image(c->imageSha256);
  battery_rescue_settle(g_active, path, from);
  const long long size = file_size(from);
  if (size != (long long)c->sramSize && power_of_two_sram(size)) {
    if (from == path) keep_other_size_aside(path, size, c);
    else
      printf("[saves] %s holds %lld bytes but this cartridge's SRAM is %u bytes; starting with "
             "fresh SRAM\n",
             from, size, (unsigned)c->sramSize);
    g_battery_blocked = file_exists(path) && file_size(path) != (long long)c->sramSize;
    return;
  }
  uint8_t* bytes = NULL;
  uint64_t n = 0;
  const RegularFileStatus status = regular_file_read(from, BATTERY_FILE_LIMIT, &bytes, &n);
  if (status == REGULAR_FILE_SYSTEM_ERROR && errno == ENOENT) {
    // No save and no backup (a cleared save keeps its backup and stays
    // cleared): one kept aside for this size is this cartridge's.
    char backup[SAVE_SLOT_PATH_SIZE * 2], restored[SAVE_SLOT_PATH_SIZE * 2];
    const bool cleared = !join(backup, sizeof backup, path, ".bak") || file_exists(backup);
    if (from == path && !cleared && restore_kept_aside(path, c, restored)) {
      saves_say("[saves] restored %s as %s, the save of this cartridge's SRAM size kept aside earlier", restored, path);
      return;
    }
    // One kept aside in the folder this image left for its own (the image
    // that took that folder had another size) comes with it.
    char left[SAVE_SLOT_PATH_SIZE];
    const int n = snprintf(left, sizeof left, "%s/save.srm", save_folder_left());
    if (from == path && !cleared && save_folder_left()[0] && n > 0 && (size_t)n < sizeof left) {
      save_folders_create();
      if (restore_kept_aside_from(left, path, c, restored) && save_owner_record(g_active, c->imageSha256))
        saves_say("[saves] restored %s as %s, the save of this cartridge's SRAM size kept aside earlier", restored,
                  path);
    }
    return;
  }
  const int err = errno;
  if (status == REGULAR_FILE_OK && n == c->sramSize) {
    memcpy(c->sram, bytes, c->sramSize);
  } else if (status == REGULAR_FILE_OK || status == REGULAR_FILE_TOO_LARGE) {
    /* Short or longer, it is not a whole save of this cartridge: kept aside
     * under its size, as neither may become the backup. */
    if (n < c->sramSize) printf("Error reading %s\n", from);
    char why[32], what[96];
    snprintf(why, sizeof why, "%llu-bytes", (unsigned long long)n);
    snprintf(what, sizeof what, " holds %llu bytes but this cartridge's SRAM is %u bytes",
             (unsigned long long)n, (unsigned)c->sramSize);
    if (from == path) {
      recover_from_partial(path, c, why, bytes, bytes ? n : 0, what);
    } else if (bytes) {
      memcpy(c->sram, bytes, (size_t)(n < c->sramSize ? n : c->sramSize));
      if (n > c->sramSize) saves_say("[saves] %s%s; its first %u bytes were loaded", from, what, (unsigned)c->sramSize);
    }
  } else {
    const bool can_be_save = status != REGULAR_FILE_DIRECTORY && status != REGULAR_FILE_NOT_REGULAR;
    char what[128];
    snprintf(what, sizeof what, can_be_save ? " could not be read (%s)" : ": %s",
             regular_file_status_text(status, err));
    if (from == path) recover_from_partial(path, c, can_be_save ? "unreadable" : NULL, NULL, 0, what);
    else saves_say("[saves] %s%s; starting with fresh SRAM", from, what);
  }
  free(bytes);
}

/* Why path could not be looked at, or 0 when it could (or is only missing):
 * a folder whose disk went away may still hold the earlier save. */
static int unseen_reason(const char* path) {
  struct stat st;
  if (stat(path, &st) == 0 || errno == ENOENT || errno == ENOTDIR) return 0;
  return errno;
}

/* The folder could not be looked at: this session's save goes to the
 * per-user data folder, and one line says where. */
static void keep_elsewhere(const Cart* c, int unseen) {
  char where[SAVE_SLOT_PATH_SIZE * 4];
  const bool kept = battery_rescue_keep(c->sram, c->sramSize, where, sizeof where);
  saves_say("The battery save could not be written, and whether %s holds an earlier save could not be read (%s); "
            "%s %s",
            g_active, strerror(unseen), kept ? "this session's is kept as" : "this session's could not be kept elsewhere:",
            where);
}

bool battery_save(void) {
  Cart* c = machine_cart();
  if (!c || !c->sramSize || !c->sram) return true;
  save_folders_create();
  char path[SAVE_SLOT_PATH_SIZE];
  battery_save_path(path, sizeof path);
  if (!path[0]) {
    printf("[saves] Battery save write FAILED\n");
    return false;
  }
  if (g_battery_blocked) {
    printf("[saves] Battery save write FAILED: %s belongs to another SRAM size\n", path);
    return false;
  }
  // Another copy plays this image from the same folder; the start said so.
  if (save_folder_unkept()) return true;
  // The record comes first: a save is never left in a folder that does not
  // name its image. A folder that could not be made fails the publication,
  // which names the cause.
  if (!g_folder_problem[0] && !save_folder_record_active(c->imageSha256)) {
    saves_say("[saves] Unable to record the image of %s in %s/%s (%s)", path, g_active, SAVE_OWNER_FILE,
              strerror(errno));
  } else {
    battery_save_path(path, sizeof path);
    char own[SAVE_FOLDER_SIZE * 2];
    const bool went_on = save_folder_went_on(own, sizeof own);
    if (went_on && save_folder_keep_woken(own, path, c->sram, c->sramSize)) return true;
    if (went_on)
      saves_say("[saves] This image's saves went on in %s while this copy ran; this copy's save is written to %s and "
                "that one is kept",
                own, path);
    if (publish(path, c->sram, c->sramSize, !g_battery_no_rotate)) {
      battery_rescue_published(path);
      return true;
    }
  }
  /* Only a save that is there is kept; without one this session is lost.
   * An empty save beside a whole backup (the one this start read) keeps
   * the backup, which the next start reads again. */
  char bak[SAVE_SLOT_PATH_SIZE * 2];
  const bool bak_formed = join(bak, sizeof bak, path, ".bak");
  int unseen = 0;
  if ((unseen = unseen_reason(path)) != 0 || (bak_formed && (unseen = unseen_reason(bak)) != 0)) {
    keep_elsewhere(c, unseen);
    return false;
  }
  // A folder that turned read-only or filled up keeps this session's save
  // where a pulled stick's goes, beside the earlier one it still holds.
  char where[SAVE_SLOT_PATH_SIZE * 4], kept[SAVE_SLOT_PATH_SIZE * 4 + 64];
  const bool elsewhere = battery_rescue_keep(c->sram, c->sramSize, where, sizeof where);
  snprintf(kept, sizeof kept, elsewhere ? "this session's is kept as %s" : "this session's could not be kept elsewhere: %s",
           where);
  if (file_size(path) > 0)
    saves_say("The battery save could not be written; the previous one is kept. T%s.", kept + 1);
  else if (bak_formed && file_size(bak) > 0)
    saves_say("The battery save could not be written; the previous one is kept as %s. T%s.", bak, kept + 1);
  else if (elsewhere)
    saves_say("The battery save could not be written; there was no earlier save, and %s.", kept);
  else
    saves_say("The battery save could not be written; there was no earlier save, so this session's progress is lost "
              "(it could not be kept elsewhere: %s).",
              where);
  return false;
}

bool battery_flush(void) { return battery_save(); }

bool battery_save_on_disk(void) {
  Cart* c = machine_cart();
  if (!c || !c->sramSize || !c->sram) return true;
  char path[SAVE_SLOT_PATH_SIZE];
  battery_save_path(path, sizeof path);
  return battery_save_plays(path, c->sramSize, save_folder_left(), game_id());
}

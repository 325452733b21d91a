/* The save folder's record of its image, and the folder an image's saves
 * go to (see save_owner.h). */
#include "runtime/console/savestate/save_owner.h"
#include "runtime/console/savestate/save_record.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "runtime/checksum/checksum.h"
#include "runtime/console/savestate/continued.h"
#include "runtime/console/savestate/save_lock.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/console/savestate/split_states.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/regular_file.h"

static char g_alternate[SAVE_FOLDER_SIZE];
static char g_left[SAVE_FOLDER_SIZE];
// Another copy of the program holds the folder this one would write.
static bool g_unkept;
static char g_unkept_folder[SAVE_FOLDER_SIZE * 2];
// The image this copy plays, and when it found the folder held.
static uint8_t g_unkept_digest[32];
static struct timespec g_unkept_at;
// The image keeps no battery save: its folder is held from its first write.
static bool g_hold_at_write;

// The own folder of the image the folder was claimed for in place, and
// when: a save there written later is another copy's progress.
static char g_claimed_own[SAVE_FOLDER_SIZE * 2];
static uint8_t g_claimed_digest[32];
static struct timespec g_claimed_at;
// Where this copy's battery save goes once it found the later play there.
static char g_woken_aside[SAVE_SLOT_PATH_SIZE + 16];

static void retake(void);

bool save_folder_unkept(void) {
  retake();
  return g_unkept;
}

static void set_unkept(const char* folder) {
  g_unkept = true;
  snprintf(g_unkept_folder, sizeof g_unkept_folder, "%s", folder);
  clock_gettime(CLOCK_REALTIME, &g_unkept_at);
}

/* The folder part of path into dir; false when it does not fit. */
static bool folder_of(const char* path, char* dir, size_t size) {
  const int n = snprintf(dir, size, "%s", path);
  if (n < 0 || (size_t)n >= size) return false;
  char* slash = strrchr(dir, '/');
  if (!slash) snprintf(dir, size, ".");
  else if (slash == dir) dir[1] = 0;
  else *slash = 0;
  return true;
}

/* Whether the folder part of path is folder (the same folder on disk, or
 * the same name when either is not there). */
static bool in_folder(const char* path, const char* folder) {
  char dir[SAVE_FOLDER_SIZE * 4];
  if (!folder_of(path, dir, sizeof dir)) return false;
  struct stat a, b;
  if (stat(dir, &a) == 0 && stat(folder, &b) == 0) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  return strcmp(dir, folder) == 0;
}

bool save_folder_write_refused(const char* path) {
  retake();
  // A copy of an image without battery RAM holds nothing from its start: it
  // takes the folder at its first write, and a folder another copy holds
  // gets none of its states.
  char dir[SAVE_FOLDER_SIZE * 4];
  if (g_hold_at_write && !g_unkept && path && folder_of(path, dir, sizeof dir) && !save_folder_hold(dir)) set_unkept(dir);
  if (!g_unkept || !path || !in_folder(path, g_unkept_folder)) return false;
  saves_tell("Unable to save state to %s: another copy of the program holds %s", path, g_unkept_folder);
  return true;
}

static void say_unkept(const char* folder) {
  saves_tell("[saves] The saves in %s are in use by another copy of the program; this copy's battery save is not kept",
            folder);
}

const char* save_folder_left(void) { return g_left; }

void save_folder_set_alternate(const char* folder) {
  snprintf(g_alternate, sizeof g_alternate, "%s", folder ? folder : "");
}

static bool has_battery_save(const char* folder) {
  char path[SAVE_FOLDER_SIZE * 2];
  struct stat st;
  return save_owner_in_folder(folder, "save.srm", path, sizeof path) && stat(path, &st) == 0 && S_ISREG(st.st_mode) &&
         st.st_size > 0;
}

/* Every regular file of from that to lacks comes into to (a hard link, else
 * a copy); nothing in to is replaced. The count taken in. */
static int take_in(const char* from, const char* to) {
  DIR* d = opendir(from);
  if (!d) return 0;
  int taken = 0;
  struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    char src[SAVE_FOLDER_SIZE * 2], dst[SAVE_FOLDER_SIZE * 2];
    struct stat st;
    if (!save_owner_in_folder(from, e->d_name, src, sizeof src) || !save_owner_in_folder(to, e->d_name, dst, sizeof dst)) continue;
    if (lstat(src, &st) != 0 || !S_ISREG(st.st_mode) || lstat(dst, &st) == 0) continue;
    // A folder on a disk without hard links gets copies.
    if (link(src, dst) == 0 || (errno != EEXIST && atomic_file_copy(src, dst))) ++taken;
  }
  closedir(d);
  return taken;
}

/* Moves this image's saves to its own folder, held by this process when it
 * has a battery save; false when the folder could not be taken. */
static bool go_to_own(const char* own, bool battery) {
  snprintf(g_left, sizeof g_left, "%s", save_folder_active());
  save_folder_set_active(own);
  if (strcmp(save_folder_active(), own) != 0) return false;
  if (battery) {
    save_folders_create();
    if (!save_folder_hold(own)) set_unkept(own);
  }
  return true;
}

static bool save_time(const char* folder, struct timespec* at) {
  char path[SAVE_FOLDER_SIZE * 2];
  struct stat st;
  if (!save_owner_in_folder(folder, "save.srm", path, sizeof path) || stat(path, &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size <= 0)
    return false;
  *at = st.st_mtim;
  return true;
}

static bool later(const struct timespec* a, const struct timespec* b) {
  return a->tv_sec != b->tv_sec ? a->tv_sec > b->tv_sec : a->tv_nsec > b->tv_nsec;
}

/* A name beside path that holds no file: path.older, path.older2, ... */
static bool free_older_name(const char* path, char* out, size_t size) {
  struct stat st;
  for (int i = 1; i < 100; ++i) {
    const int n = i == 1 ? snprintf(out, size, "%s.older", path) : snprintf(out, size, "%s.older%d", path, i);
    if (n <= 0 || (size_t)n >= size) return false;
    if (lstat(out, &st) != 0 && errno == ENOENT) return true;
  }
  return false;
}

/* Names both saves and which was written later, in a line short enough
 * for the message line to show whole. ahead: the other's time (or, played
 * ahead, the one that plays) is after now, which says nothing of when it
 * was played. */
typedef enum { OTHER_OLDER, OTHER_LATER, OTHER_AHEAD, PLAYED_AHEAD } OtherSave;
static void say_playing(const char* main_save, const char* own, OtherSave other) {
  if (other == OTHER_AHEAD)
    saves_tell("[saves] Playing %s; the save in %s is dated ahead of now", main_save, own);
  else if (other == PLAYED_AHEAD)
    saves_tell("[saves] Playing %s, dated ahead of now; another save of it is in %s", main_save, own);
  else
    saves_tell("[saves] Playing %s; %s save of it is in %s", main_save, other == OTHER_LATER ? "a later" : "an older",
               own);
}

/* This image's progress went on in its own folder while another copy held
 * folder (one stopped, or two started at once): the newer save is played
 * on from folder, the older one kept under a name of its own that no
 * backup rotation replaces; an own folder's save that is older (the copy
 * holding folder wrote last) is named at every start, so that neither is
 * hidden. The lines put what plays first: the message line keeps four. */
static void settle_split(const char* folder, const char* own, const uint8_t digest[32]) {
  struct timespec mine, theirs;
  if (save_owner_of(own, digest) != SAVE_OWNER_SAME || !save_time(own, &theirs)) return;
  char main_save[SAVE_FOLDER_SIZE * 2], own_save[SAVE_FOLDER_SIZE * 3], older[SAVE_FOLDER_SIZE * 2 + 16];
  if (!save_owner_in_folder(folder, "save.srm", main_save, sizeof main_save) ||
      !save_owner_in_folder(own, "save.srm", own_save, sizeof own_save))
    return;
  // A save cleared on purpose stays cleared.
  if (!save_time(folder, &mine)) return;
  // A clock not yet set when that save was written says nothing of which
  // holds the later play.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const bool ahead = later(&theirs, &now);
  if (!later(&theirs, &mine) || ahead) {
    say_playing(main_save, own, ahead ? OTHER_AHEAD : later(&mine, &now) ? PLAYED_AHEAD : OTHER_OLDER);
    return;
  }
  // What cannot be taken is named as an older one is.
  uint8_t *bytes = NULL, *old_bytes = NULL;
  uint64_t n = 0, old_n = 0;
  bool taken = false;
  if (regular_file_read(own_save, (uint64_t)16 << 20, &bytes, &n) == REGULAR_FILE_OK && n > 0 &&
      regular_file_read(main_save, (uint64_t)16 << 20, &old_bytes, &old_n) == REGULAR_FILE_OK && old_n > 0 &&
      free_older_name(main_save, older, sizeof older))
    // The older one whole under its name first, then the newer in its
    // place, then gone from the own folder, so the next start does not
    // take it again.
    taken = save_owner_record(folder, digest) && file_replace_atomic(older, old_bytes, (size_t)old_n) &&
            file_replace_atomic(main_save, bytes, (size_t)n);
  free(bytes);
  free(old_bytes);
  if (!taken) {
    say_playing(main_save, own, OTHER_LATER);
    return;
  }
  remove(own_save);
  saves_tell("[saves] Took the newer save of %s as %s; the older is %s", own, main_save, older);
}

/* Asked at every write: once the copy that held the folder has ended, this
 * copy takes it, and its states and battery save are kept there from then
 * on. A save that copy wrote after this one started is its progress: kept
 * whole under a name of its own that no backup rotation replaces. */
static void retake(void) {
  if (!g_unkept || !save_folder_hold(g_unkept_folder)) return;
  g_unkept = false;
  const char* folder = g_unkept_folder;
  char save[SAVE_FOLDER_SIZE * 3], older[SAVE_FOLDER_SIZE * 3 + 16];
  struct timespec theirs;
  if (save_time(folder, &theirs) && later(&theirs, &g_unkept_at) &&
      save_owner_in_folder(folder, "save.srm", save, sizeof save) && free_older_name(save, older, sizeof older) &&
      atomic_file_copy(save, older))
    saves_tell("[saves] The other copy of the program has ended; this copy's saves are kept in %s from now on, and "
               "the battery save that copy wrote is kept as %s",
               folder, older);
  else
    saves_tell("[saves] The other copy of the program has ended; this copy's saves are kept in %s from now on", folder);
  // As a start that held the folder: later copies may go on in its own.
  char hex[65];
  save_owner_own_folder(folder, g_unkept_digest, hex, g_claimed_own, sizeof g_claimed_own);
  memcpy(g_claimed_digest, g_unkept_digest, 32);
  clock_gettime(CLOCK_REALTIME, &g_claimed_at);
}

bool save_folder_went_on(char* own, size_t size) {
  if (g_woken_aside[0] && own && size) return snprintf(own, size, "%s", g_claimed_own) > 0;
  if (g_unkept || !g_claimed_own[0] || !own || size == 0) return false;
  struct timespec theirs, now;
  clock_gettime(CLOCK_REALTIME, &now);
  // A time after now (a clock not yet set) is no sign of later play.
  if (save_owner_of(g_claimed_own, g_claimed_digest) != SAVE_OWNER_SAME || !save_time(g_claimed_own, &theirs) ||
      !later(&theirs, &g_claimed_at) || later(&theirs, &now))
    return false;
  const int n = snprintf(own, size, "%s", g_claimed_own);
  return n > 0 && (size_t)n < size;
}

/* Whether own's save was written while this copy was stopped: it was
 * continued since its claim, after that save was written. A save written
 * while both played is not the later play: this copy's, written now, is. */
static bool written_while_stopped(const char* own) {
  struct timespec theirs, continued;
  return save_time(own, &theirs) && continued_last(&continued) && later(&continued, &g_claimed_at) &&
         later(&continued, &theirs);
}

bool save_folder_keep_woken(const char* own, const char* path, const uint8_t* sram, size_t size) {
  // Later writes of this copy go on beside the later play.
  if (g_woken_aside[0]) return file_replace_atomic(g_woken_aside, sram, size);
  if (!written_while_stopped(own)) return false;
  char own_save[SAVE_FOLDER_SIZE * 3], older[SAVE_SLOT_PATH_SIZE + 16];
  uint8_t* later_bytes = NULL;
  uint64_t n = 0;
  if (!save_owner_in_folder(own, "save.srm", own_save, sizeof own_save) ||
      regular_file_read(own_save, (uint64_t)16 << 20, &later_bytes, &n) != REGULAR_FILE_OK || n == 0 ||
      !free_older_name(path, older, sizeof older)) {
    free(later_bytes);
    return false;
  }
  // This copy's whole under its name first, then the later play in place
  // (the save this copy started from kept as the backup), then gone from
  // the own folder, so that no start takes it again.
  const bool kept = file_replace_atomic(older, sram, size) && file_publish_atomic(path, later_bytes, (size_t)n);
  free(later_bytes);
  if (!kept) return false;
  remove(own_save);
  snprintf(g_woken_aside, sizeof g_woken_aside, "%s", older);
  saves_tell("[saves] This image's saves went on in %s while this copy was stopped; that later save plays on from %s, "
             "and this copy's is kept as %s",
             own, path, older);
  return true;
}

void save_folder_claim(const uint8_t digest[32], bool battery) {
  char alternate[SAVE_FOLDER_SIZE];
  memcpy(alternate, g_alternate, sizeof alternate);
  g_alternate[0] = 0;
  g_left[0] = 0;
  g_unkept = false;
  g_unkept_folder[0] = 0;
  g_claimed_own[0] = 0;
  g_woken_aside[0] = 0;
  g_hold_at_write = false;
  continued_watch();
  if (!save_owner_digest_known(digest)) return;
  memcpy(g_unkept_digest, digest, 32);
  g_hold_at_write = !battery;
  char folder[SAVE_FOLDER_SIZE];
  snprintf(folder, sizeof folder, "%s", save_folder_active());
  const SaveOwner owner = save_owner_of(folder, digest);
  // A second copy of the program writes into no folder the first one holds,
  // whichever image either plays.
  bool busy = false;
  if (battery && owner != SAVE_OWNER_OTHER) {
    save_folders_create();
    busy = !save_folder_hold(folder);
  }
  char hex[65], own[SAVE_FOLDER_SIZE * 2];
  save_owner_own_folder(folder, digest, hex, own, sizeof own);
  if (owner == SAVE_OWNER_OTHER) {
    if (!go_to_own(own, battery)) return;
    if (g_unkept) say_unkept(own);
    else if (save_owner_garbled(folder))
      saves_say("[saves] %s/%s names no image, so the saves in %s are left as an unknown image's; this image's "
                "(SHA-256 %.16s...) go to %s",
                folder, SAVE_OWNER_FILE, folder, hex, own);
    else
      saves_say("[saves] The saves in %s belong to another image; this image's (SHA-256 %.16s...) go to %s", folder,
                hex, own);
    return;
  }
  // A second copy of this image: the first one's saves are never
  // overwritten by this one.
  if (owner == SAVE_OWNER_SAME && busy) {
    set_unkept(folder);
    say_unkept(folder);
    return;
  }
  if (owner == SAVE_OWNER_NONE && busy) {
    if (!go_to_own(own, battery)) return;
    if (g_unkept) say_unkept(own);
    else
      saves_say("[saves] The saves in %s are in use by another copy of the program; this image's (SHA-256 "
                "%.16s...) go to %s",
                folder, hex, own);
    return;
  }
  // Where an earlier start went while another copy held the folder.
  if (owner == SAVE_OWNER_NONE && save_owner_of(own, digest) == SAVE_OWNER_SAME) {
    if (!go_to_own(own, battery)) return;
    if (g_unkept) say_unkept(own);
    else
      saves_say("[saves] The saves in %s are not recorded for this image; this image's (SHA-256 %.16s...) go on in %s",
                folder, hex, own);
    return;
  }
  if (alternate[0] && strcmp(alternate, folder) != 0 && !has_battery_save(folder) && has_battery_save(alternate) &&
      save_owner_of(alternate, digest) != SAVE_OWNER_OTHER) {
    save_folders_create();
    const int taken = take_in(alternate, folder);
    if (taken > 0)
      saves_say("[saves] This image's saves were found in %s, under another name of the image; they go on in %s",
                alternate, folder);
  }
  // A save from before records is taken as this image's.
  if (has_battery_save(folder)) save_owner_record(folder, digest);
  if (!battery) return;
  settle_split(folder, own, digest);
  if (save_owner_of(own, digest) == SAVE_OWNER_SAME) save_split_states_settle(folder, own);
  // Other copies may go on in the own folder while this one holds folder.
  snprintf(g_claimed_own, sizeof g_claimed_own, "%s", own);
  memcpy(g_claimed_digest, digest, 32);
  clock_gettime(CLOCK_REALTIME, &g_claimed_at);
}

bool save_folder_record_active(const uint8_t digest[32]) {
  if (!save_owner_digest_known(digest)) return true;
  char folder[SAVE_FOLDER_SIZE];
  snprintf(folder, sizeof folder, "%s", save_folder_active());
  // Recorded for another image since this start (a copy that could not
  // hold the folder): this image's save goes to its own folder.
  if (save_owner_of(folder, digest) == SAVE_OWNER_OTHER) {
    char hex[65], own[SAVE_FOLDER_SIZE * 2];
    save_owner_own_folder(folder, digest, hex, own, sizeof own);
    // A folder name cut short would be another folder: refuse it instead.
    if (strlen(own) >= sizeof folder) {
      errno = ENAMETOOLONG;
      return false;
    }
    if (!go_to_own(own, true) || g_unkept) {
      errno = g_unkept ? EBUSY : EEXIST;
      return false;
    }
    saves_say("[saves] The saves in %s belong to another image; this image's (SHA-256 %.16s...) go to %s", folder,
              hex, own);
    memcpy(folder, own, strlen(own) + 1);
  }
  if (save_owner_record(folder, digest)) return true;
  // The write's own reason (a full disk), not the reread's missing file.
  const int err = errno;
  errno = save_owner_of(folder, digest) == SAVE_OWNER_OTHER ? EEXIST : err;
  return false;
}

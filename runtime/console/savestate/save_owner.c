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
#include <unistd.h>

#include "runtime/checksum/checksum.h"
#include "runtime/console/savestate/save_lock.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/regular_file.h"

static char g_alternate[SAVE_FOLDER_SIZE];
static char g_left[SAVE_FOLDER_SIZE];
// Another copy of the program holds the folder this one would write.
static bool g_unkept;

bool save_folder_unkept(void) { return g_unkept; }

static void say_unkept(const char* folder) {
  saves_say("[saves] The saves in %s are in use by another copy of the program; this copy's battery save is not kept",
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
    if (!save_folder_hold(own)) g_unkept = true;
  }
  return true;
}

void save_folder_claim(const uint8_t digest[32], bool battery) {
  char alternate[SAVE_FOLDER_SIZE];
  memcpy(alternate, g_alternate, sizeof alternate);
  g_alternate[0] = 0;
  g_left[0] = 0;
  g_unkept = false;
  if (!save_owner_digest_known(digest)) return;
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
    g_unkept = true;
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
  if (save_owner_of(folder, digest) == SAVE_OWNER_OTHER) errno = EEXIST;
  return false;
}

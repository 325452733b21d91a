/* The save folder's record of its image, and the folder an image's saves
 * go to by it (see save_owner.h): what the launcher reads too, without the
 * console. */
#include "runtime/console/savestate/save_owner.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include "runtime/checksum/checksum.h"
#include "runtime/console/savestate/battery_aside.h"
#include "runtime/console/savestate/save_lock_probe.h"
#include "runtime/console/savestate/saves.h"
#include "runtime/file/atomic_file.h"
#include "runtime/file/regular_file.h"

bool save_owner_in_folder(const char* folder, const char* name, char* out, size_t size) {
  const int n = snprintf(out, size, "%s/%s", folder, name);
  return n >= 0 && (size_t)n < size;
}

/* The record's 64 hex digits into hex; false when the folder has no record
 * file that can be read (a missing one, a folder in its place: its write
 * then says why). *garbled: a file there holds no record. */
static bool read_record(const char* folder, char hex[65], bool* garbled) {
  *garbled = false;
  char path[SAVE_FOLDER_SIZE * 2];
  if (!folder || !folder[0] || !save_owner_in_folder(folder, SAVE_OWNER_FILE, path, sizeof path)) return false;
  uint8_t* bytes = NULL;
  uint64_t n = 0;
  const RegularFileStatus status = regular_file_read(path, 256, &bytes, &n);
  if (status != REGULAR_FILE_OK && status != REGULAR_FILE_TOO_LARGE) return false;
  // Anything but 64 hexadecimal digits is no record.
  bool ok = status == REGULAR_FILE_OK && n >= 64;
  for (uint64_t i = 0; ok && i < 64; ++i) ok = bytes[i] && strchr("0123456789abcdefABCDEF", bytes[i]);
  if (ok) memcpy(hex, bytes, 64);
  hex[ok ? 64 : 0] = 0;
  free(bytes);
  *garbled = !ok;
  return true;
}

SaveOwner save_owner_of(const char* folder, const uint8_t digest[32]) {
  char have[65], want[65];
  bool garbled = false;
  if (!read_record(folder, have, &garbled)) return SAVE_OWNER_NONE;
  // A record no image wrote is kept as an unknown image's: the save beside
  // it is taken by none.
  if (garbled) return SAVE_OWNER_OTHER;
  launcher_sha256_hex(digest, want);
  return strncasecmp(have, want, 64) == 0 ? SAVE_OWNER_SAME : SAVE_OWNER_OTHER;
}

bool save_owner_garbled(const char* folder) {
  char have[65];
  bool garbled = false;
  return read_record(folder, have, &garbled) && garbled;
}

bool save_owner_digest_known(const uint8_t digest[32]) {
  static const uint8_t kNone[32];
  return digest && memcmp(digest, kNone, 32) != 0;
}

bool save_owner_record(const char* folder, const uint8_t digest[32]) {
  // A cartridge without an image has nothing to record.
  if (!save_owner_digest_known(digest)) return true;
  const SaveOwner owner = save_owner_of(folder, digest);
  if (owner != SAVE_OWNER_NONE) return owner == SAVE_OWNER_SAME;
  char path[SAVE_FOLDER_SIZE * 2], text[66];
  if (!save_owner_in_folder(folder, SAVE_OWNER_FILE, path, sizeof path)) return false;
  launcher_sha256_hex(digest, text);
  text[64] = '\n';
  text[65] = 0;
  return atomic_file_write(path, text, 65) == 1;
}

/* "<folder>/<first 16 hex digits>": this image's own folder beside
 * another's saves. */
void save_owner_own_folder(const char* folder, const uint8_t digest[32], char hex[65], char* out, size_t size) {
  launcher_sha256_hex(digest, hex);
  snprintf(out, size, "%s/%.16s", folder, hex);
}

bool save_folder_of_image(const char* folder, const uint8_t digest[32], char* out, size_t size) {
  if (!folder || !out || size == 0) return false;
  char hex[65], own[SAVE_FOLDER_SIZE * 2];
  const SaveOwner owner = save_owner_digest_known(digest) ? save_owner_of(folder, digest) : SAVE_OWNER_SAME;
  if (owner != SAVE_OWNER_SAME) save_owner_own_folder(folder, digest, hex, own, sizeof own);
  const bool moved = owner == SAVE_OWNER_OTHER ||
                     (owner == SAVE_OWNER_NONE &&
                      (save_owner_of(own, digest) == SAVE_OWNER_SAME || save_folder_held_elsewhere(folder)));
  const int n = snprintf(out, size, "%s", moved ? own : folder);
  return n >= 0 && (size_t)n < size;
}

static long long size_of(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) ? (long long)st.st_size : -1;
}

static bool there(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

static bool other_whole_size(long long n) { return n >= 1024 && (n & (n - 1)) == 0; }

/* The start's choice (battery_load) asked without acting: the ".tmp" a cut
 * publication left is taken when whole, else the backup is copied in; a
 * save of another SRAM size goes aside for one of this size kept aside
 * earlier, or the whole backup; a missing save takes one kept aside unless
 * a backup says it was cleared; any other file loads the whole backup or
 * the bytes read. */
bool battery_save_plays(const char* path, uint32_t sram_size) {
  char tmp[SAVE_FOLDER_SIZE * 4], bak[SAVE_FOLDER_SIZE * 4], aside[SAVE_FOLDER_SIZE * 4];
  if (!path || !path[0] || !sram_size) return false;
  const int t = snprintf(tmp, sizeof tmp, "%s.tmp", path), b = snprintf(bak, sizeof bak, "%s.bak", path);
  if (t < 0 || (size_t)t >= sizeof tmp || b < 0 || (size_t)b >= sizeof bak) return false;
  const long long whole = (long long)sram_size, backup = size_of(bak);
  long long size = size_of(path);
  bool present = there(path);
  if (size <= 0 && !(present && size < 0)) {
    if (size_of(tmp) == whole) return true;
    if ((present || there(tmp)) && backup > 0) size = backup, present = true;
  }
  const bool kept_aside = battery_aside_newest(path, sram_size, aside, sizeof aside);
  if (!present) return !there(bak) && kept_aside;
  if (size == whole) return true;
  if (other_whole_size(size)) return kept_aside || backup == whole;
  return backup == whole || size > 0;
}

/* The save folder's record of its image, and the folder an image's saves
 * go to by it (see save_owner.h): what the launcher reads too, without the
 * console. */
#include "runtime/console/savestate/save_owner.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include "runtime/checksum/checksum.h"
#include "runtime/console/savestate/battery_aside.h"
#include "runtime/console/savestate/save_lock_probe.h"
#include "runtime/console/savestate/save_record.h"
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

bool save_folder_left_by(const char* save_path, const uint8_t digest[32], char* out, size_t size) {
  if (!save_path || !out || size == 0) return false;
  out[0] = 0;
  const char* cut = strrchr(save_path, '/');
  if (!cut) return false;
  char folder[SAVE_FOLDER_SIZE * 2], parent[SAVE_FOLDER_SIZE * 2], own[SAVE_FOLDER_SIZE * 2];
  const int n = snprintf(folder, sizeof folder, "%.*s", (int)(cut - save_path), save_path);
  const char* up = strrchr(folder, '/');
  if (n <= 0 || (size_t)n >= sizeof folder || !up) return false;
  snprintf(parent, sizeof parent, "%.*s", (int)(up - folder), folder);
  if (!save_folder_of_image(parent, digest, own, sizeof own) || strcmp(own, folder) != 0 || strcmp(own, parent) == 0)
    return false;
  const int w = snprintf(out, size, "%s", parent);
  return w > 0 && (size_t)w < size;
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

bool battery_legacy_path(const char* path, const char* game_id, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  if (!path || strcmp(path, "saves/save.srm") != 0 || !game_id || !game_id[0]) return false;
  const int n = snprintf(out, size, "saves/%s.srm", game_id);
  if (n < 0 || (size_t)n >= size) out[0] = 0;
  return strcmp(out, path) != 0;
}

bool battery_legacy_wanted(const char* path) {
  static const char* const kSuffixes[] = {"", ".tmp", ".bak"};
  char other[SAVE_FOLDER_SIZE * 4];
  if (!path || !path[0]) return false;
  for (size_t i = 0; i < sizeof kSuffixes / sizeof kSuffixes[0]; ++i) {
    const int n = snprintf(other, sizeof other, "%s%s", path, kSuffixes[i]);
    if (n < 0 || (size_t)n >= sizeof other || there(other)) return false;
  }
  return true;
}

/* What the start's read of path gives, with the bytes' count in *n. */
static RegularFileStatus read_status(const char* path, uint64_t limit, uint64_t* n, int* err) {
  uint8_t* bytes = NULL;
  *n = 0;
  const RegularFileStatus status = regular_file_read(path, limit, &bytes, n);
  *err = errno;
  free(bytes);
  return status;
}

/* path reads as one whole save of size bytes. */
static bool reads_whole(const char* path, uint32_t size) {
  uint64_t n = 0;
  int err = 0;
  return read_status(path, size, &n, &err) == REGULAR_FILE_OK && n == size;
}

/* The newest save of this size kept aside from path reads whole, as its
 * restoring needs. */
static bool aside_plays(const char* path, uint32_t size) {
  char aside[SAVE_FOLDER_SIZE * 4];
  return battery_aside_newest(path, size, aside, sizeof aside) && reads_whole(aside, size);
}

/* The start's choice (battery_load) asked without acting: an earlier
 * release's save is copied in for a missing one (not for a cleared one); the ".tmp" a cut
 * publication left is taken when whole, else the backup is copied in (or
 * read in place when it cannot be copied); a save of another SRAM size goes
 * aside for one of this size kept aside earlier, or the whole backup; a
 * missing save takes one kept aside here or in the folder left, unless a
 * backup says it was cleared; any other file, one that cannot be read too,
 * loads the whole backup or the bytes read. */
bool battery_save_plays(const char* path, uint32_t sram_size, const char* left, const char* game_id) {
  char tmp[SAVE_FOLDER_SIZE * 4], bak[SAVE_FOLDER_SIZE * 4], legacy[SAVE_FOLDER_SIZE * 4];
  if (!path || !path[0] || !sram_size) return false;
  const int t = snprintf(tmp, sizeof tmp, "%s.tmp", path), b = snprintf(bak, sizeof bak, "%s.bak", path);
  if (t < 0 || (size_t)t >= sizeof tmp || b < 0 || (size_t)b >= sizeof bak) return false;
  const long long whole = (long long)sram_size;
  uint64_t n = 0;
  int err = 0;
  // The file whose bytes the start reads, and whether they lie under path
  // (else the backup is read where it is).
  const char* from = path;
  bool at_path = true;
  if (battery_legacy_wanted(path) && battery_legacy_path(path, game_id, legacy, sizeof legacy) && legacy[0] && there(legacy) &&
      read_status(legacy, BATTERY_FILE_LIMIT, &n, &err) == REGULAR_FILE_OK)
    from = legacy;
  const long long size = size_of(from);
  if (size <= 0 && !(there(from) && size < 0)) {
    if (size_of(tmp) == whole) from = tmp;
    else if ((there(from) || there(tmp)) && size_of(bak) > 0) {
      at_path = read_status(bak, BATTERY_FILE_LIMIT, &n, &err) == REGULAR_FILE_OK;
      from = bak;
    }
  }
  const long long now = size_of(from);
  if (now != whole && other_whole_size(now)) return at_path && (aside_plays(path, sram_size) || reads_whole(bak, sram_size));
  const RegularFileStatus status = read_status(from, BATTERY_FILE_LIMIT, &n, &err);
  if (status == REGULAR_FILE_SYSTEM_ERROR && err == ENOENT) {
    char left_save[SAVE_FOLDER_SIZE * 4];
    if (!at_path || from != path || there(bak)) return false;
    if (aside_plays(path, sram_size)) return true;
    const int l = left && left[0] ? snprintf(left_save, sizeof left_save, "%s/save.srm", left) : -1;
    return l > 0 && (size_t)l < sizeof left_save && aside_plays(left_save, sram_size);
  }
  if (status == REGULAR_FILE_OK && n == (uint64_t)whole) return true;
  const bool bytes_read = status == REGULAR_FILE_OK && n > 0;
  return at_path ? reads_whole(bak, sram_size) || bytes_read : bytes_read;
}

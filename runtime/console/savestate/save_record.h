/* The helpers the save folder's record and its claim share (see
 * save_owner.h). */
#ifndef QUILLON_CONSOLE_SAVE_RECORD_H
#define QUILLON_CONSOLE_SAVE_RECORD_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* "<folder>/<name>" into out; false when it does not fit. */
bool save_owner_in_folder(const char* folder, const char* name, char* out, size_t size);
/* A digest of an image (a cartridge without one has all zeros). */
bool save_owner_digest_known(const uint8_t digest[32]);
/* The image's hex digest into hex, and "<folder>/<first 16 of them>": its
 * own folder beside another's saves. */
void save_owner_own_folder(const char* folder, const uint8_t digest[32], char hex[65], char* out, size_t size);

/* No battery save of any cartridge is larger; a bigger file is not one. */
#define BATTERY_FILE_LIMIT ((uint64_t)16 << 20)

/* The earlier release's battery save, "saves/<game_id>.srm", that a start
 * copies in when path, the shared folder's "saves/save.srm", is missing:
 * false when no such copy is made for path; out is "" when the name does
 * not fit. */
bool battery_legacy_path(const char* path, const char* game_id, char* out, size_t size);
/* Whether the start copies the earlier release's save in for path: only
 * when path, its backup and a cut publication's ".tmp" are all missing
 * (the folder never held this release's save). A save the launcher's Clear
 * moved to its backup stays cleared: the earlier file is left as it is. */
bool battery_legacy_wanted(const char* path);

/* Whether a start of a cartridge with sram_size bytes of battery RAM would
 * play a save from path, decided as the start decides without changing a
 * file: what the crash line names is what the next start plays. left is the
 * folder the start leaves for path's, its own (null or "" when it plays
 * where it always did), and game_id names the earlier release's save (null:
 * none). A file moved aside on purpose (the launcher's Clear) leaves a
 * backup that no start plays; a save that cannot be read plays not. */
bool battery_save_plays(const char* path, uint32_t sram_size, const char* left, const char* game_id);

#ifdef __cplusplus
}
#endif

#endif

/* The battery saves kept for a save folder that could not take them, in
 * the folder the host names ("<that>/<first 16 hex digits of the SHA-256
 * of the save folder's absolute path>/"): "save.srm", then "save-2.srm",
 * "save-3.srm"... for later sessions, none replacing another, beside the
 * records "image.sha256" (the image's SHA-256) and "folder" (the save
 * folder's absolute path), by which copies are found again for the image. The
 * launcher and the game's start both find them here, and taking one puts
 * it in the save folder with the folder's own save kept as its backup. */
#ifndef QUILLON_CONSOLE_BATTERY_KEPT_H
#define QUILLON_CONSOLE_BATTERY_KEPT_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BATTERY_KEPT_PATH_SIZE 4096
/* "save-N.srm" up to this N: a folder holding that many takes no more. */
#define BATTERY_KEPT_MOST 99

/* The folder copies go to (absolute); null or "": none is kept. */
void battery_kept_set_folder(const char* folder);
const char* battery_kept_folder(void);

/* save_folder's absolute path, as the copies' folder is named after it. */
bool battery_kept_absolute(const char* save_folder, char* out, size_t size);

/* The folder of the copies kept for save_folder (relative to the working
 * folder, or absolute); false when none can be named. A working folder
 * that can no longer be looked at (a pulled stick) is taken as it was last
 * seen here. */
bool battery_kept_folder_of(const char* save_folder, char* out, size_t size);

/* The kept copy n (1: "save.srm", n: "save-n.srm") in copies. */
bool battery_kept_copy_name(const char* copies, int n, char* out, size_t size);

/* True when time a is after time b. */
bool battery_kept_after(const struct timespec* a, const struct timespec* b);

/* The one copy of those in copies that is offered and taken: the one last
 * written (of two written at once, the higher n); its n, 0 when none is
 * kept, with how many are in count (when given). */
int battery_kept_latest_in(const char* copies, int* count);

/* The newest copy kept for the folder of save_path (battery_kept_latest_in),
 * its path in out; 0 when none is kept, else how many are. */
int battery_kept_newest(const char* save_path, char* out, size_t size);

/* With no copy left in copies, its records and the folders left empty go
 * (its own, then the one all copies go to). */
void battery_kept_tidy(const char* copies);

/* The file a start plays for the battery save save_path, its path in out:
 * 0 the save, when it holds bytes (or is there as no regular file); when it
 * is missing or empty (a publication cut between its renames), 1 the
 * temporary save_path + ".tmp" of sram_size bytes (any bytes for 0), else
 * 2 the backup save_path + ".bak" when it holds bytes, else 0. A kept copy
 * is older or newer than this one, in the start and the launcher alike. */
int battery_kept_played(const char* save_path, uint64_t sram_size, char* out, size_t size);

/* True when copy was last written no later than save: no progress over it. */
bool battery_kept_is_older(const char* copy, const char* save);

/* Takes the newest kept copy as save_path: the save played there now (when
 * there is one, battery_kept_played with sram_size) becomes save_path +
 * ".bak", the copy's bytes are written whole and the copy goes. True with what was done in said, else false with the
 * reason in said and the files as they were. */
bool battery_kept_take(const char* save_path, uint64_t sram_size, char* said, size_t said_size);

#ifdef __cplusplus
}
#endif

#endif

/* The one-line media cfg files (rom.cfg, disc.cfg, bios.cfg), the small
 * path helpers of the media operations, and the import that replaces a
 * user file by a copy without ever leaving it half written. */
#ifndef QUILLON_LAUNCHER_MODEL_MEDIA_FILES_H
#define QUILLON_LAUNCHER_MODEL_MEDIA_FILES_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LAUNCHER_CFG_PATH 4096
#define LAUNCHER_IMPORT_PATH 600

/* The executable's folder without a trailing '/': the AppImage file's
 * folder inside an AppImage, as the host has it. */
bool launcher_exe_dir(char* out, size_t size);
bool launcher_resolve_beside(const char* dir, const char* name, char* out, size_t size);
bool launcher_read_first_line(const char* path, char* out, size_t size);
/* Where the cfg file of that name lives for this user (user_file_path: beside
 * the executable when the user can write there, else the working folder); a
 * name with a folder is used as given. */
bool launcher_user_cfg_path(const char* cfg_name, char* out, size_t size);
/* The remembered path of that cfg file, when it names a file that can be
 * read; no other copy is looked at. */
bool launcher_read_saved_path(const char* cfg_name, char* out, size_t size);
/* Written whole (never half a line); an empty or null text removes it. A
 * write that fails says so once, with its reason. */
void launcher_write_cfg_line(const char* dir, const char* name, const char* text);
/* Both write in this user's place (launcher_user_cfg_path, and beside a
 * freshly built executable), the image path resolved. */
void launcher_write_media_cfg(const LauncherModel* model);
void launcher_remember_game_image(const LauncherModel* model);
void launcher_take_settings(const LauncherModel* model, LauncherSettings* out);

bool launcher_file_readable(const char* path);
bool launcher_path_readable(const char* path);
bool launcher_is_directory(const char* path);
size_t launcher_file_stem_lower(const char* path, char* out, size_t size);
size_t launcher_path_without_extension(const char* path, char* out, size_t size);
void launcher_copy_trimmed(char* out, size_t size, const char* text);
/* The regular file whole (free it; never null on success, even when
 * empty); what is not a regular file (a FIFO, a device, a folder) is refused
 * without waiting, as are files above LAUNCHER_IMAGE_READ_LIMIT. On failure
 * *why (when why is given) says why: "not a regular file", "a directory",
 * "too large", "no file" for an empty path, or the system's text. */
bool launcher_read_user_file(const char* path, uint8_t** data, size_t* size, const char** why);
bool launcher_read_whole_file(const char* path, uint8_t** data, size_t* size);
bool launcher_copy_stream(FILE* source, FILE* target);
bool launcher_copy_file(const char* source, const char* target);
/* Replaces target by a copy of the regular file source (at most limit
 * bytes), keeping the previous target as target + ".bak"; every file goes
 * through a temporary file, sync and rename, so the target and its backup
 * are each either as they were or whole. On failure the target is as it
 * was and reason says why. */
bool launcher_import_file_safely(const char* source, const char* target, uint64_t limit, char* reason,
                                 size_t reason_size);
/* The size of a regular file; -1 for an empty path, a file that does not
 * open, or what is not a regular file (never waited on). */
int64_t launcher_file_size(const char* path);

/* The cfg name the host gave, or "rom.cfg". */
const char* launcher_image_cfg_name(const LauncherModel* model);
/* Slot i's chosen path, else the row's default path ("" outside the slots). */
const char* launcher_disc_path(const LauncherModel* model, int slot);
/* The number of disc slots whose file opens for reading. */
int launcher_discs_present(const LauncherModel* model);

#ifdef __cplusplus
}
#endif

#endif

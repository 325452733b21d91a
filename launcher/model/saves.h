/* What the game will load besides its image: the native save (imported over
 * or moved aside), the password record some titles keep instead of a save,
 * the IPS/BPS patch applied to a cached copy of the verified ROM, the MSU-1
 * patched ROM written beside the original, and the soundtrack choice. */
#ifndef QUILLON_LAUNCHER_MODEL_SAVES_H
#define QUILLON_LAUNCHER_MODEL_SAVES_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The form a host's native save path hook has behind the model's plain
 * hook slot: (user word, game image path) -> path or null. */
typedef const char* (*LauncherNativeSavePathFn)(void* user, const char* image_path);
/* The host's import hook behind its plain slot: called with the path
 * user word, the game image and the save's path before an import writes
 * it; 0 with why: the import is refused. */
typedef int32_t (*LauncherNativeSaveImportFn)(void* user, const char* image_path, const char* target, char* why,
                                              size_t why_size);

/* The 22-byte password record at the host's offset in the record file. */
#define LAUNCHER_PASSWORD_RECORD 22
#define LAUNCHER_PASSWORD_DIGITS 12
/* The check byte's hash: start value, then per digit byte: times the factor, xor the byte. */
#define LAUNCHER_PASSWORD_CHECK_START 0x5Au
#define LAUNCHER_PASSWORD_CHECK_FACTOR 31u
uint8_t launcher_password_check(const uint8_t digits[LAUNCHER_PASSWORD_DIGITS]);

/* The largest native save an import takes: the largest SRAM a cartridge maps. */
#define LAUNCHER_NATIVE_SAVE_LIMIT (1u << 20)

const char* launcher_native_save_path(const LauncherModel* model);
/* The save bytes the chosen image's cartridge keeps, from the host's hook
 * when it knows them, else the configured size; 0 = any size. */
uint64_t launcher_native_save_expected_size(const LauncherModel* model);
/* With the row's save missing, the file the next start plays in its place
 * (an exit write cut between its renames left save.srm.tmp): true with its
 * path in out, so the row never says "no save yet" of a save that plays. */
bool launcher_native_save_cut(const LauncherModel* model, char* out, size_t size);
/* What the Save row says when the save's folder cannot be looked at (a
 * pulled stick: "UNUSABLE: the saves in F cannot be looked at (reason)."),
 * else null (the folder is there, or only missing). */
const char* launcher_native_save_unseen(const char* save);
/* What the Save row says while no game is chosen for a host that keeps a
 * save per image, while the save's folder cannot be looked at (the line
 * above), or while a running copy of the game holds save (the
 * native save's path; it writes the save at its end, undoing an import or a
 * clear), else null; Import and Clear then change nothing. */
const char* launcher_native_save_busy(const LauncherModel* model, const char* save);
/* The line PLAY's confirmation shows while a running copy holds the
 * chosen image's save folder (a copy started then keeps no battery save
 * there: it goes to the image's own folder, or keeps none), else null. */
const char* launcher_play_unkept_notice(const LauncherModel* model);
/* A battery save a session could not write in the save's folder (a pulled
 * stick), kept in the per-user data folder: 0 none waits; 1 one waits that
 * is newer than the save (out says so; "Play on from the kept save" takes
 * it); 2 only an older one (out names it, and nothing offers it). */
int launcher_kept_save_notice(const LauncherModel* model, char* out, size_t size);
/* Takes the newest kept save as the native save, the save there now kept
 * as its backup; the Save row's message says what was done. Refused while a
 * running copy holds the save. */
void launcher_take_kept_save(LauncherModel* model);
void launcher_import_native_save(LauncherModel* model, const char* source);
void launcher_clear_native_save(LauncherModel* model);

void launcher_load_password(LauncherModel* model);
void launcher_save_password(LauncherModel* model, const char* text);

void launcher_set_rom_patch(LauncherModel* model, const char* path);
void launcher_toggle_rom_patch(LauncherModel* model);
void launcher_clear_rom_patch(LauncherModel* model);
/* The cache file's name for a source ROM and the two SHA-1 texts; false
 * when it does not fit 512 bytes. */
bool launcher_patch_cache_name(const char* folder, const char* source_path, const char* source_sha1,
                               const char* patch_sha1, char* out, size_t size);
bool launcher_prepare_rom_patch(LauncherModel* model);

/* The MSU-1 ROM's name beside the original: "d/Game.sfc" -> "d/Game.msu1.sfc". */
bool launcher_msu1_output_path(const char* rom_path, char* out, size_t size);
void launcher_write_msu1_rom(LauncherModel* model);
void launcher_decline_msu1_patch(LauncherModel* model);
void launcher_toggle_msu1(LauncherModel* model);
void launcher_set_msu1_path(LauncherModel* model, const char* path);
bool launcher_select_soundtrack(LauncherModel* model, const char* name);

/* Mod presets: 0 unless the provider offers all four operations and 1..64. */
struct RecompLauncherCModPreset;
int launcher_preset_count(const LauncherModel* model);
bool launcher_get_preset(const LauncherModel* model, int index, struct RecompLauncherCModPreset* out);
/* Success clears the mods status line; failure puts the provider's error in it. */
bool launcher_apply_preset(LauncherModel* model, const char* id);

#ifdef __cplusplus
}
#endif

#endif

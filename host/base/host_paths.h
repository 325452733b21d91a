/* Where the executable lives, absolute paths, files beside the executable,
 * anchoring the working directory, and the host's environment lookup. */
#ifndef QUILLON_HOST_PATHS_H
#define QUILLON_HOST_PATHS_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The system's limit on a path (PATH_MAX), its terminating NUL included: a
 * longer path is refused with its length, never cut. */
#define HOST_PATH_MAX 4096

bool exe_path(char* buf, size_t size, bool allow_appimage);
bool exe_path_checked(char* buf, size_t size);
/* The executable's directory with its trailing separator, "./" when unknown. */
void exe_dir(char* buf, size_t size);
bool absolute_path(const char* path, char* buf, size_t size);
bool exe_name(char* buf, size_t size);
bool path_in_exe_dir(const char* name, char* buf, size_t size);
bool path_in_real_exe_dir(const char* name, char* buf, size_t size);
/* The path with "." and ".." steps and doubled separators folded away
 * (without looking at the disk), as the player is shown it; the path as
 * given when the result does not fit. */
void normal_path(const char* path, char* buf, size_t size);
/* Where the launcher looks for its assets folder: the folder of the running
 * binary (inside an AppImage, the mounted image's, where the assets ship),
 * whatever the working folder; "." when it is unknown. */
void launcher_assets_base(char* buf, size_t size);
bool anchor_to_exe_dir(void);
/* Whether this user can make files in dir: a probe file of our own is
 * created there exclusively and removed again. A folder on a full disk
 * (the probe refused for room, after this user was let make it) counts as
 * writable: its files are this user's to read, and each write that finds
 * no room says so. */
bool folder_writable(const char* dir);
/* The free space below which no battery save fits: the temporary file a
 * publication writes beside the old save, of the smallest battery RAM a
 * cartridge maps (1 KiB), in whole blocks. The start does not know the
 * game's own size, and a folder with room for a small save is not full. */
#define HOST_BATTERY_SAVE_ROOM (1ull * 1024)
/* Whether dir has no room for a battery save: its probe found none (ENOSPC
 * or EDQUOT), or the free space its file system reports to this user is
 * less than HOST_BATTERY_SAVE_ROOM in whole blocks (errno ENOSPC). */
bool folder_full(const char* dir);
/* Why dir cannot be this user's working folder ("is not writable", with
 * errno telling why; "belongs to another user"; "is writable by every
 * user"; "is writable by a group that holds other users" (also this
 * user's own group when it has another member); "holds NAME of another user"), else null. */
const char* working_folder_unfit(const char* dir);
/* The same for whose the folder is alone: "belongs to another user" (also
 * when this user could not write it), "is writable by every user", "is
 * writable by a group that holds other users" or "holds NAME of another user"; null
 * when dir is none of these (a folder of this user's that cannot be
 * written included). */
const char* working_folder_declined(const char* dir);
/* Whether dir holds files of this user's own among those a working folder
 * keeps (config.ini, rom.cfg, saves, ...); their names, ", " between them,
 * go into names. */
bool folder_own_user_files(const char* dir, char* names, size_t size);
/* The per-user data folder, $XDG_DATA_HOME/quillon, else
 * $HOME/.local/share/quillon, else (HOME naming another user's tree) the
 * running user's own home's; only absolute values count, and only a folder
 * in the running user's own tree (user_folder_path); false when none is. */
bool user_data_dir(char* buf, size_t size);
/* Start-up's last step of the working-folder rule: a working folder unfit
 * for this user (working_folder_unfit) is left for second_choice when that
 * one is fit (may be null), else for the per-user data folder (made when
 * missing); one line says where the files go. False when that cannot be
 * written either; user_folder_problem() then says why, and the process
 * works in a removed folder of its own, so no file of the declined folder
 * is read or written. */
bool settle_in_writable_folder(const char* second_choice);
/* The line start-up gave when no folder could take this user's files, else
 * "". */
const char* user_folder_problem(void);
/* False once start-up found no folder to keep this user's files. */
bool user_files_kept(void);
/* Where this user's file of that name lives (rom.cfg and its kin): beside
 * the executable when that folder is fit for this user, else in the working
 * folder, which start-up has made one the user can write. Absolute. False
 * when start-up found no folder to keep the user's files. */
bool user_file_path(const char* name, char* buf, size_t size);
/* The absolute path with links and "." and ".." steps resolved when it
 * names something, else folded without looking at the disk, so a stored
 * path does not depend on a folder it passed through. An absolute form
 * that does not fit gives the path as given, folded. */
void resolved_path(const char* path, char* buf, size_t size);
/* Looks for config.ini in the working directory, its parent and grandparent,
 * and changes into the first directory above the working one that has it. */
void config_search_upward(void);
/* QUILLON_<name>, then <title prefix>_<name>; null when neither is set and
 * non-empty. */
const char* host_env(const char* name);
/* The same with an explicit title prefix (null or empty: none). */
const char* host_env_with_prefix(const char* name, const char* prefix);
/* The name of the variable host_env reads (into out); false, out "", when
 * neither is set and non-empty. */
bool host_env_name(const char* name, char* out, size_t size);
bool host_env_name_with_prefix(const char* name, const char* prefix, char* out, size_t size);
void make_dir(const char* path);
/* Every missing folder of path (with the umask's mode); false with errno
 * from the step that failed. An existing folder is fine. */
bool make_folder_chain(const char* path);

#ifdef __cplusplus
}
#endif

#endif

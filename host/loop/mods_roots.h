/* Where the mod runtime keeps its files: the user's root (state.toml and
 * the user's own packages) and, for an installed copy, the packages shipped
 * beside the executable, which are only read. */
#ifndef QUILLON_HOST_LOOP_MODS_ROOTS_H
#define QUILLON_HOST_LOOP_MODS_ROOTS_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* With a settings file of its own (working_folder) the run keeps
 * "mods/preloaded" in the working folder. Otherwise "mods/preloaded" beside
 * the executable is the root when this user can write it (or, while it is
 * missing, the executable's folder); else it is the shipped root and the
 * user's root is "mods/preloaded" in the per-user data folder. shipped gets
 * "" when there is no shipped root apart. False when no root can be named. */
bool mods_roots(bool working_folder, char* root, size_t root_size, char* shipped, size_t shipped_size);
/* The same for an executable in exe_folder. */
bool mods_roots_beside(const char* exe_folder, char* root, size_t root_size, char* shipped, size_t shipped_size);

#ifdef __cplusplus
}
#endif

#endif

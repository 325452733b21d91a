/* Where the running user's own folders (data, logs, state) may be made: the
 * base folders that the XDG variables and HOME name are taken only when
 * they are absolute paths, and only inside a tree of the running user's
 * own, so a run as root with another user's HOME, or a relative value read
 * from a shared folder, never makes a folder where someone else reads or
 * owns it. No dependencies beyond the C library. */
#ifndef QUILLON_RUNTIME_FILE_USER_FOLDER_H
#define QUILLON_RUNTIME_FILE_USER_FOLDER_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The variable's value when it is an absolute path; null when it is unset,
 * empty or relative, which XDG asks to ignore as unset (HOME alike). */
const char* env_absolute_path(const char* name);

/* dir, one separator unless dir ends in one (the root folder does), then
 * name; false with buf "" when that does not fit or dir is empty. */
bool path_join(const char* dir, const char* name, char* buf, size_t size);

/* Whether folders may be made down to path for this user: the nearest part
 * of path that exists (path itself included) is a folder the running user
 * owns. When not, that part goes into blocker (when given) and errno is
 * ENOTDIR (it is no folder) or EACCES (another user's). */
bool path_in_own_tree(const char* path, char* blocker, size_t blocker_size);

/* A folder that could not be the user's: the path it would have had and the
 * existing part of it that is not the running user's folder. */
typedef struct UserFolderRefusal {
  char folder[4096];
  char blocker[4096];
  int err; /* ENOTDIR or EACCES, as path_in_own_tree */
} UserFolderRefusal;

/* The running user's folder <base>/<tail>: base is $xdg_var when that is
 * absolute, else $HOME/<home_base> when HOME is absolute, else (HOME
 * unset, relative or naming a tree that is not the user's) the home the
 * user database gives the running user, /<home_base>. A candidate not in the user's own tree
 * (path_in_own_tree) is passed over; the first one passed over goes into
 * refused (when given; refused->folder is "" when none was). False when no
 * candidate is left or the path does not fit. */
bool user_folder_path(const char* xdg_var, const char* home_base, const char* tail, char* out, size_t size,
                      UserFolderRefusal* refused);

#ifdef __cplusplus
}
#endif

#endif

/* One copy of the program holds a save folder at a time: an advisory lock
 * on the folder itself (a flock, with an open-file-description lock beside
 * it that the launcher can test from any PID namespace), held until this
 * process holds another folder or ends. A second copy of another image then goes to a folder of its own
 * instead of writing beside the first one's saves. */
#ifndef QUILLON_CONSOLE_SAVE_LOCK_H
#define QUILLON_CONSOLE_SAVE_LOCK_H

#include <stdbool.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Takes the folder for this process, letting go of the one held before.
 * False only when another process holds it; a folder that cannot be
 * opened or locked (missing, a file system without locks) is not held by
 * anyone, and its writes say what is wrong with it. */
bool save_folder_hold(const char* folder);

/* Whether this process holds the folder of this device and inode. */
bool save_folder_held_here(dev_t dev, ino_t ino);

#ifdef __cplusplus
}
#endif

#endif

/* The executable the launcher restarts into: recorded when it closes with
 * the relaunch action after a successful build, read by the local rebuild
 * that replaces the process with it. */
#ifndef QUILLON_LAUNCHER_RELAUNCH_H
#define QUILLON_LAUNCHER_RELAUNCH_H

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LAUNCHER_RELAUNCH_PATH_SIZE 512

/* Null or empty forgets the path; a path that does not fit is refused
 * (false) and forgets it too, since a cut path names another file. */
bool launcher_set_relaunch_path(const char* path);
/* False when none is recorded, or the buffer is null or has no room. */
bool launcher_relaunch_path(char* buffer, size_t capacity);

#ifdef __cplusplus
}
#endif

#endif

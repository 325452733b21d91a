/* Whether another process holds a save folder (see save_lock.h), asked
 * without taking the folder: for the launcher, which must not act on a save
 * a running copy of the game will write at its end. */
#ifndef QUILLON_CONSOLE_SAVE_LOCK_PROBE_H
#define QUILLON_CONSOLE_SAVE_LOCK_PROBE_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* True when a process other than this one holds the folder's lock. Read
 * from the kernel's list of locks, never by trying the lock: a game
 * starting at that instant would find the folder taken. */
bool save_folder_held_elsewhere(const char* folder);

#ifdef __cplusplus
}
#endif

#endif

/* Whether another process holds a save folder (see save_lock.h), asked
 * without taking the folder: for the launcher, which must not act on a save
 * a running copy of the game will write at its end. */
#ifndef QUILLON_CONSOLE_SAVE_LOCK_PROBE_H
#define QUILLON_CONSOLE_SAVE_LOCK_PROBE_H

#include <stdbool.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* True when a process other than this one holds the folder's lock. Asked
 * of the kernel (the lock a holder takes beside its flock, seen from every
 * PID namespace, then the list of locks, for a copy of an earlier release),
 * never by trying the lock: a game starting at that instant would find the
 * folder taken. */
bool save_folder_held_elsewhere(const char* folder);

/* Whether one line of /proc/locks ("1: FLOCK  ADVISORY  WRITE 4242
 * 08:01:131 0 EOF") is a whole-file lock that a process other than self
 * holds on the file (dev, ino). A waiting lock ("1: -> FLOCK ...") holds
 * nothing; a line of another form is no lock. */
bool save_lock_line_held(const char* line, unsigned long self, dev_t dev, ino_t ino);

#ifdef __cplusplus
}
#endif

#endif

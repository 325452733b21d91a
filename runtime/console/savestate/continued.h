/* When this process was last continued after a stop (SIGSTOP, Ctrl+Z): a
 * save another copy wrote before then was written while this one was
 * stopped, one written after it while both played. */
#ifndef QUILLON_CONSOLE_CONTINUED_H
#define QUILLON_CONSOLE_CONTINUED_H

#include <stdbool.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

/* From now on a continue is noted; a handler already in place stays. */
void continued_watch(void);

/* The real time of the last continue into at; false when this process
 * has not been stopped and continued since the watch began. */
bool continued_last(struct timespec* at);

#ifdef __cplusplus
}
#endif

#endif

/* The title's wait loops, which the bridge runs without stepping the
 * interpreter through every pass: its waits on the vertical blank flag and
 * its poll of $D9 at $C0:84B2. */
#ifndef QUILLON_TITLE_WAIT_LOOPS_H
#define QUILLON_TITLE_WAIT_LOOPS_H

#include "runtime/exec/bridge/bridge.h"

#ifdef __cplusplus
extern "C" {
#endif

const BridgeWaitLoops* title_wait_loops(void);

#ifdef __cplusplus
}
#endif

#endif

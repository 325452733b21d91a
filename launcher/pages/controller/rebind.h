/* The rebinding event handler: the run loop offers every SDL event to it
 * before the GUI sees it while a binding, host shortcut or camera key
 * capture runs; a true answer consumes the event. Launcher main thread
 * only. */
#ifndef QUILLON_LAUNCHER_PAGES_REBIND_H
#define QUILLON_LAUNCHER_PAGES_REBIND_H

#include <stdbool.h>
#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

union SDL_Event;
bool launcher_handle_rebind_event(LauncherModel* model, const union SDL_Event* event);
/* Once a frame, with SDL's clock: a capture that waited
 * LAUNCHER_CAPTURE_TIMEOUT_NS for an input ends, and the pad's B held for
 * LAUNCHER_CAPTURE_HOLD_NS cancels a pad capture; both keep the old
 * binding. A shorter press of B binds B when it is let go. */
void launcher_rebind_tick(LauncherModel* model, uint64_t now_ns);
#define LAUNCHER_CAPTURE_TIMEOUT_NS 10000000000ull
#define LAUNCHER_CAPTURE_HOLD_NS 1000000000ull

#ifdef __cplusplus
}
#endif

#endif

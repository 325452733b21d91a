/* The rebinding event handler: the run loop offers every SDL event to it
 * before the GUI sees it while a binding, host shortcut or camera key
 * capture runs; a true answer consumes the event. Launcher main thread
 * only. */
#ifndef QUILLON_LAUNCHER_PAGES_REBIND_H
#define QUILLON_LAUNCHER_PAGES_REBIND_H

#include <stdbool.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

union SDL_Event;
bool launcher_handle_rebind_event(LauncherModel* model, const union SDL_Event* event);

#ifdef __cplusplus
}
#endif

#endif

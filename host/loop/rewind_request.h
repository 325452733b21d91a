/* The host's side of rewind: when the film strip is asked for (the Rewind
 * command or the RewindGesture on player 1's pad) and where its keys go.
 * The ring behind it (enter, active, step, commit, cancel, the strip's
 * picture) belongs to the rewind module. Main thread only. */
#ifndef QUILLON_HOST_REWIND_REQUEST_H
#define QUILLON_HOST_REWIND_REQUEST_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

union SDL_Event;

/* True when the Rewind command's flag was set or the gesture in
 * g_host.rewind_gesture just fired; takes the flag. Both are looked at on
 * every call, so the gesture's held state follows the pad. */
bool rewind_request_poll(void);

/* A key down inside the film strip, handed to film_strip_key. */
void rewind_film_strip_event(const union SDL_Event* event);

/* Fills RewindOps.requested and RewindOps.key, keeping the other members. */
void rewind_request_install(void);

#ifdef __cplusplus
}
#endif

#endif

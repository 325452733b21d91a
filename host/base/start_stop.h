/* While the window system starts (the Wayland check, SDL's video start and
 * the first window) the program waits on a display server and reads no
 * events, so SDL's stop handlers, which only queue a quit, would leave a
 * stop signal unheard for as long as a hung compositor holds the start.
 * Between begin and end a SIGTERM or SIGINT (and the stop signals handed on
 * to SIGTERM) ends the program at once, with a line naming the signal and
 * status 128 + its number: nothing that keeps data has started yet. */
#ifndef QUILLON_HOST_START_STOP_H
#define QUILLON_HOST_START_STOP_H

#ifdef __cplusplus
extern "C" {
#endif

/* The handlers there before (SDL's) come back at the outermost end. Pairs
 * nest. */
void window_start_stop_begin(void);
void window_start_stop_end(void);

#ifdef __cplusplus
}
#endif

#endif

/* The fatal error's message box, shown so that SIGTERM and SIGINT still end
 * the program: the box runs on the calling thread (where the window system
 * wants it) while a watcher thread waits for one of the two signals. A
 * signal closes the box by ending the processes started while it was shown
 * (the window system's dialog process); a box that does not return then
 * ends the program with the given status, as a signal does at once when no
 * watcher thread can be made. A process forked while the box is shown ends
 * with the program, however the program ends, and on SIGTERM. */
#ifndef QUILLON_HOST_FATAL_DIALOG_H
#define QUILLON_HOST_FATAL_DIALOG_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*FatalDialogFn)(const char* title, const char* message);

/* 0 when the box was closed (or could not be shown), -1 when
 * fatal_dialog_close ended it, else the signal that ended it. */
int fatal_dialog_show(FatalDialogFn show, const char* title, const char* message, int status_if_stuck);

/* Ends the box that fatal_dialog_show shows on another thread as a stop
 * signal would (a box shown without a watcher is not reached); a call
 * while none is shown does nothing. */
void fatal_dialog_close(void);

#ifdef __cplusplus
}
#endif

#endif

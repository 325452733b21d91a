/* The fatal error's message box, shown so that SIGTERM and SIGINT still end
 * the program: the box runs on a thread of its own while the calling thread
 * waits for it or for one of the two signals. A signal closes the box (the
 * processes started while it was shown, such as the window system's dialog
 * process, are killed) and returns at once. */
#ifndef QUILLON_HOST_FATAL_DIALOG_H
#define QUILLON_HOST_FATAL_DIALOG_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*FatalDialogFn)(const char* title, const char* message);

/* 0 when the box was closed (or could not be shown), else the signal that
 * ended it. */
int fatal_dialog_show(FatalDialogFn show, const char* title, const char* message);

#ifdef __cplusplus
}
#endif

#endif

/* From the making of a window until its first picture is shown, SDL's
 * Wayland video and the GL driver wait on the compositor without limit (the
 * window's first configure, the driver's round trips, a buffer given back):
 * a compositor that stops answering then would hold the start for good,
 * with SDL's stop handlers only queueing a quit nobody reads. Between begin
 * and end, when the video driver is Wayland, a stop signal ends the program
 * at once (as during the window system's start), and a wait of a few
 * seconds in which the thread that began the watch never ran ends it with
 * status 1 and the line of a compositor that does not answer (a slow one
 * wakes that thread with each answer, a busy machine has it run). Under any other driver begin and end do nothing. Not nested
 * (an inner pair does nothing); nothing that waits on the user (a box, a
 * chooser) may run in between. SDL's video start is watched as "wayland"
 * when Wayland is to be tried. */
#ifndef QUILLON_HOST_WINDOW_SHOW_WATCH_H
#define QUILLON_HOST_WINDOW_SHOW_WATCH_H

#ifdef __cplusplus
extern "C" {
#endif

/* A compositor that takes no picture holds the program only once the GL
 * driver's few buffers are all given to it: the first swaps return, and
 * the one after them waits. So each of a window's first swaps is watched,
 * up to this many. */
#define WINDOW_SHOW_WATCHED_SWAPS 8

/* video_driver: SDL's current one; prefix goes before the line ("" or
 * "[launcher] "). */
void window_show_watch_begin(const char* video_driver, const char* prefix);
void window_show_watch_end(void);

#ifdef __cplusplus
}
#endif

#endif

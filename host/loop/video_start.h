/* SDL's video for the host: started at the beginning of a run that opens a
 * window and kept through the launcher into the game, or refused with one
 * line naming why no window can open. */
#ifndef QUILLON_HOST_LOOP_VIDEO_START_H
#define QUILLON_HOST_LOOP_VIDEO_START_H

/* Starts (or counts one more user of) SDL's video; false after the cause
 * went to the session log and the terminal. */
bool host_video_start();

#endif

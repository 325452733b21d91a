/* The launcher's side of a wait on a helper program (a desktop chooser
 * asked from a page): its window keeps answering the window system and
 * shows its last frame again, and a stop request (a stop signal's quit, the
 * window's close) ends the helper; the request stays queued for the run
 * loop, which then ends. */
#ifndef QUILLON_LAUNCHER_SHELL_HELPER_WAIT_H
#define QUILLON_LAUNCHER_SHELL_HELPER_WAIT_H

#include "launcher/shell/frame_target.h"
#include "launcher/shell/window.h"

/* From the run loop's start to its end; the target keeps the last frame. */
void launcher_helper_wait_begin(LauncherWindow* window, LauncherFrameTarget* target);
void launcher_helper_wait_end();

#endif

/* Where a launcher frame is drawn: a framebuffer of the window's pixel
 * size, which shots read, copied to the window's buffer before the swap.
 * SDL's offscreen driver keeps a window's GL surface at the size the window
 * was created with, so a window resized later (fitted to the display, or by
 * a script) would be drawn only in part there; and while a desktop chooser
 * runs, the kept frame is shown again. The window's own buffer is used
 * where the driver cannot make the framebuffer. */
#ifndef QUILLON_LAUNCHER_SHELL_FRAME_TARGET_H
#define QUILLON_LAUNCHER_SHELL_FRAME_TARGET_H

#include <stdint.h>

typedef struct LauncherFrameTarget {
  uint8_t decided, own;
  uint32_t framebuffer, colour;
  int32_t width, height;
} LauncherFrameTarget;

/* Binds the frame's target for a frame of this pixel size. */
void launcher_frame_target_begin(LauncherFrameTarget* t, int32_t width, int32_t height);
/* Copies an own target's frame to the window's buffer, which is bound again. */
void launcher_frame_target_end(LauncherFrameTarget* t);
/* Shows an own target's frame again in a window of this pixel size (it may
 * have been resized since the frame was drawn): scaled to fit, its shape
 * kept, centred on black. */
void launcher_frame_target_show_kept(LauncherFrameTarget* t, int32_t window_width, int32_t window_height);
/* Deletes an own target's objects; the context must be current. */
void launcher_frame_target_release(LauncherFrameTarget* t);

#endif

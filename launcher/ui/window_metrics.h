/* The GUI's display size and pixel density from the launcher window. */
#ifndef QUILLON_LAUNCHER_UI_WINDOW_METRICS_H
#define QUILLON_LAUNCHER_UI_WINDOW_METRICS_H

#include "launcher/shell/window.h"

/* After the platform back end's frame start. Nothing at a display scale of
 * exactly 1 (the back end's own sizes hold) or for a window under 1 x 1;
 * minimised: a 0 x 0 display. Otherwise DisplaySize = the logical size and
 * DisplayFramebufferScale = the pixel ratio (so a scale change needs no
 * atlas rebuild), and on desktop video drivers the focused window's pointer
 * is given in logical units. */
void qvx_sync_window_metrics(const LauncherWindow* window);

#endif

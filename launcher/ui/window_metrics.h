/* The GUI's display size and pixel density from the launcher window. */
#ifndef QUILLON_LAUNCHER_UI_WINDOW_METRICS_H
#define QUILLON_LAUNCHER_UI_WINDOW_METRICS_H

#include "launcher/shell/window.h"

/* DisplaySize = the logical size, DisplayFramebufferScale = the pixel
 * ratio, so a scale change needs no atlas rebuild. */
void qvx_sync_window_metrics(const LauncherWindow* window);

#endif

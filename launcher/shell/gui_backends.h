/* The GUI's SDL3 platform and OpenGL 3 renderer back ends on a launcher
 * window, for the run loop and the splash. */
#ifndef QUILLON_LAUNCHER_SHELL_GUI_BACKENDS_H
#define QUILLON_LAUNCHER_SHELL_GUI_BACKENDS_H

#include "launcher/shell/window.h"

/* With the GUI context current: both back ends, "#version 330". */
void launcher_gui_backends_init(LauncherWindow* window);
void launcher_gui_backends_shutdown();

#endif

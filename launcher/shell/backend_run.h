/* The launcher's frame loop: runs until a page sets an action or the window
 * is to close, and answers the model's LauncherAction. Preconditions: the window is open with its
 * context current and the model initialised. */
#ifndef QUILLON_LAUNCHER_SHELL_BACKEND_RUN_H
#define QUILLON_LAUNCHER_SHELL_BACKEND_RUN_H

#include "launcher/record/launcher_model.h"
#include "launcher/shell/window.h"
#include "launcher/record/theme_palette.h"

int backend_run(LauncherWindow* window, LauncherModel* model, const LauncherTheme* theme);

/* The theme of the running loop (widgets read it); null outside a run. */
const LauncherTheme* current_theme();

#endif

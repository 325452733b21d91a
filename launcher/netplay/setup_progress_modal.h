/* The blocking "Setup progress" window the setup wizard shows while a
 * launcher job runs. It only reads the model. */
#ifndef QUILLON_LAUNCHER_NETPLAY_SETUP_PROGRESS_MODAL_H
#define QUILLON_LAUNCHER_NETPLAY_SETUP_PROGRESS_MODAL_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

void draw_setup_progress_modal(LauncherModel* model, const LauncherTheme* theme);

#endif

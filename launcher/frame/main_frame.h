/* The launcher's main frame, drawn once per pass with the window's logical
 * size. Until the main screen is built it is a small frame: a full-body
 * window in the theme with the title, one line with an emoji and a flag, and
 * a "Quit" button that sets action 2. */
#ifndef QUILLON_LAUNCHER_FRAME_MAIN_FRAME_H
#define QUILLON_LAUNCHER_FRAME_MAIN_FRAME_H

#include "launcher/launcher_model.h"
#include "launcher/theme_palette.h"

void draw_launcher_frame(LauncherModel* model, const LauncherTheme* theme, float width, float height);

/* A test panel drawn inside the frame's window in place of the body
 * (null: the frame's own body). */
typedef void (*LauncherTestPanel)(LauncherModel* model, const LauncherTheme* theme);
void launcher_set_test_panel(LauncherTestPanel panel);

#endif

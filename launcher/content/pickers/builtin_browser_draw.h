/* The built-in browser drawn with Dear ImGui: inside the current window
 * (the setup wizard's inline form) or in its own centred modal. */
#ifndef QUILLON_LAUNCHER_CONTENT_BUILTIN_BROWSER_DRAW_H
#define QUILLON_LAUNCHER_CONTENT_BUILTIN_BROWSER_DRAW_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* in_modal: the caller is the browser's own modal, which a finish closes. */
void draw_builtin_file_browser(LauncherModel* model, const LauncherTheme& theme, bool in_modal);
/* Called every frame; draws only while a request is shown and not inline. */
void draw_builtin_file_browser_modal(LauncherModel* model, const LauncherTheme& theme);

#endif

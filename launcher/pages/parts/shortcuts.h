/* The host's own controls: the shortcut table (assist controls, or the
 * host's keyboard and controller shortcuts), the "hotkeys" page with the
 * host shortcuts, and the assist tools page. They draw and start captures;
 * the capture itself is the model's. */
#ifndef QUILLON_LAUNCHER_PAGES_SHORTCUTS_H
#define QUILLON_LAUNCHER_PAGES_SHORTCUTS_H

#include <stdint.h>

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* max_rows 0 or less: every control. */
void draw_shortcut_table(LauncherModel* model, const LauncherTheme* theme, const char* table_id, int max_rows,
                         bool show_reset);
void draw_hotkeys_page(LauncherModel* model, const LauncherTheme* theme);
void draw_assist_tools_page(LauncherModel* model, const LauncherTheme* theme);

/* Bit i: host shortcut i is listed on the hotkeys page. */
uint32_t hotkeys_shown_mask(const LauncherModel* model);
/* The first other shown shortcut bound to the same key text, -1 for none
 * (an empty or "(unbound)" text is never a duplicate). */
int hotkey_duplicate_of(const LauncherModel* model, uint32_t shown, int index);

#endif

/* The controller configuration page's last panel: the host's shortcut
 * actions bound to keys and controller buttons, and the fast-forward
 * speed; or the shared shortcut table for controller shortcuts and
 * actions whose keys live on the Hotkeys page. Launcher main thread only. */
#ifndef QUILLON_LAUNCHER_PAGES_SHORTCUT_BINDINGS_H
#define QUILLON_LAUNCHER_PAGES_SHORTCUT_BINDINGS_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

void draw_shortcut_bindings(LauncherModel* model, const LauncherTheme* theme);
/* The stored speed for a typed or dragged one (speed units): clamped to the
 * bounds, times the scale, rounded; the stored value unchanged for a
 * speed that is not finite. */
int32_t fast_forward_stored_speed(const LauncherModel* model, double speed);

#endif

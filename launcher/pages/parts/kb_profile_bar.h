/* The keyboard profile bar above a player's keys: choose, load, save as,
 * rename and delete named keyboard profiles, with the three dialogs that
 * share one name buffer. Launcher main thread only. */
#ifndef QUILLON_LAUNCHER_PAGES_KB_PROFILE_BAR_H
#define QUILLON_LAUNCHER_PAGES_KB_PROFILE_BAR_H

#include <stddef.h>

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* player: 0-based. */
void draw_keyboard_profile_bar(LauncherModel* model, const LauncherTheme* theme, int player);
/* The name field over the shared buffer and its verdict line; true when the
 * trimmed name (copied to out) may be used. */
bool keyboard_profile_name_field(const LauncherTheme* theme, const char* field_id, char* out, size_t size,
                                 const char* exists_message, bool replace_allowed);
/* Tests: the dialogs closed and the buffer empty. */
void kb_profile_bar_reset_for_test();

#endif

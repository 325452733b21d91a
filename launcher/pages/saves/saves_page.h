/* The dashboard's "save" page and the battery-save row the game panel draws
 * too: the native save's file name with Import and a confirmed Clear, and
 * the password some titles keep instead of (or next to) it. */
#ifndef QUILLON_LAUNCHER_PAGES_SAVES_PAGE_H
#define QUILLON_LAUNCHER_PAGES_SAVES_PAGE_H

#include <functional>
#include <string>

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* The page of the page table (its visibility test is
 * launcher_page_save_visible, page_draws.h). */
void draw_save_page(LauncherModel* model, const LauncherTheme* theme);
/* The row: password part, native-save part, the Clear confirmation (a
 * modal of the row's id scope) and the save status text. */
void draw_save_row(LauncherModel* model, const LauncherTheme* theme);

/* The height the row's kept-save notice (and its button) takes at that
 * width, 0 when no kept save is said: what a layout leaves for it. */
float save_row_kept_height(const LauncherModel* model, float width);

/* The save's file name as it fits the width: whole when the width is not
 * positive or it fits; else its longest prefix of whole UTF-8 characters
 * followed by "…" that fits; else "…". At most 127 bytes of the name count. */
std::string fit_save_name(const char* name, float width, const std::function<float(const char*)>& measure);

/* The password editor's process-wide state, and its reset for tests. */
struct PasswordEditor {
  bool editing = false;
  char buffer[128] = {};
};
PasswordEditor& password_editor();
void reset_password_editor();

/* The title of the Clear confirmation (a popup id as well). */
extern const char* const kClearSaveTitle; /* "Clear battery save?" */

#endif

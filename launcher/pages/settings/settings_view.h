/* The settings view (view 1): the display and audio pages side by side
 * when the window is wide enough, else one above the other, the title's
 * other column-1 pages under the right column and the hotkeys page last;
 * for PlayStation titles a tab bar of group panels. Launcher thread only. */
#ifndef QUILLON_LAUNCHER_PAGES_SETTINGS_VIEW_H
#define QUILLON_LAUNCHER_PAGES_SETTINGS_VIEW_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* Set every frame by draw_settings_page (systems other than PlayStation):
 * the pages sit in two columns and size their panels to the column. */
bool settings_two_columns();
/* ImGui's frame count when the PlayStation tab bar was last drawn. */
int settings_last_tab_bar_frame();
/* Tests: the view's program-wide values back to their start. */
void settings_view_reset_for_test();

/* Declared with the frame's other views in frame_neighbours.h. */
void draw_settings_page(LauncherModel* model, const LauncherTheme* theme);
/* One PlayStation tab (0 General, 1 Display, 2 PGXP; above 2 nothing). */
void draw_settings_groups(LauncherModel* model, const LauncherTheme* theme, int tab);
void draw_settings_group(LauncherModel* model, const LauncherTheme* theme, const char* label);
/* The two halves of draw_settings_page. */
void draw_settings_columns(LauncherModel* model, const LauncherTheme* theme);
void draw_settings_tabs(LauncherModel* model, const LauncherTheme* theme);
void settings_note_tab_bar_frame(int frame);
/* "Custom", "Faithful" or "Best": the picture preset in effect. */
const char* settings_picture_preset_state(const LauncherModel* model);

/* A picked path for a 512-byte setting: false, with "The selected path is
 * too long." in the status line, when it does not fit (a cut path would
 * name another file). */
bool settings_path_accepted(LauncherModel* model, const char* path);

/* The audio page beyond its rate and volume rows: a soundtrack provider,
 * title soundtracks, the SPU switch, languages or output devices. */
bool audio_page_has_extra_offers(const LauncherModel* model);

#endif

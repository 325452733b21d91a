/* The frame's inline confirmation dialogs. Each opens its modal while its
 * request flag in the model is set and closes when a button clears it. */
#ifndef QUILLON_LAUNCHER_FRAME_DIALOGS_H
#define QUILLON_LAUNCHER_FRAME_DIALOGS_H

#include "launcher/launcher_model.h"
#include "launcher/theme_palette.h"

/* The custom-content import prompt: the type and source the content page
 * chose, and the name the user gives it. */
struct ContentImportPrompt {
  bool open = false;
  bool focus = false; /* the name field takes focus once */
  char type_id[64] = {};
  char source[1024] = {};
  char name[128] = {};
};
ContentImportPrompt& content_import_prompt();
void open_content_import_prompt(const char* type_id, const char* source);

void draw_content_import_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_switch_bios_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_bios_not_ready_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_fmv_optimize_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_fmv_timing_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_skip_launcher_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_join_lobby_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_restore_defaults_dialog(LauncherModel* model, const LauncherTheme* theme);

#endif

/* The frame's inline confirmation dialogs. Each opens its modal while its
 * request flag in the model is set and closes when a button clears it. */
#ifndef QUILLON_LAUNCHER_FRAME_DIALOGS_H
#define QUILLON_LAUNCHER_FRAME_DIALOGS_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

void draw_switch_bios_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_bios_not_ready_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_fmv_optimize_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_fmv_timing_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_skip_launcher_dialog(LauncherModel* model, const LauncherTheme* theme);
/* PLAY's confirmation while a running copy holds the save's folder. */
extern const char* const kPlayUnkeptTitle; /* "Play without a battery save?" */
void draw_play_unkept_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_join_lobby_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_restore_defaults_dialog(LauncherModel* model, const LauncherTheme* theme);

#endif

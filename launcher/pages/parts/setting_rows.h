/* The settings pages' rows: a muted label on the left and one control whose
 * right edge meets the page's, or (grouped layout) a label column and the
 * control at its edge; and the display rows built on them. */
#ifndef QUILLON_LAUNCHER_PAGES_SETTING_ROWS_H
#define QUILLON_LAUNCHER_PAGES_SETTING_ROWS_H

#include <stdint.h>

#include "launcher/record/launcher_model.h"
#include "launcher/model/settings_ops.h"
#include "launcher/record/theme_palette.h"

/* Set by a page while it draws its table of setting groups. */
extern bool settings_grouped_layout;

struct SettingChoice {
  int32_t value;
  const char* label;
};
extern const SettingChoice kWindowScaleChoices[10];
extern const SettingChoice kRunAheadChoices[5];
extern const SettingChoice kFullscreenChoices[3];
extern const SettingChoice kVsyncChoices[4];

/* The tooltip of a setting label (exact match), or null. */
const char* setting_label_tooltip(const char* label);

void qvx_setting_label(const char* label, const LauncherTheme* theme, float control_width);
void qvx_row_label(const char* label, const LauncherTheme* theme, float column_x);
float settings_control_width(const char* label, const LauncherTheme* theme, bool add_frame_square,
                             float content_width);
float cycling_control_width(const LauncherModel* model, const char* label, const LauncherTheme* theme,
                            LauncherAdvanceFn advance, LauncherLabelFn label_of);
float vsync_control_width(const LauncherModel* model, const LauncherTheme* theme);
/* The value picked this frame (picked set), else the current one. */
int32_t draw_choice_combo_row(const char* label, const LauncherTheme* theme, const char* combo_id,
                              const SettingChoice* rows, int row_count, int32_t current, bool* picked = nullptr);

void draw_aspect_ratio_row(LauncherModel* model, const LauncherTheme* theme);
/* True when it drew the blocked row (the page then skips its VSync row). */
bool draw_vsync_blocked_row(LauncherModel* model, const LauncherTheme* theme);
void draw_window_scale_row(LauncherModel* model, const LauncherTheme* theme);
void draw_run_ahead_row(LauncherModel* model, const LauncherTheme* theme);
void draw_fullscreen_row(LauncherModel* model, const LauncherTheme* theme);
void draw_render_thread_rows(LauncherModel* model, const LauncherTheme* theme);
void draw_netplay_view_scale(LauncherModel* model);

#endif

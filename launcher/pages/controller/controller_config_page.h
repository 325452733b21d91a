/* The controller configuration page ("controller_config", the controller
 * view's page): a column of panels for the selected player: source and
 * saved per-controller profile with the dead zone, controller pak, mouse,
 * motion, the 3D camera keys, the bindings, the Zapper and the shortcuts.
 * Only the three rename dialogs and the N64 notice live between frames.
 * Launcher main thread only. */
#ifndef QUILLON_LAUNCHER_PAGES_CONTROLLER_CONFIG_PAGE_H
#define QUILLON_LAUNCHER_PAGES_CONTROLLER_CONFIG_PAGE_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

void draw_controller_config(LauncherModel* model, const LauncherTheme* theme);

/* The sections after the source panel (controller_config_sections.cpp). */
void draw_config_pak_section(LauncherModel* model, const LauncherTheme* theme, int player);
void draw_config_mouse_section(LauncherModel* model, const LauncherTheme* theme, int player);
void draw_config_motion_section(LauncherModel* model, const LauncherTheme* theme, int player);
void draw_config_camera_section(LauncherModel* model, const LauncherTheme* theme, int player);
void draw_config_zapper_section(LauncherModel* model, const LauncherTheme* theme);

/* The gyro meter's reading: output clamp(-128 x rate x sensitivity) over
 * +-1536, the sensor's rate and caption, whether it has a gyro. */
struct GyroReading {
  float output;
  float rate;
  bool has_gyro;
  const char* caption;
};
GyroReading gyro_reading(const LauncherModel* model);

/* Tests: the rename dialogs closed and empty, the notice gone. */
void controller_config_reset_for_test();

#endif

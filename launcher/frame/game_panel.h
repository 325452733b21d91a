/* The game panel: what PLAY boots and the means to change it: the cover,
 * the image's verdict, the file's facts, the pick buttons and the extras
 * hanging on the image (DLC, a missing BIOS, the MSU-1 offer, the save). */
#ifndef QUILLON_LAUNCHER_FRAME_GAME_PANEL_H
#define QUILLON_LAUNCHER_FRAME_GAME_PANEL_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

void draw_game_panel(LauncherModel* model, const LauncherTheme* theme, bool fill_height);

/* The height reserved below the cover of the single-image layout at the
 * panel's width; the cover gets min(368, body - 2 * padding - this). */
float game_panel_cover_budget(const LauncherModel* model, float width);

#endif

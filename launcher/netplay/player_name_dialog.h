/* The "Player Name" dialog: the name other netplay players see, and the
 * sign-in where the service offers accounts. */
#ifndef QUILLON_LAUNCHER_NETPLAY_PLAYER_NAME_DIALOG_H
#define QUILLON_LAUNCHER_NETPLAY_PLAYER_NAME_DIALOG_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

void draw_player_name_dialog(LauncherModel* model, const LauncherTheme* theme);

#endif

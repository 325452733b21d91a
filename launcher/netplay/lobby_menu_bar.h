/* The lobby view's band at the bottom of the window: leaving the lobby,
 * the room settings, the mod plan and the host's PLAY. */
#ifndef QUILLON_LAUNCHER_NETPLAY_LOBBY_MENU_BAR_H
#define QUILLON_LAUNCHER_NETPLAY_LOBBY_MENU_BAR_H

#include "launcher/launcher_model.h"
#include "launcher/theme_palette.h"

/* In screen coordinates: the band's corner (x, y0) (only x is used), the
 * row top, the button height and the band's width. */
void draw_lobby_menu_bar(LauncherModel* model, const LauncherTheme* theme, float x, float y0, float row_top,
                         float button_height, float width);

#endif

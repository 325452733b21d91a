/* The footer band of the lobby view: "Leave Lobby", the room settings, the
 * mod plan and the host's PLAY (or a guest's game choice). */
#ifndef QUILLON_LAUNCHER_NETPLAY_LOBBY_MENU_BAR_H
#define QUILLON_LAUNCHER_NETPLAY_LOBBY_MENU_BAR_H

#include "imgui.h"
#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* In screen coordinates: of the band's corner only x is used; row_top is
 * the buttons' top, button_height their height, band_width the band's. */
void draw_lobby_menu_bar(LauncherModel* model, const LauncherTheme* theme, ImVec2 band_corner, float row_top,
                         float button_height, float band_width);

/* Why the host's PLAY is refused, or null when it may start. */
const char* lobby_play_refusal(const struct NetplayRoomSnapshot* room);

#endif

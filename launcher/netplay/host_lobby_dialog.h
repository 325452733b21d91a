/* The "Host Lobby" dialog: creates an online or a LAN / Direct IP lobby
 * through the netplay service. */
#ifndef QUILLON_LAUNCHER_NETPLAY_HOST_LOBBY_DIALOG_H
#define QUILLON_LAUNCHER_NETPLAY_HOST_LOBBY_DIALOG_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

void draw_host_lobby_dialog(LauncherModel* model, const LauncherTheme* theme);
/* The dialog's error text (160 bytes, process-wide), empty while it is
 * not open. */
const char* host_lobby_dialog_error();

#endif

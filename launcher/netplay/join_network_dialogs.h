/* The "Join Direct" dialog (a LAN / Direct IP lobby by address and port)
 * and the "Network Settings" dialog (the lobby server address). */
#ifndef QUILLON_LAUNCHER_NETPLAY_JOIN_NETWORK_DIALOGS_H
#define QUILLON_LAUNCHER_NETPLAY_JOIN_NETWORK_DIALOGS_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

void draw_join_direct_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_network_settings_dialog(LauncherModel* model, const LauncherTheme* theme);

#endif

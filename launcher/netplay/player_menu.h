/* The player context menu of the online netplay pages (ignore, block,
 * report a chat line) and its two dialogs, "Ignored & Blocked" and
 * "Report Message". */
#ifndef QUILLON_LAUNCHER_NETPLAY_PLAYER_MENU_H
#define QUILLON_LAUNCHER_NETPLAY_PLAYER_MENU_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

/* Right after the caller draws a name (each row under an id scope of its
 * own); the message id only for chat lines. Any of the texts may be null. */
void draw_player_menu(LauncherModel* model, const LauncherTheme* theme, const char* account_id, const char* name,
                      const char* message_id);
void draw_moderation_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_report_message_dialog(LauncherModel* model, const LauncherTheme* theme);

#endif

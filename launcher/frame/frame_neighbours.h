/* What the main frame and the game panel call of the launcher's other
 * pages, views and dialogs (the netplay dialogs and the disc widgets have
 * headers of their own, included here). Each is (model, theme, ...) and
 * draws nothing when its request is not set. */
#ifndef QUILLON_LAUNCHER_FRAME_FRAME_NEIGHBOURS_H
#define QUILLON_LAUNCHER_FRAME_FRAME_NEIGHBOURS_H

#include "launcher/content/content_review.h"
#include "launcher/record/launcher_model.h"
#include "launcher/netplay/automatch_panel.h"
#include "launcher/netplay/host_lobby_dialog.h"
#include "launcher/netplay/join_network_dialogs.h"
#include "launcher/netplay/player_menu.h"
#include "launcher/netplay/player_name_dialog.h"
#include "launcher/pages/disc_widgets.h"
#include "launcher/pages/shortcuts.h"
#include "launcher/record/theme_palette.h"

/* The footer under the body, footer_height high (PLAY and its switches). */
void draw_play_footer(LauncherModel* model, const LauncherTheme* theme, float footer_height);

/* Views of the body. */
void draw_settings_page(LauncherModel* model, const LauncherTheme* theme);
void draw_lobby_browser(LauncherModel* model, const LauncherTheme* theme);
void draw_lobby_room(LauncherModel* model, const LauncherTheme* theme);
void draw_mods_view(LauncherModel* model, const LauncherTheme* theme);
void draw_netplay_mode_view(LauncherModel* model, const LauncherTheme* theme);
void draw_sign_in_view(LauncherModel* model, const LauncherTheme* theme);
/* The lobby room's match-settings panel flag, reset on entering or
 * leaving the room. */
void lobby_room_reset_match_settings();


/* The game panel's other layouts and widgets. */
bool game_panel_uses_system_files(const LauncherModel* model);
void draw_game_panel_system_files(LauncherModel* model, const LauncherTheme* theme, float width);
/* True when the selected image is the primary one (the extras follow). */
bool draw_game_panel_image_sources(LauncherModel* model, const LauncherTheme* theme, float width);
void draw_cover_gallery(LauncherModel* model, const LauncherTheme* theme, float height, float width);
/* (x, y): the cover area's top-left corner in window coordinates. */
void draw_cover_fetch(LauncherModel* model, const LauncherTheme* theme, float x, float y, float width);
void draw_save_row(LauncherModel* model, const LauncherTheme* theme);

#endif

/* What the main frame and the game panel call of the launcher's other
 * pages, views and dialogs. Each is (model, theme, ...) and draws nothing
 * when its request is not set. */
#ifndef QUILLON_LAUNCHER_FRAME_FRAME_NEIGHBOURS_H
#define QUILLON_LAUNCHER_FRAME_FRAME_NEIGHBOURS_H

#include "launcher/launcher_model.h"
#include "launcher/theme_palette.h"

/* The footer under the body, footer_height high (PLAY and its switches). */
void draw_play_footer(LauncherModel* model, const LauncherTheme* theme, float footer_height);

/* Views of the body. */
void draw_settings_page(LauncherModel* model, const LauncherTheme* theme);
void draw_assist_tools_page(LauncherModel* model, const LauncherTheme* theme);
void draw_lobby_browser(LauncherModel* model, const LauncherTheme* theme);
void draw_lobby_room(LauncherModel* model, const LauncherTheme* theme);
void draw_content_review(LauncherModel* model, const LauncherTheme* theme);
void draw_mods_view(LauncherModel* model, const LauncherTheme* theme);
void draw_netplay_mode_view(LauncherModel* model, const LauncherTheme* theme);
void draw_sign_in_view(LauncherModel* model, const LauncherTheme* theme);
/* The lobby room's match-settings panel flag, reset on entering or
 * leaving the room. */
void lobby_room_reset_match_settings();

/* Dialogs of the frame's sequence drawn by other parts. */
void draw_player_name_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_network_settings_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_host_lobby_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_join_direct_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_automatch_panel(LauncherModel* model, const LauncherTheme* theme);
void draw_moderation_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_report_message_dialog(LauncherModel* model, const LauncherTheme* theme);
void draw_import_save_modal(LauncherModel* model, const LauncherTheme* theme);

/* The game panel's other layouts and widgets. */
bool game_panel_uses_system_files(const LauncherModel* model);
void draw_game_panel_system_files(LauncherModel* model, const LauncherTheme* theme, float width);
void draw_game_panel_image_sources(LauncherModel* model, const LauncherTheme* theme, float width);
void draw_cover_gallery(LauncherModel* model, const LauncherTheme* theme, float height, float width);
void draw_cover_fetch(LauncherModel* model, const LauncherTheme* theme, float width);
void draw_disc_verdict(LauncherModel* model, const LauncherTheme* theme, bool no_cards, int mode, float width);
void draw_disc_selection(LauncherModel* model, const LauncherTheme* theme, bool has_cards, float width);
void draw_save_row(LauncherModel* model, const LauncherTheme* theme);

#endif

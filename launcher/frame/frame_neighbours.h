/* What the main frame and the game panel call of the launcher's other
 * pages, views and dialogs (those with headers of their own are included
 * here). Each is (model, theme, ...) and
 * draws nothing when its request is not set. */
#ifndef QUILLON_LAUNCHER_FRAME_FRAME_NEIGHBOURS_H
#define QUILLON_LAUNCHER_FRAME_FRAME_NEIGHBOURS_H

#include "launcher/content/review/content_review.h"
#include "launcher/frame/cover_gallery.h"
#include "launcher/frame/game_panel_sources.h"
#include "launcher/frame/netplay_views.h"
#include "launcher/record/launcher_model.h"
#include "launcher/netplay/automatch_panel.h"
#include "launcher/netplay/host_lobby_dialog.h"
#include "launcher/netplay/join_network_dialogs.h"
#include "launcher/netplay/lobby_browser.h"
#include "launcher/netplay/lobby_room.h"
#include "launcher/netplay/match_settings.h"
#include "launcher/netplay/player_menu.h"
#include "launcher/netplay/player_name_dialog.h"
#include "launcher/pages/dashboard/cover_fetch.h"
#include "launcher/pages/dashboard/disc_widgets.h"
#include "launcher/pages/saves/saves_page.h"
#include "launcher/pages/settings/settings_view.h"
#include "launcher/pages/parts/shortcuts.h"
#include "launcher/record/theme_palette.h"

/* The footer under the body, footer_height high (PLAY and its switches). */
void draw_play_footer(LauncherModel* model, const LauncherTheme* theme, float footer_height);

/* Views of the body: the mods view; the settings page, the lobby browser
 * and room, the netplay mode and sign-in views come from their headers,
 * as do the game panel's other layouts and widgets. */
void draw_mods_view(LauncherModel* model, const LauncherTheme* theme);

#endif

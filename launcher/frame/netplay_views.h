/* The two views in front of the lobby browser: netplay mode (view 8: LAN /
 * Direct IP or online play) and sign-in (view 9: Discord sign-in before
 * online play). Both talk only to the host's netplay service; without one
 * online play reads as not available and the LAN card still leads on. */
#ifndef QUILLON_LAUNCHER_FRAME_NETPLAY_VIEWS_H
#define QUILLON_LAUNCHER_FRAME_NETPLAY_VIEWS_H

#include "launcher/record/launcher_model.h"
#include "launcher/record/theme_palette.h"

void draw_netplay_mode_view(LauncherModel* model, const LauncherTheme* theme);
void draw_sign_in_view(LauncherModel* model, const LauncherTheme* theme);

/* The width of each choice card for the available width. */
float netplay_mode_card_width(float available_width);

/* The clock of both views' waits (seconds); null restores ImGui's clock.
 * Both waits restart (are forgotten) when it is set. */
typedef double (*NetplayViewsClock)(void);
void netplay_views_set_clock(NetplayViewsClock clock);

#endif

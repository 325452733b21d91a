/* The "MATCH SETTINGS" block of a lobby's room settings, and its refresh
 * latch: set once an editing host's values were loaded from the service,
 * cleared by the lobby menu bar's settings button and by the main frame so
 * that the next draw loads them again. Launcher thread only. */
#ifndef QUILLON_LAUNCHER_NETPLAY_MATCH_SETTINGS_H
#define QUILLON_LAUNCHER_NETPLAY_MATCH_SETTINGS_H

#include "launcher/record/launcher_model.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/record/theme_palette.h"

/* Clears the refresh latch (declared for the frame in frame_neighbours.h). */
void lobby_room_reset_match_settings();
bool match_settings_latched();

/* The delay kept within 2..20 frames, the prediction within 2..16. */
int32_t match_delay_clamp(int32_t frames);
int32_t match_prediction_clamp(int32_t frames);

/* The block; editable for the host, read-only (refreshed every frame) for
 * the others. */
void draw_match_settings(LauncherModel* model, const LauncherTheme* theme, const NetplayService* service,
                         bool editable);

#endif

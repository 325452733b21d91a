/* The "MATCH SETTINGS" block of a lobby's room settings, and its refresh
 * latch: set once an editing host's values were loaded from the service,
 * cleared by the lobby menu bar's settings button and by the main frame so
 * that the next draw loads them again. Launcher thread only. */
#ifndef QUILLON_LAUNCHER_NETPLAY_MATCH_SETTINGS_H
#define QUILLON_LAUNCHER_NETPLAY_MATCH_SETTINGS_H

#include "launcher/launcher_model.h"
#include "launcher/netplay/netplay_service.h"
#include "launcher/theme_palette.h"

/* Clears the refresh latch (declared for the frame in frame_neighbours.h). */
void lobby_room_reset_match_settings();
bool match_settings_latched();

#endif

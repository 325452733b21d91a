/* Who plays each controller seat. A player's source decides alone which
 * input reaches it: keyboard words go only to Keyboard players and pads only
 * to Gamepad players. SourceP<n> names the source; a file that lacks it but
 * has the older EnableGamepad<n> switch gets Gamepad for true, and for false
 * Keyboard (player 1) or None (the others); with neither, player 1 is
 * Keyboard and the others None. Afterwards the switch mirrors the source, so
 * an older build reading the written file drives the same pads. */
#ifndef QUILLON_HOST_PLAYER_SOURCES_H
#define QUILLON_HOST_PLAYER_SOURCES_H

#include <stdbool.h>

#include "host/config/host_config.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { PLAYER_SOURCE_NONE = 0, PLAYER_SOURCE_KEYBOARD = 1, PLAYER_SOURCE_GAMEPAD = 2 };

/* switch_given[p]: the files named EnableGamepad<p + 1>. */
void player_sources_resolve(HostSettings* s, const bool switch_given[HOST_MAX_PLAYERS]);

/* The player's pad slot takes pads: its source is Gamepad. */
bool player_uses_gamepad(const HostSettings* s, int player);

#ifdef __cplusplus
}
#endif

#endif

/* A player's input source as the launcher shows it: the host's source as
 * its reader settled it (SourceP<n>, else the older EnableGamepad<n> switch,
 * else player 1 Keyboard and the others None). It is also the source that
 * decides which input reaches the player and the value the host writes back
 * at PLAY, so a start, a PLAY with nothing changed and the next start all
 * show, save and play the same. */
#ifndef QUILLON_LAUNCHER_HOST_BRIDGE_SOURCES_H
#define QUILLON_LAUNCHER_HOST_BRIDGE_SOURCES_H

#include <stdint.h>

#include "host/config/host_config.h"

static inline int32_t bridge_host_source(int player) { return g_host_settings.source[player]; }

#endif

/* A player's input source as the launcher shows it: the host's SourceP<n>,
 * or its default (player 1 Keyboard, the others None) when config.ini does
 * not name it. That is the value the host writes back at PLAY, so a start,
 * a PLAY with nothing changed and the next start all show the same. The
 * legacy EnableGamepad<n> switch is not folded in: it lets a pad drive the
 * player beside the source and is written back as it was. */
#ifndef QUILLON_LAUNCHER_HOST_BRIDGE_SOURCES_H
#define QUILLON_LAUNCHER_HOST_BRIDGE_SOURCES_H

#include <stdint.h>

#include "host/config/host_config.h"

static inline int32_t bridge_host_source(int player) { return g_host_settings.source[player]; }

#endif

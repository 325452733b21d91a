/* A player's input source as the host's settings give it to the launcher:
 * the named SourceP<n>, else the legacy gamepad switch (player 1: Keyboard
 * or Gamepad, players 2-8: None or Gamepad). */
#ifndef QUILLON_LAUNCHER_HOST_BRIDGE_SOURCES_H
#define QUILLON_LAUNCHER_HOST_BRIDGE_SOURCES_H

#include <stdint.h>

#include "host/config/host_config.h"

static inline int32_t bridge_host_source(int player) {
  if (player_source_explicit(player)) return g_host_settings.source[player];
  const int32_t legacy = g_host_settings.enable_gamepad[player] ? 1 : 0;
  return player == 0 ? 1 + legacy : 2 * legacy;
}

#endif

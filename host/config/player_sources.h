/* Who plays each controller seat. A player's source decides alone which
 * input reaches it: keyboard words go only to players whose source takes
 * the keyboard (Keyboard, Keyboard + Gamepad) and pads only to players whose
 * source takes a pad (Gamepad, Keyboard + Gamepad). SourceP<n> names the
 * source exactly; a file that lacks it but has the older EnableGamepad<n>
 * switch gets, for true, Keyboard + Gamepad (player 1, whom older releases
 * always gave the keyboard) or Gamepad (the others), and for false Keyboard
 * (player 1) or None (the others); with neither, the source is what a first start writes:
 * player 1 Keyboard + Gamepad, player 2 Gamepad, the others None.
 * Afterwards the switch says whether the source takes a pad, so an older
 * build reading the written file drives the same pads. */
#ifndef QUILLON_HOST_PLAYER_SOURCES_H
#define QUILLON_HOST_PLAYER_SOURCES_H

#include <stdbool.h>
#include <stdint.h>

#include "host/config/host_config.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 3 and 4 are the launcher's devices of other consoles, never a host source. */
enum {
  PLAYER_SOURCE_NONE = 0,
  PLAYER_SOURCE_KEYBOARD = 1,
  PLAYER_SOURCE_GAMEPAD = 2,
  PLAYER_SOURCE_KEYBOARD_GAMEPAD = 5
};

/* A value SourceP<n> may hold. */
bool player_source_valid(int32_t source);
/* switch_given[p]: the files named EnableGamepad<p + 1>. */
void player_sources_resolve(HostSettings* s, const bool switch_given[HOST_MAX_PLAYERS]);

/* The source takes pads, or keyboard keys. */
bool player_source_takes_pad(int32_t source);
bool player_source_takes_keys(int32_t source);
/* The same for a player (0-based) of the settings. */
bool player_uses_gamepad(const HostSettings* s, int player);
bool player_uses_keyboard(const HostSettings* s, int player);

#ifdef __cplusplus
}
#endif

#endif

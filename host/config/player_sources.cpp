#include "host/config/player_sources.h"

extern "C" void player_sources_resolve(HostSettings* s, const bool switch_given[HOST_MAX_PLAYERS]) {
  for (int p = 0; p < HOST_MAX_PLAYERS; p++) {
    if (!s->source_explicit[p] && switch_given[p]) {
      const int32_t off = p == 0 ? PLAYER_SOURCE_KEYBOARD : PLAYER_SOURCE_NONE;
      s->source[p] = s->enable_gamepad[p] ? PLAYER_SOURCE_GAMEPAD : off;
    }
    s->enable_gamepad[p] = s->source[p] == PLAYER_SOURCE_GAMEPAD;
  }
}

extern "C" bool player_uses_gamepad(const HostSettings* s, int player) {
  return player >= 0 && player < HOST_MAX_PLAYERS && s->source[player] == PLAYER_SOURCE_GAMEPAD;
}

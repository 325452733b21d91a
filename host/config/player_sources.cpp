#include "host/config/player_sources.h"

extern "C" bool player_source_valid(int32_t source) {
  return source == PLAYER_SOURCE_NONE || source == PLAYER_SOURCE_KEYBOARD || source == PLAYER_SOURCE_GAMEPAD ||
         source == PLAYER_SOURCE_KEYBOARD_GAMEPAD;
}

extern "C" void player_sources_resolve(HostSettings* s, const bool switch_given[HOST_MAX_PLAYERS]) {
  for (int p = 0; p < HOST_MAX_PLAYERS; p++) {
    // Without either key the source stays the first start's (the default
    // text's, else the key table's).
    // Older releases always gave player 1 the keyboard; the switch only
    // added a pad.
    if (!s->source_explicit[p] && switch_given[p]) {
      const int32_t off = p == 0 ? PLAYER_SOURCE_KEYBOARD : PLAYER_SOURCE_NONE;
      const int32_t on = p == 0 ? PLAYER_SOURCE_KEYBOARD_GAMEPAD : PLAYER_SOURCE_GAMEPAD;
      s->source[p] = s->enable_gamepad[p] ? on : off;
    }
    s->enable_gamepad[p] = player_source_takes_pad(s->source[p]);
  }
}

extern "C" bool player_source_takes_pad(int32_t source) {
  return source == PLAYER_SOURCE_GAMEPAD || source == PLAYER_SOURCE_KEYBOARD_GAMEPAD;
}

extern "C" bool player_source_takes_keys(int32_t source) {
  return source == PLAYER_SOURCE_KEYBOARD || source == PLAYER_SOURCE_KEYBOARD_GAMEPAD;
}

extern "C" bool player_uses_gamepad(const HostSettings* s, int player) {
  return player >= 0 && player < HOST_MAX_PLAYERS && player_source_takes_pad(s->source[player]);
}

extern "C" bool player_uses_keyboard(const HostSettings* s, int player) {
  return player >= 0 && player < HOST_MAX_PLAYERS && player_source_takes_keys(s->source[player]);
}

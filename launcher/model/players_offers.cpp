// What the title offers a player beyond keyboard and gamepad (the pointer
// devices) and the pad type a source implies: beside the model record,
// since the player-source setter needs them.
#include <cstring>

#include "launcher/model/players.h"

namespace {

bool profile_is(const LauncherModel* m, const char* id) {
  return m->system && m->system->id && std::strcmp(m->system->id, id) == 0;
}

}  // namespace

extern "C" {

bool launcher_has_ps1_mouse(const LauncherModel* m) { return m && m->ps1_mouse_offered && profile_is(m, "psx"); }

bool launcher_has_guncon(const LauncherModel* m) { return m && m->guncon_offered && profile_is(m, "psx"); }

bool launcher_source_is_pointer(int source) {
  return source == LAUNCHER_SOURCE_SPECIAL_A || source == LAUNCHER_SOURCE_SPECIAL_B;
}

void launcher_sync_pad_type(LauncherModel* m, int player) {
  if (!m || !m->pad_type_offered || !m->pad_types_from_profile) return;
  if (m->system && m->system->pad_types && m->system->pad_type_count > 0) return;
  const int p = player < 0 ? 0 : player >= LAUNCHER_MAX_PLAYERS ? LAUNCHER_MAX_PLAYERS - 1 : player;
  LauncherSettings& s = m->settings;
  if (s.pad_type[p] == LAUNCHER_PAD_NEGCON) return;
  if (s.input_source[p] == LAUNCHER_SOURCE_KEYBOARD) s.pad_type[p] = LAUNCHER_PAD_DPAD;
  if (s.input_source[p] == LAUNCHER_SOURCE_GAMEPAD) s.pad_type[p] = LAUNCHER_PAD_ANALOG;
}

}  // extern "C"

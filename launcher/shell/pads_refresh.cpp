/*
 * One listing of the pads feeds each assignment in turn, so they agree on order and count; the
 * match for "wii" runs only on that system, the other two on whichever is loaded.
 */
#include "launcher/shell/pads_refresh.h"

#include <cstring>

#include "input/controller_mappings.h"
#include "input/gamepads.h"
#include "input/snes_pads.h"
#include "launcher/model/players.h"
#include "launcher/ui/binding_names.h"

void launcher_refresh_pads(LauncherModel* m) {
  LauncherConnectedGamepads* connected = launcher_connected_gamepads();
  connected->count = refresh_gamepads(connected->entries, GAMEPAD_SLOTS, 0);
  const GamepadInfo* pads = connected->entries;
  const int n = connected->count;
  if (m->system && m->system->id && std::strcmp(m->system->id, "wii") == 0) launcher_match_gamepads(m, pads, n);
  psx_assign_gamepads(m, pads, n);
  snes_assign_gamepads(m, pads, n);
}

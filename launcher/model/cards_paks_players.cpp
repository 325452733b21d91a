// Player count rules, the multitap and stylus switches and the player tabs.
#include "launcher/model/cards_paks.h"

#include "launcher/netplay/netplay_service.h"

#include <cstring>

namespace {

// Works out how many players the launcher offers and which controller port each player tab stands
// for. launcher_player_count is the base: the multitap setting changes its answer, and the tab
// functions use it unless player_port_mask names the ports. Stored selections can outlive a change
// of count, so they are clamped when the multitap is toggled or when the selected tab is read.
int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

bool is_psx(const LauncherModel* m) { return m->system && m->system->id && std::strcmp(m->system->id, "psx") == 0; }

}  // namespace

extern "C" {

int launcher_player_count(const LauncherModel* model) {
  if (!model) return 2;
  int count = clamp(model->player_slots, 1, LAUNCHER_MAX_PLAYERS);
  // A game for one player still gets a second when either of the first two input sources is
  // LAUNCHER_SOURCE_SPECIAL_A and the host offers it.
  if (model->player_slots <= 1 && model->second_local_player_offered &&
      (model->settings.input_source[0] == LAUNCHER_SOURCE_SPECIAL_A ||
       model->settings.input_source[1] == LAUNCHER_SOURCE_SPECIAL_A))
    count = 2;
  // More than two players on this system need the multitap: with 4 slots and the multitap off the
  // count is 2.
  if (is_psx(model) && model->player_slots > 2 && model->settings.multitap <= 0 && count > 2) count = 2;
  return count;
}

int launcher_netplay_max_players(const LauncherModel* model, int /*flag*/) {
  if (!model) return 2;
  const NetplayService* s = model->netplay_service;
  if (model->netplay_offered && s && s->lobby_max_players) {
    const int answer = s->lobby_max_players(s->user);
    // An answer of 0 or 1 is ignored in favour of the slot count, which is raised to at least 2.
    // The multitap setting plays no part here.
    if (answer > 1) return answer > LAUNCHER_MAX_PLAYERS ? LAUNCHER_MAX_PLAYERS : answer;
  }
  return clamp(model->player_slots, 2, LAUNCHER_MAX_PLAYERS);
}

bool launcher_has_multitap(const LauncherModel* model) { return model && is_psx(model) && model->player_slots > 2; }

bool launcher_multitap_on(const LauncherModel* model) {
  return launcher_has_multitap(model) && model->settings.multitap > 0;
}

void launcher_toggle_multitap(LauncherModel* model) {
  if (!launcher_has_multitap(model)) return;
  model->settings.multitap = model->settings.multitap > 0 ? 0 : 1;
  const int count = launcher_player_count(model);
  // Switching the multitap off can shrink the count below the selection: player index 3 with 2
  // players left becomes 1.
  if (model->selected_player >= count) model->selected_player = count - 1;
}

bool launcher_has_multitap_analog(const LauncherModel* model) {
  return launcher_has_multitap(model) && (model->multitap_analog_allowed || model->multitap_analog_mode != 2);
}

bool launcher_multitap_analog_on(const LauncherModel* model) {
  return launcher_has_multitap_analog(model) && model->settings.multitap_analog > 0;
}

void launcher_toggle_multitap_analog(LauncherModel* model) {
  if (!launcher_has_multitap_analog(model)) return;
  model->settings.multitap_analog = model->settings.multitap_analog > 0 ? 0 : 1;
}

bool launcher_has_virtual_stylus(const LauncherModel* model) { return model && model->virtual_stylus_offered; }

bool launcher_virtual_stylus_on(const LauncherModel* model) {
  // Zero counts as on here, unlike the multitap settings, which is why the toggle stores -1 for
  // off.
  return launcher_has_virtual_stylus(model) && model->settings.virtual_stylus >= 0;
}

void launcher_toggle_virtual_stylus(LauncherModel* model) {
  if (!launcher_has_virtual_stylus(model)) return;
  model->settings.virtual_stylus = model->settings.virtual_stylus >= 0 ? -1 : 1;
}

int launcher_player_tab_count(const LauncherModel* model) {
  if (!model || model->player_tabs_hidden) return 0;
  int count = launcher_player_count(model);
  // A mask replaces the player count: mask 5 has bits 0 and 2 set and gives two tabs, while mask 4
  // gives one port and so no tabs.
  if (model->player_port_mask) {
    count = 0;
    for (int port = 0; port < LAUNCHER_MAX_PLAYERS; ++port)
      if (model->player_port_mask & (1u << port)) ++count;
  }
  return count < 2 ? 0 : count;
}

int launcher_player_tab_port(const LauncherModel* model, int tab) {
  if (!model || tab < 0) return -1;
  if (model->player_port_mask) {
    // Finds the set bit with the tab's rank. With mask 5, tab 1 skips port 0, passes the clear bit
    // of port 1 and returns port 2.
    int seen = 0;
    for (int port = 0; port < LAUNCHER_MAX_PLAYERS; ++port)
      if ((model->player_port_mask & (1u << port)) && seen++ == tab) return port;
    return -1;
  }
  return tab < launcher_player_count(model) ? tab : -1;
}

const PlayerTabNote* launcher_player_tab_note(const LauncherModel* model, int tab) {
  if (!model || !model->player_tab_note || tab < 0) return nullptr;
  const PlayerTabNote* note = model->player_tab_note;
  return note->tab_index == (uint32_t)tab && note->note && note->note[0] ? note : nullptr;
}

int launcher_selected_player_tab(const LauncherModel* model) {
  if (!model) return 0;
  const int count = launcher_player_tab_count(model);
  // Clamped on reading, so a stored tab 3 shows as 1 while two tabs exist and returns once there
  // are four.
  return clamp(model->selected_player_tab, 0, count > 0 ? count - 1 : 0);
}

void launcher_select_player_tab(LauncherModel* model, int tab) {
  if (model) model->selected_player_tab = clamp(tab, 0, LAUNCHER_MAX_PLAYERS - 1);
}

}  // extern "C"

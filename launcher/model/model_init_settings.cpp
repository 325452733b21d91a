// Initialisation's normalisation of the settings record: every word the
// pages rely on is brought into its range, and the netplay front end gets
// its starting texts.
#include "launcher/model/model_init_steps.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "launcher/netplay/netplay_service.h"

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Exact membership, so a caller replaces an unlisted value with its default instead of the nearest
// listed one.
bool one_of(int v, std::initializer_list<int> allowed) {
  for (int a : allowed)
    if (v == a) return true;
  return false;
}

// Keeps the rule that an enabled patch has a path: an empty path switches the patch off, and a
// host that offers no patching loses both.
void normalise_patch(LauncherModel* m, LauncherSettings& s) {
  if (m->rom_patch_offered) {
    // The terminator goes in before the path is used as text, since a stored record may fill the
    // whole array.
    s.rom_patch_path[sizeof s.rom_patch_path - 1] = 0;
    if (!s.rom_patch_path[0]) s.rom_patch_enabled = 0;
    s.patch_run[0] = s.patch_run[1] = 0;
  } else {
    s.rom_patch_enabled = 0;
    s.rom_patch_path[0] = 0;
  }
}

// A speed below 1 counts as not chosen and takes the minimum, or the maximum when the two limits
// leave no range. With limits 2 and 8, a stored 0 or 1 becomes 2 and 20 becomes 8.
void normalise_fast_forward(const LauncherModel* m, LauncherSettings& s) {
  int lo = m->fast_forward_min, hi = m->fast_forward_max;
  if (s.fast_forward_speed < 1)
    s.fast_forward_speed = lo < hi ? lo : hi;
  else if (s.fast_forward_speed < lo)
    s.fast_forward_speed = lo;
  // Tested last, so the maximum wins even if the limits are crossed.
  if (s.fast_forward_speed > hi) s.fast_forward_speed = hi;
}

// Fills the default tables that launcher_reset_assist_controls later restores from. Host tables,
// when given, must hold host_shortcut_count entries each.
void normalise_assist(LauncherModel* m, const LauncherHostConfig* h, LauncherSettings& s) {
  if (h && (h->assist_default_keys || h->assist_default_pads)) {
    for (int i = 0; i < m->host_shortcut_count; ++i) {
      if (h->assist_default_keys) m->host_shortcut_default_keys[i] = h->assist_default_keys[i];
      if (h->assist_default_pads) m->host_shortcut_default_pads[i] = h->assist_default_pads[i];
    }
    for (int i = 0; i < LAUNCHER_ASSIST_CONTROLS; ++i) {
      // Zero means unset and takes the default. A pad code of -1, stored for a cleared locked
      // control, is not zero and so stays cleared.
      if (s.assist_keys[i] == 0) s.assist_keys[i] = m->host_shortcut_default_keys[i];
      if (s.assist_pads[i] == 0) s.assist_pads[i] = m->host_shortcut_default_pads[i];
    }
    return;
  }
  // Without host tables the saved bindings themselves become the defaults, so a reset returns to
  // the state found at initialisation.
  std::memcpy(m->host_shortcut_default_keys, s.assist_keys, sizeof s.assist_keys);
  std::memcpy(m->host_shortcut_default_pads, s.assist_pads, sizeof s.assist_pads);
}

void netplay_front_end(LauncherModel* m, LauncherSettings& s) {
  std::memset(&s.netplay_match, 0, sizeof s.netplay_match);
  const NetplayService* n = m->netplay_service;
  // The service's name is only a fallback; a saved name is kept.
  if (!s.netplay_name[0] && n && n->default_player_name)
    launcher_copy_text(s.netplay_name, sizeof s.netplay_name, n->default_player_name(n->user));
  s.netplay_name[sizeof s.netplay_name - 1] = 0;
  launcher_copy_text(m->player_name, sizeof m->player_name, s.netplay_name);
  if (n && n->service_text) launcher_copy_text(m->service_text, sizeof m->service_text, n->service_text(n->user));
  // The name Ann gives "Ann's Lobby"; an empty name leaves lobby_name as it was.
  if (s.netplay_name[0]) std::snprintf(m->lobby_name, sizeof m->lobby_name, "%s's Lobby", s.netplay_name);
  launcher_copy_text(m->host_port, sizeof m->host_port, "7777");
  launcher_copy_text(m->public_address, sizeof m->public_address, "Detecting...");
  launcher_copy_text(m->join_address, sizeof m->join_address, "127.0.0.1");
  launcher_copy_text(m->join_port, sizeof m->join_port, "7777");
  m->netplay_started = 0;
  m->selected_lobby = -1;
  m->lobby_size_default = 6;
  m->lobby_size_option = 10;
  m->netplay_ready = 1;
  m->mods_page_selection = 0;
}

}  // namespace

// Reads the model's offered flags, slot count and speed limits, so these must be filled in before
// the call. The host may be null.
void init_normalise_settings(LauncherModel* m, const LauncherHostConfig* h) {
  LauncherSettings& s = m->settings;
  s.soundtrack_name[sizeof s.soundtrack_name - 1] = 0;
  if (s.netplay_view_scale < 0 || s.netplay_view_scale >= m->view_scale_count) s.netplay_view_scale = 0;
  // disc_number counts from 1 and selected_disc from 0. With three slots, disc 2 selects 1 and
  // disc 5 selects 2; with no slots the selection is -1.
  m->selected_disc = m->disc_slot_count > 0 ? clamp(s.disc_number - 1, 0, m->disc_slot_count - 1) : -1;
  if (!one_of(s.rewind_depth, {50, 100, 150, 200})) s.rewind_depth = 50;
  if (!one_of(s.rewind_interval, {1, 4, 8, 12, 15, 30})) s.rewind_interval = 15;
  normalise_patch(m, s);
  s.rewind_enabled = s.rewind_enabled ? 1 : 0;
  normalise_fast_forward(m, s);
  normalise_assist(m, h, s);
  if (m->linear_filter_offered) {
    s.linear_filtering = s.linear_filtering ? 1 : 0;
    // The two filters exclude each other, and linear filtering wins.
    if (s.linear_filtering) s.scaling_filter = 0;
  }
  if (m->frame_blend_offered) s.frame_blend = s.frame_blend ? 1 : 0;
  if (m->run_ahead_offered) s.run_ahead = clamp(s.run_ahead, 0, 4);
  // A positive value survives only when recording is offered and the launcher is not in in-game
  // mode.
  if (!(m->replay_recording_offered && !m->ingame_mode && s.record_replay > 0)) s.record_replay = 0;
  netplay_front_end(m, s);
  if (h && h->default_settings) {
    // A copy of the host's record as given; none of the normalisation above is applied to it.
    m->default_settings = *h->default_settings;
    m->has_default_settings = 1;
  }
  if (!m->adaptive_widescreen_offered) s.adaptive_widescreen = 0;
  for (int32_t& card : s.host_card_enabled) card = card < 0 ? 0 : 1;
}

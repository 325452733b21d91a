// The launch gate, the launch request, view switching, restore defaults and
// the small option switches.
#include "launcher/model/gate.h"

#include <cstring>
#include <initializer_list>

#include "host/config/setting_ranges.h"
#include "input/nes_keybinds.h"
#include "launcher/launcher_outcome.h"
#include "launcher/model/deferred_ops.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/model/media_files.h"
#include "launcher/netplay/netplay_service.h"

namespace {

// Decides whether the game may start and carries the launch request through its states, next to
// the view changes and option switches of the launcher's pages. launcher_can_play only answers a
// question and changes nothing; the launch request is a separate counter in launch_state that does
// not consult it. The option setters ignore a call when their feature is not offered, and numeric
// values are brought into range before they are stored.
bool in_session(const LauncherModel* m) {
  const NetplayService* s = m->netplay_service;
  return m->netplay_hooks && s && s->in_lobby && s->in_lobby(s->user) != 0;
}

void switch_service(LauncherModel* m, bool on) {
  m->netplay_service_running = on;
  const LauncherNetplayHooks* h = m->netplay_hooks;
  if (h && h->service_switch) h->service_switch(h->user, on ? 1 : 0);
}

bool one_of(int32_t v, std::initializer_list<int32_t> list) {
  for (int32_t x : list)
    if (v == x) return true;
  return false;
}

}  // namespace

extern "C" {

bool launcher_can_play(const LauncherModel* m) {
  // Each test below can only refuse, and the last one gives the final answer.
  if (!m || !launcher_game_images_ready(m)) return false;
  if (launcher_content_import_busy(m)) return false;
  if (!m->game_image_chosen || std::strcmp(m->game_image_size_text, "--") == 0) return false;
  if (m->rom_patch_offered && m->settings.rom_patch_enabled && !m->settings.rom_patch_path[0]) return false;
  if (m->disc_identity_by_host) {
    // Verdicts 0 and 3 block the start, while 2 is let through here. launcher_can_edit_mods and
    // launcher_netplay_available are stricter and want exactly 1.
    if (m->disc_verdict == 0 || m->disc_verdict == 3) return false;
  } else if (launcher_has_identity(m) && !launcher_image_verified(m)) {
    return false;
  } else if (launcher_image_not_an_image(m)) {
    // The game would take an archive's bytes for a cartridge.
    return false;
  }
  if (!launcher_bios_ready_to_play(m)) return false;
  if (m->job_running) return false;
  if (in_session(m)) {
    // in_session is true only with netplay_hooks set, so the pointer needs no second check. Within
    // a session the test for missing tpak files is skipped.
    if (m->netplay_hooks->session_ready && !m->netplay_hooks->session_ready(m->netplay_hooks->user)) return false;
  } else if (launcher_tpak_port_missing_files(m) >= 0) {
    return false;
  }
  // The helper returns an index, so 0 already names a pending card and only a negative value means
  // none.
  if (launcher_host_card_pending(m) >= 0) return false;
  return launcher_peripherals_ready(m);
}

void launcher_set_view(LauncherModel* m, int v) {
  if (!m || v < 0 || v > LAUNCHER_VIEW_CUSTOM_CONTENT) return;
  if (v == LAUNCHER_VIEW_CUSTOM_CONTENT && !m->content_provider) return;
  const NetplayService* s = m->netplay_service;
  // Outside a lobby, any accepted view change drops the lobby selection and a waiting join.
  if (m->netplay_hooks && m->netplay_hooks->tracks_sessions && s && s->in_lobby && s->in_lobby(s->user) == 0) {
    m->selected_lobby = -1;
    m->lobby_size_option = -1;
    m->netplay_join_pending = 0;
  }
  bool netplay_view = v == LAUNCHER_VIEW_NETPLAY || (v >= LAUNCHER_VIEW_LOBBY && v <= LAUNCHER_VIEW_SIGN_IN);
  if (netplay_view && m->netplay_offered && !m->netplay_service_running) switch_service(m, true);
  // Only the dashboard stops the service. Moving from a netplay page to another view, such as the
  // controller page, leaves it running.
  if (v == LAUNCHER_VIEW_DASHBOARD && m->netplay_service_running) switch_service(m, false);
  if (m->current_view == LAUNCHER_VIEW_NETPLAY && v != LAUNCHER_VIEW_NETPLAY) m->netplay_auto_opened = 0;
  m->current_view = v;
}

void launcher_request_launch(LauncherModel* m) {
  if (m && m->launch_state == 0) m->launch_state = 1;
}

bool launcher_launch_requested(const LauncherModel* m) { return m && m->launch_state != 0; }

// Needs two calls after a request: the first moves 1 to 2 and returns false, the second moves 2 to
// 3 and returns true. An action other than LAUNCHER_ACTION_NONE holds the state at 2. At 3 it
// returns false again, so true comes once per request.
bool launcher_advance_launch_request(LauncherModel* m) {
  if (!m) return false;
  if (m->launch_state == 1) {
    m->launch_state = 2;
    return false;
  }
  if (m->launch_state == 2 && m->action == LAUNCHER_ACTION_NONE) {
    m->launch_state = 3;
    return true;
  }
  return false;
}

void launcher_set_launch_ready(LauncherModel* m, bool ready) {
  // Going back to 0 is what lets launcher_request_launch accept a new request.
  if (m) m->launch_state = ready ? 3 : 0;
}

void launcher_open_player_controller(LauncherModel* m, int player) {
  if (!m) return;
  m->selected_player = player < 0 ? 0 : player > 7 ? 7 : player;
  // The view is set directly, so the service and lobby steps of launcher_set_view do not run here.
  m->current_view = LAUNCHER_VIEW_CONTROLLER;
}

bool launcher_can_restore_defaults(const LauncherModel* m) { return m && m->has_default_settings; }

void launcher_request_restore_defaults(LauncherModel* m) {
  if (launcher_can_restore_defaults(m)) m->restore_defaults_requested = 1;
}

void launcher_cancel_restore_defaults(LauncherModel* m) {
  if (m) m->restore_defaults_requested = 0;
}

void launcher_restore_defaults(LauncherModel* m) {
  if (!launcher_can_restore_defaults(m)) return;
  // The replay switch is carried across, because the next line overwrites the whole settings
  // record.
  int32_t record_replay = m->settings.record_replay;
  m->settings = m->default_settings;
  LauncherSettings& s = m->settings;
  s.record_replay = record_replay;
  // The defaults come from the host and may hold values that are not offered: a depth of 120
  // becomes 50, and an interval of 10 becomes 15.
  if (!one_of(s.rewind_depth, {50, 100, 150, 200})) s.rewind_depth = 50;
  // 30 is a valid interval everywhere else, so the defaults keep it too.
  if (!one_of(s.rewind_interval, {1, 4, 8, 12, 15, 30})) s.rewind_interval = 15;
  s.run_ahead = s.run_ahead < 0 ? 0 : s.run_ahead > 4 ? 4 : s.run_ahead;
  if (m->memory_card_provider)
    for (int32_t& card : s.host_card_enabled) card = card >= 0 ? 1 : 0;
  // The card settings may have changed with the copy, so the information for both cards is loaded
  // again.
  launcher_load_card_info(m, 0);
  launcher_load_card_info(m, 1);
  m->restore_defaults_requested = 0;
}

// The game's largest window scale: the launcher offers every scale it opens at.
static int32_t largest_window_scale() {
  const SettingRange* r = setting_range_find("Graphics", "WindowScale");
  // Without a known range only scale 1 is offered.
  return r ? r->hi : 1;
}

void launcher_set_window_scale(LauncherModel* m, int scale) {
  if (!m || m->settings.fullscreen_mode) return;
  const int32_t top = largest_window_scale();
  m->settings.window_scale = scale <= 0 ? 1 : scale > top ? top : scale;
}

void launcher_cycle_window_scale(LauncherModel* m) {
  if (!m || m->settings.fullscreen_mode) return;
  int32_t n = m->settings.window_scale;
  // Wraps after the top: with a largest scale of 4, 3 goes to 4 and 4 goes to 1. A negative scale
  // also restarts at 1.
  m->settings.window_scale = n < 0 || n >= largest_window_scale() ? 1 : n + 1;
}

void launcher_toggle_linear_filter(LauncherModel* m) {
  if (!m) return;
  m->settings.linear_filtering = !m->settings.linear_filtering;
  // Linear filtering and the scaling filter exclude each other, so switching one on clears the
  // other.
  if (m->settings.linear_filtering && m->sharp_fractional_offered) m->settings.scaling_filter = 0;
}

// Steps through three states: neither filter, linear filtering, the scaling filter, then neither
// again.
void launcher_cycle_scaling_filter(LauncherModel* m) {
  if (!m || !m->sharp_fractional_offered) return;
  LauncherSettings& s = m->settings;
  if (s.scaling_filter) {
    s.scaling_filter = 0;
    s.linear_filtering = 0;
  } else if (s.linear_filtering) {
    s.linear_filtering = 0;
    s.scaling_filter = 1;
  } else {
    s.linear_filtering = 1;
  }
}

void launcher_toggle_integer_scaling(LauncherModel* m) {
  if (m && m->integer_scaling_offered) m->settings.integer_scaling = !m->settings.integer_scaling;
}

void launcher_toggle_hd_textures(LauncherModel* m) {
  if (m && m->hd_textures_offered) m->settings.hd_textures = !m->settings.hd_textures;
}

void launcher_toggle_zapper_mouse(LauncherModel* m) {
  if (!m || !m->zapper_offered) return;
  m->zapper_mouse = !m->zapper_mouse;
  // When input changes wait, the switch is only noted, as 1 for on and -1 for off. Otherwise both
  // zapper options are applied at once, because the call takes them as a pair.
  if (m->input_changes_later)
    m->zapper_mouse_change = m->zapper_mouse ? 1 : -1;
  else
    set_nes_zapper_options(m->zapper_mouse, m->zapper_crosshair);
}

void launcher_toggle_zapper_crosshair(LauncherModel* m) {
  if (!m || !m->zapper_offered) return;
  m->zapper_crosshair = !m->zapper_crosshair;
  if (m->input_changes_later)
    m->zapper_crosshair_change = m->zapper_crosshair ? 1 : -1;
  else
    set_nes_zapper_options(m->zapper_mouse, m->zapper_crosshair);
}

bool launcher_has_negcon(const LauncherModel* m) {
  return m && m->negcon_offered && m->system && m->system->id && std::strcmp(m->system->id, "psx") == 0;
}

bool launcher_can_edit_mods(const LauncherModel* m) {
  if (!m || launcher_mods_locked(m) || m->job_running) return false;
  // The verdict counts only when the host identifies discs; otherwise an unlocked model with no
  // running job is enough.
  if (m->disc_identity_by_host) return m->game_image_chosen && m->game_image_path[0] && m->disc_verdict == 1;
  return true;
}

bool launcher_netplay_available(const LauncherModel* m) {
  if (!m || !m->netplay_offered) return false;
  if (!m->disc_identity_by_host) return true;
  // A good verdict is not enough here: the identity must also be confirmed and carry a disc hash.
  return m->game_image_chosen && m->disc_verdict == 1 && launcher_disc_identity_confirmed(m);
}

void launcher_set_audio_device(LauncherModel* m, const char* name) {
  if (m) launcher_copy_text(m->settings.audio_device, sizeof m->settings.audio_device, name);
}

const char* launcher_audio_device_label(const LauncherModel* m) {
  return m && m->settings.audio_device[0] ? m->settings.audio_device : "(system default)";
}

void launcher_set_solar_postal_code(LauncherModel* m, const char* text) {
  if (m && m->solar_sensor_offered)
    launcher_copy_trimmed(m->settings.solar_postal_code, sizeof m->settings.solar_postal_code, text);
}

void launcher_set_solar_country(LauncherModel* m, const char* text) {
  if (m && m->solar_sensor_offered)
    launcher_copy_trimmed(m->settings.solar_country, sizeof m->settings.solar_country, text);
}

void launcher_set_solar_fixed(LauncherModel* m, int fixed) {
  if (m && m->solar_sensor_offered) m->settings.solar_mode = fixed ? 1 : 0;
}

void launcher_set_solar_level(LauncherModel* m, int level) {
  if (m && m->solar_sensor_offered) m->settings.solar_level = level < 0 ? 0 : level > 8 ? 8 : level;
}

void launcher_set_solar_full_sun(LauncherModel* m, int irradiance) {
  // Keeps the value between 300 and 1200, so 1500 is stored as 1200.
  if (m && m->solar_sensor_offered)
    m->settings.solar_full_sun = irradiance < 300 ? 300 : irradiance > 1200 ? 1200 : irradiance;
}

void launcher_set_hd_pack_path(LauncherModel* m, const char* path) {
  if (!m) return;
  // A cut path would name another folder.
  if (path && std::strlen(path) >= sizeof m->settings.hd_pack_path) return;
  launcher_copy_text(m->settings.hd_pack_path, sizeof m->settings.hd_pack_path, path);
}

// Returns how far to scroll so that the item and its margin are visible, negative for up. With a
// view of 0 to 100 and a margin of 10, an item at 120 to 150 gives 60, and one at -30 to 0 gives
// -40.
float scroll_delta_to_show(float top, float bottom, float view_top, float view_bottom, float margin) {
  float room = top - margin - view_top;
  if (bottom + margin <= view_bottom) return room < 0 ? room : 0.0f;
  // The item reaches below the view while its top is already at or above the upper edge, so it
  // cannot fit and the view stays put.
  if (room <= 0) return 0.0f;
  float down = bottom + margin - view_bottom;
  // Scrolling down stops when the top meets the upper edge. In the same view, an item at 20 to 200
  // would need 110 but gets 10.
  return room < down ? room : down;
}

}  // extern "C"

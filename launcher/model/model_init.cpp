// launcher_model_init: the host's records, the settings and the starting
// image path turned into one model, in a fixed order of steps.
#include "launcher/model/model_init.h"

#include <cstdlib>
#include <cstring>

#include "launcher/launcher_outcome.h"
#include "launcher/model/deferred_ops.h"
#include "launcher/model/gate.h"
#include "launcher/model/identity.h"
#include "launcher/model/job.h"
#include "launcher/model/media_files.h"
#include "launcher/model/model_init_steps.h"
#include "launcher/model/saves.h"
#include "launcher/model/settings_ops.h"
#include "launcher/netplay/netplay_service.h"

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void extra_buttons(LauncherModel* m, const LauncherHostConfig* h) {
  const SystemDescriptor* d = m->system;
  if (!h || !h->binding_editor_offered || !h->extra_button_names || h->extra_button_count <= 0) return;
  if (d->pad_types || d->button_count > 23) return;
  m->extra_button_names = h->extra_button_names;
  m->extra_button_count = clamp(h->extra_button_count, 0, LAUNCHER_MAX_BUTTONS - d->button_count);
}

void player_limit(LauncherModel* m, const LauncherHostConfig* h) {
  if (h && h->local_player_limit > 0) {
    m->player_slots = h->local_player_limit < LAUNCHER_MAX_PLAYERS ? h->local_player_limit : LAUNCHER_MAX_PLAYERS;
    return;
  }
  if (m->system->max_players > 0) m->player_slots = clamp(m->player_slots, 1, m->system->max_players);
}

void netplay_lobby(LauncherModel* m) {
  m->netplay_lobby_size = launcher_netplay_max_players(m, 0);
  const NetplayService* n = m->netplay_service;
  if (!n || !n->lobby_option) return;
  int32_t answer = n->lobby_option(n->user, m->netplay_lobby_size);
  if (answer >= 0) m->netplay_ready = answer ? 1 : 0;
}

bool profile_has_pad_type(const SystemDescriptor* d, int32_t type) {
  for (int i = 0; i < d->pad_type_count; ++i)
    if (d->pad_types[i].id == type) return true;
  return false;
}

void pad_types(LauncherModel* m) {
  if (!m->pad_type_offered) return;
  const SystemDescriptor* d = m->system;
  const bool listed = d->pad_types && d->pad_type_count > 0;
  for (int p = 0; p < LAUNCHER_MAX_PLAYERS; ++p) {
    int32_t& type = m->settings.pad_type[p];
    if (!m->pad_types_from_profile) {
      type = m->default_pad_type;
      continue;
    }
    if (type == 3 && m->negcon_offered) continue;
    if (type == 0) type = 1;
    if (listed && !profile_has_pad_type(d, type)) type = d->pad_types[0].id;
    if (!listed && m->settings.input_source[p] == LAUNCHER_SOURCE_KEYBOARD) type = 2;
  }
}

void display_words(LauncherModel* m) {
  LauncherSettings& s = m->settings;
  if (m->aspect_list && m->aspect_count > 0) {
    s.aspect_index = clamp(s.aspect_index, 0, m->aspect_count - 1);
  } else if (m->aspect_mask) {
    int i = clamp(s.aspect_index, 0, 2);
    while (i > 0 && !(m->aspect_mask & (1u << i))) --i;
    s.aspect_index = i;
  }
  s.screen_layout = m->screen_layouts ? clamp(s.screen_layout, 0, m->screen_layout_count - 1) : 0;
  if (m->window_size_offered && s.window_width != 960 && s.window_width != 1280 && s.window_width != 1600 &&
      s.window_width != 1920)
    s.window_width = 960;
  if (m->resolution_controls_offered) s.supersampling = clamp(s.supersampling, 1, 4);
  launcher_ensure_internal_resolution(m);
  if (m->screen_model_offered) {
    int models = 0;
    launcher_screen_models(m, &models);
    s.screen_model = clamp(s.screen_model, 0, models - 1);
  }
  if (m->texture_filtering_offered) s.texture_filter = launcher_normalise_texture_filter(m, s.texture_filter);
  if (m->fmv_filter_offered && (s.fmv_filter < 1 || s.fmv_filter > 4)) s.fmv_filter = 4;
  launcher_normalise_renderer(m);
  if (m->frame_interpolation_offered) {
    static const int kTargets[] = {0, 90, 120, 144, 165, 240, 360};
    bool found = false;
    for (int i = 0; i < m->presentation_target_count && i < 7; ++i)
      if (s.presentation_target == kTargets[i]) found = true;
    if (!found) s.presentation_target = 0;
  }
  if (m->vsync_offered && (s.vsync_mode < 1 || s.vsync_mode > (m->vrr_allowed ? 4 : 3))) s.vsync_mode = 1;
  if (m->languages) s.language_index = clamp(s.language_index, 0, m->language_count - 1);
}

void input_words(LauncherModel* m) {
  LauncherSettings& s = m->settings;
  if (m->stepped_dead_zone_offered) {
    int v = s.dead_zone[0] < 0 ? 0 : s.dead_zone[0] / 5 * 5;
    if (v >= 55) v = 50;
    s.dead_zone[0] = s.dead_zone[1] = v;
  }
  if (m->keyboard_mouse_offered) {
    if (!(s.mouse_sensitivity > 0.0f)) {
      s.input_source[0] = LAUNCHER_SOURCE_KEYBOARD;
      s.keyboard_mouse = 1;
      s.mouse_sensitivity = 0.06f;
      s.mouse_invert_x = 0;
      s.mouse_invert_y = 1;
      s.mouse_buttons[0] = 0;
      s.mouse_buttons[1] = 2;
      s.mouse_buttons[2] = -1;
    } else {
      s.mouse_sensitivity = s.mouse_sensitivity < 0.01f ? 0.01f : s.mouse_sensitivity > 0.5f ? 0.5f
                                                                                               : s.mouse_sensitivity;
    }
  }
  if (m->gyro_offered)
    s.gyro_sensitivity = !(s.gyro_sensitivity > 0.0f) ? 1.0f
                         : s.gyro_sensitivity < 0.25f ? 0.25f
                         : s.gyro_sensitivity > 4.0f  ? 4.0f
                                                      : s.gyro_sensitivity;
  if (m->system->widescreen_columns_offered)
    s.widescreen_columns = s.widescreen_columns == 0 ? 8 : clamp(s.widescreen_columns, 1, 16);
}

// The primary entry of the host's list wins; then the host's fixed image or
// the starting path, and what the cfg files remember only when no path was
// given. A named image that cannot be read stays the image, shown with its
// reason: the remembered one in its place would start another game.
void starting_image(LauncherModel* m, const LauncherHostConfig* h, const char* start) {
  int images = launcher_game_image_count(m);
  for (int i = 0; i < images; ++i) {
    GameImageEntry e;
    if (launcher_get_game_image(m, i, &e) && e.primary) {
      m->save_import_source = i;
      launcher_set_game_image(m, e.path);
      return;
    }
  }
  const char* path = start;
  char saved[LAUNCHER_IMAGE_PATH] = {0};
  if (!(h && h->image_fixed) && !(start && start[0])) {
    const char* name = launcher_image_cfg_name(m);
    if (launcher_read_saved_path(name, saved, sizeof saved) ||
        (std::strcmp(name, "rom.cfg") != 0 && launcher_read_saved_path("rom.cfg", saved, sizeof saved)) ||
        (std::strcmp(name, "disc.cfg") != 0 && launcher_read_saved_path("disc.cfg", saved, sizeof saved)))
      path = saved;
  }
  launcher_set_game_image(m, path);
}

void navigation_and_state(LauncherModel* m) {
  m->current_view = LAUNCHER_VIEW_DASHBOARD;
  m->action = LAUNCHER_ACTION_NONE;
  m->selected_player = 0;
  m->setup_wizard_open = 0;
  m->setup_tools_done = 1;
  m->toolchain_options[0] = m->toolchain_options[1] = 1;
  m->toolchain_ready = m->toolchain_update_available = m->toolchain_keep_current = 0;
  m->toolchain_installed_version[0] = m->toolchain_latest_version[0] = m->toolchain_zip_path[0] = 0;
  m->bios_needs_build = 0;
  m->open_bios_available = 1;
  m->bios_switch_requested = m->bios_switch_pending = m->bios_prompt_requested = 0;
  m->bios_switch_path[0] = m->bios_previous_path[0] = 0;
  m->wizard_resume_pending = 0;
  m->job_running = 0;
  m->job_progress = -1.0f;
  m->job_title[0] = m->job_status[0] = m->media_error[0] = 0;
}

void netplay_at_start(LauncherModel* m, const LauncherHostConfig* h) {
  const NetplayService* n = m->netplay_service;
  if (!m->netplay_at_start || !m->netplay_offered || !n) return;
  int32_t status = n->startup_status ? n->startup_status(n->user) : 0;
  launcher_set_view(m, LAUNCHER_VIEW_NETPLAY);
  m->netplay_started = 1;
  if (!status) return;
  if (h && h->netplay_join_text && h->netplay_join_text[0]) {
    launcher_copy_text(m->netplay_join_text, sizeof m->netplay_join_text, h->netplay_join_text);
    m->netplay_join_pending = 1;
  }
  if (n->startup_ready) m->netplay_ready = n->startup_ready(n->user) ? 1 : 0;
  if (n->lobby_max_players) {
    int32_t size = n->lobby_max_players(n->user);
    m->lobby_size_default = size < 2 ? 6 : size;
  }
}

void wizard_at_start(LauncherModel* m) {
  if (!m->codegen_offered) return;
  if (m->setup_at_start || !m->game_image_chosen || std::strcmp(m->game_image_size_text, "--") == 0 ||
      (m->bios_required && !m->bios_usable && !m->bios_needs_build))
    m->setup_wizard_open = 1;
}

void toolchain(LauncherModel* m) {
  if (!m->toolchain_managed) {
    m->setup_tools_done = 1;
    m->toolchain_ready = 1;
    return;
  }
  m->toolchain_ready = m->tools_available_hook && m->tools_available_hook() ? 1 : 0;
  m->toolchain_update_available = 0;
  m->toolchain_installed_version[0] = m->toolchain_latest_version[0] = 0;
  if (!m->toolchain_ready) {
    const char* why = m->toolchain_explain_hook ? m->toolchain_explain_hook() : nullptr;
    if (why && why[0]) launcher_copy_text(m->job_status, sizeof m->job_status, why);
  } else if (m->check_update_hook) {
    char installed[64] = {0}, latest[64] = {0};
    int32_t answer = m->check_update_hook(installed, sizeof installed, latest, sizeof latest);
    installed[63] = latest[63] = 0;
    if (answer > 0) m->toolchain_update_available = 1;
    if (answer > 0 || installed[0]) launcher_copy_text(m->toolchain_installed_version, 64, installed);
    if (answer > 0 || latest[0]) launcher_copy_text(m->toolchain_latest_version, 64, latest);
  }
  if (m->setup_wizard_open)
    m->setup_tools_done = m->wizard_manages_generation &&
                                  (!m->toolchain_ready || (m->toolchain_update_available && !m->toolchain_keep_current))
                              ? 0
                              : 1;
  else
    m->setup_tools_done = 1;
}

void binding_labels(LauncherModel* m) {
  static const char* const kKeys[] = {"Up", "Down", "Left", "Right", "X", "Z", "S", "A", "D", "C", "Enter", "RShift"};
  int buttons = m->system->button_count + m->extra_button_count;
  if (buttons > LAUNCHER_MAX_BUTTONS) buttons = LAUNCHER_MAX_BUTTONS;
  for (int p = 0; p < LAUNCHER_MAX_PLAYERS; ++p)
    for (int b = 0; b < buttons; ++b) {
      launcher_copy_text(m->key_labels[p][b], LAUNCHER_LABEL_SIZE, b < 12 ? kKeys[b] : "(unbound)");
      launcher_copy_text(m->alt_key_labels[p][b], LAUNCHER_LABEL_SIZE, "(unbound)");
      launcher_copy_text(m->pad_labels[p][b], LAUNCHER_LABEL_SIZE, "(unbound)");
      launcher_copy_text(m->alt_pad_labels[p][b], LAUNCHER_LABEL_SIZE, "(unbound)");
    }
}

}  // namespace

extern "C" {

LauncherModel* launcher_model_new(void) { return (LauncherModel*)std::calloc(1, sizeof(LauncherModel)); }

void launcher_model_free(LauncherModel* model) {
  launcher_job_release_model(model);  // a late job result is then dropped
  launcher_release_content_review(model);
  std::free(model);
}

void launcher_model_init(LauncherModel* m, const LauncherSettings* settings, const LauncherHostConfig* h,
                         const char* starting_path) {
  if (!m) return;
  std::memset(m, 0, sizeof *m);                        // 1
  init_copy_host(m, h, starting_path);                 // 2
  if (settings) m->settings = *settings;               // 3
  init_normalise_settings(m, h);                       // 4
  m->system = init_select_profile(h);                  // 5
  extra_buttons(m, h);                                 // 6
  m->start_options_offered = m->system->start_options_offered ? 1 : 0;  // 7
  m->start_option_count = 0;
  m->selected_start_option = -1;
  player_limit(m, h);                                  // 8
  netplay_lobby(m);                                    // 9
  pad_types(m);                                        // 10
  for (int port = 0; port < m->pak_port_count; ++port) launcher_refresh_tpak_info(m, port);  // 11
  display_words(m);                                    // 12-20
  input_words(m);                                      // 21-24
  starting_image(m, h, starting_path);                 // 25
  if (h) {                                             // 26
    m->image_locked = h->image_fixed ? 1 : 0;
    m->fixed_image_path = h->fixed_image_path;
    m->image_flag = h->image_flag ? 1 : 0;
  }
  launcher_load_password(m);                           // 27
  for (int card = 0; card < 2; ++card) launcher_refresh_card_usage(m, card);
  for (int card = 0; card < 2; ++card) launcher_load_card_info(m, card);
  navigation_and_state(m);                             // 28
  if (!m->toolchain_managed) {                         // 29
    m->tools_available_hook = nullptr;
    m->install_toolchain_hook = nullptr;
    m->check_update_hook = nullptr;
  }
  launcher_verify_bios(m);
  netplay_at_start(m, h);                              // 30
  wizard_at_start(m);                                  // 31
  toolchain(m);                                        // 32
  binding_labels(m);                                   // 33
  for (char* row : m->hotkey_labels) row[0] = 0;       // 34
}

}  // extern "C"

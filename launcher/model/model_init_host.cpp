// Initialisation's copy of the host's configuration into the model: every
// word becomes a byte flag, lists are kept only with a positive count, and
// the few derived values (player limit, ranges, targets, game folder).
#include "launcher/model/model_init_steps.h"

#include <unistd.h>

#include <cstring>

#include "launcher/model/deferred_ops.h"

namespace {

uint8_t flag(uint32_t word) { return word ? 1 : 0; }

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

template <typename T>
void keep_list(const T* list, int32_t count, const T*& out_list, int32_t& out_count) {
  out_list = list && count > 0 ? list : nullptr;
  out_count = list && count > 0 ? count : 0;
}

// The host's summary hook has its own call form; the host configuration is
// borrowed for the whole run, so it serves as the thunk's user data.
int32_t describe_through_host(void* user, const uint8_t* data, size_t size, char* out, size_t out_size) {
  const LauncherHostConfig* h = (const LauncherHostConfig*)user;
  return h->rom_summary_hook(h->rom_summary_data, data, size, out, out_size) ? 1 : 0;
}

int presentation_targets(int32_t refresh) {
  static const int kRates[] = {90, 120, 144, 165, 240, 360};
  int rate = refresh < 1 ? 240 : refresh;
  int n = 1;
  for (int r : kRates)
    if (r <= rate) ++n;
  return n < 7 ? n : 7;
}

void game_folder(LauncherModel* m, const char* path) {
  if (!path || !path[0]) return;
  const char* last = nullptr;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') last = p;
  if (last) {
    size_t n = (size_t)(last - path) + 1;
    if (n <= 511) {
      std::memcpy(m->game_folder, path, n);
      m->game_folder[n] = 0;
    }
    return;
  }
  char cwd[512];
  if (!getcwd(cwd, sizeof cwd)) return;
  size_t n = std::strlen(cwd);
  if (n + 1 <= 511) {
    std::memcpy(m->game_folder, cwd, n);
    m->game_folder[n] = '/';
    m->game_folder[n + 1] = 0;
  }
}

void copy_identity(LauncherModel* m, const LauncherHostConfig* h) {
  m->expected_crc32 = h->expected_crc32;
  m->has_expected_crc32 = flag(h->expected_crc32_applies);
  if (h->expected_sha256 && h->expected_sha256_count > 0) {
    m->expected_sha256 = h->expected_sha256;
    m->expected_sha256_count = (int64_t)h->expected_sha256_count;
  }
  if (h->expected_sha1 && h->expected_sha1_count > 0) {
    m->expected_sha1 = h->expected_sha1;
    m->expected_sha1_count = h->expected_sha1_count;
  }
  keep_list(h->known_dumps, h->known_dump_count, m->known_dumps, m->known_dump_count);
  m->identity_note = h->identity_note;
  if (h->rom_summary_hook) {
    m->describe_unrecognised = describe_through_host;
    m->describe_user = (void*)h;
  }
  m->read_image = h->read_image_hook;
  m->read_image_user = h->read_image_data;
  m->free_image = h->free_image_hook;
  m->free_image_user = h->free_image_data;
  m->image_size_fits = h->image_size_hook;
  m->image_size_user = h->image_size_data;
}

void copy_display(LauncherModel* m, const LauncherHostConfig* h) {
  keep_list(h->sample_rates, h->sample_rate_count, m->sample_rates, m->sample_rate_count);
  if (h->renderer_names && h->renderer_count > 0) {
    m->renderer_names = h->renderer_names;
    m->renderer_ids = h->renderer_ids;
    m->renderer_count = h->renderer_count;
  }
  m->renderer_note = h->renderer_note;
  if (h->internal_resolution_names && h->internal_resolution_count > 0) {
    m->internal_resolution_names = h->internal_resolution_names;
    m->internal_resolution_values = h->internal_resolution_values;
    m->internal_resolution_count = h->internal_resolution_count;
  }
  m->internal_resolution_note = h->internal_resolution_note;
  m->online_identity_offered = flag(h->online_identity_offered);
  m->render_thread_offered = flag(h->render_thread_offered);
  m->keyboard_mouse_offered = flag(h->keyboard_mouse_offered);
  m->ps1_mouse_offered = flag(h->ps1_mouse_offered);
  m->guncon_offered = flag(h->guncon_offered);
  m->negcon_offered = flag(h->negcon_offered);
  m->gyro_offered = flag(h->gyro_offered);
  m->linear_filter_offered = flag(h->linear_filter_offered);
  m->affine_smoothing_offered = flag(h->affine_smoothing_offered);
  m->frame_blend_offered = flag(h->frame_blend_offered);
  m->run_ahead_offered = flag(h->run_ahead_offered);
  m->replay_recording_offered = flag(h->replay_recording_offered);
  m->replay_hint = h->replay_hint;
  m->shader_offered = flag(h->shader_offered);
  m->codegen_offered = flag(h->codegen_enabled);
  m->netplay_hook = h->netplay_hook;
  m->netplay_service = h->netplay_service;
  m->netplay_offered = flag(h->netplay_requested && h->netplay_service);
  int scales = clamp(h->view_scale_count, 0, 16);
  if (m->netplay_offered && h->view_scales && scales > 0) {
    m->view_scales = h->view_scales;
    m->view_scale_count = scales;
  }
  m->mod_provider = h->mod_provider;
  m->mods_note = h->mods_note;
  m->host_hook = h->host_hook;
  m->content_provider = h->content_provider;

  keep_list(h->aspect_list, h->aspect_count, m->aspect_list, m->aspect_count);
  m->adaptive_offered = flag(h->aspect_row_word);
  m->adaptive_widescreen_offered = flag(h->adaptive_widescreen_offered);
  m->aspect_row_title = h->aspect_row_title;
  m->aspect_row_description = h->aspect_row_description;
  keep_list(h->screen_layouts, h->screen_layout_count, m->screen_layouts, m->screen_layout_count);
  m->pad_type_offered = flag(h->pad_type_offered);
  m->pad_types_from_profile = flag(h->pad_types_from_profile);
  m->default_pad_type = (uint8_t)clamp(h->default_pad_type, 0, 2);
  m->player_tabs_offered = flag(h->player_tabs_offered);
  m->aspect_mask = h->aspect_mask;
  m->window_size_offered = flag(h->window_size_offered);
  m->renderer_row_offered = flag(h->renderer_row_offered);
  m->resolution_controls_offered = flag(h->resolution_controls_offered);
  m->automatic_quality_offered = flag(h->automatic_quality_offered);
  m->antialiasing_offered = flag(h->antialiasing_offered);
  m->texture_filtering_offered = flag(h->texture_filtering_offered);
  m->fmv_filter_offered = flag(h->fmv_filter_offered);
  m->screen_model_offered = flag(h->screen_model_offered);
  if (h->texture_filter_names && h->texture_filter_values && h->texture_filter_count > 0) {
    m->texture_filter_names = h->texture_filter_names;
    m->texture_filter_values = h->texture_filter_values;
    m->texture_filter_count = h->texture_filter_count;
  }
  m->scanlines_offered = flag(h->scanlines_offered);
  m->frame_interpolation_offered = flag(h->frame_interpolation_offered);
  m->skip_fmvs_offered = flag(h->skip_fmvs_offered);
  m->rewind_offered = flag(h->rewind_offered);
  if (h->file_filters && h->file_filter_count > 0) {
    m->file_filters = h->file_filters;
    m->file_filter_count = h->file_filter_count;
    m->file_filter_label = h->filter_text;
  }
  m->presentation_target_count = presentation_targets(h->display_refresh_rate);
  m->vsync_offered = flag(h->vsync_offered);
  m->vrr_allowed = flag(h->vrr_allowed);
  m->smooth_motion_hidden = flag(h->smooth_motion_row_hidden);
  m->dead_zone_offered = flag(h->dead_zone_offered);
  m->stepped_dead_zone_offered = flag(h->stepped_dead_zone_offered);
  m->bios_required = flag(h->bios_required);
  m->bios_text = h->bios_text;
  keep_list(h->bios_files, h->bios_file_count, m->bios_files, m->bios_file_count);
  m->media_word = h->media_word ? h->media_word : "ROM";
  keep_list(h->languages, h->language_count, m->languages, m->language_count);
}

void copy_assist(LauncherModel* m, const LauncherHostConfig* h) {
  m->assist_heading_word = flag(h->assist_heading_word);
  m->virtual_stylus_offered = flag(h->virtual_stylus_offered);
  m->host_managed_binds = flag(h->binding_editor_offered);
  m->host_controller_flag = flag(h->binding_tables_hidden);
  m->host_shortcut_names = h->assist_names;
  m->host_shortcut_count = clamp(h->assist_count, 0, LAUNCHER_ASSIST_CONTROLS);
  m->assist_all_locked = flag(h->assist_all_locked);
  m->assist_lock_mask = h->assist_lock_mask;
  m->combo_index = h->combo_action >= 1 && h->combo_action <= m->host_shortcut_count ? h->combo_action - 1 : -1;
  m->assist_note = h->assist_note;
  m->fast_forward_min = h->fast_forward_min < 1 ? 2 : h->fast_forward_min;
  m->fast_forward_max = h->fast_forward_max < m->fast_forward_min ? m->fast_forward_min : h->fast_forward_max;
  m->fast_forward_step = h->fast_forward_step >= 1 && h->fast_forward_step <= 1000 ? h->fast_forward_step : 1;
  m->player_slots = h->player_limit == 0 ? 2 : clamp(h->player_limit, 1, LAUNCHER_MAX_PLAYERS);
  m->player_tab_count = h->player_tab_count;
  m->player_tab_notes = h->player_tab_notes;
  m->card_slot_limit = h->card_slot_limit;
  m->player_port_mask = h->player_port_mask;
  m->player_tab_note = h->player_tab_note;
  m->player_tabs_hidden = flag(h->player_tabs_hidden);
  m->tpak_files_required = flag(h->tpak_files_required);
  m->multitap_analog_allowed = flag(h->multitap_analog_allowed);
  m->multitap_analog_mode = clamp(h->multitap_analog_mode, 0, 2);
  m->second_local_player_offered = flag(h->second_local_player_offered);
  m->bios_policy = h->bios_policy;
  m->disc_identity_hook = h->disc_identity_hook;
  m->game_image_provider = h->game_image_provider;
  m->save_import_provider = h->save_import_provider;
}

void copy_media(LauncherModel* m, const LauncherHostConfig* h) {
  m->cover_lookup_hook = h->cover_lookup_hook;
  m->sbi_hook = h->sbi_hook;
  m->sbi_user = h->host_user;
  m->netplay_room_hook = h->netplay_room_hook;
  m->memory_card_provider = h->memory_card_provider;
  m->dlc_import_hook = h->dlc_import_hook;
  m->dlc_user = h->dlc_user;
  keep_list(h->dlc_patterns, h->dlc_pattern_count, m->dlc_patterns, m->dlc_pattern_count);
  m->dlc_label = h->dlc_label;
  launcher_copy_text(m->dlc_path, sizeof m->dlc_path, h->dlc_path);
  launcher_copy_text(m->dlc_message, sizeof m->dlc_message, h->dlc_message);
  m->system_source = h->system_source;
  if (h->peripherals && h->peripheral_count > 0) {
    m->peripherals = h->peripherals;
    m->peripheral_count = h->peripheral_count;
  }
  m->peripheral_attach_hook = h->peripheral_attach_hook;
  m->peripheral_user = h->peripheral_user;
  m->cfg_writes_forbidden = flag(h->cfg_writes_limited);
  m->card_inspect_hook = h->card_inspect_hook;
  m->bios_inspect_hook = h->bios_inspect_hook;
  m->bios_user_hook = h->bios_user_hook;
  m->bios_user_data = h->bios_user_data;
  m->media_chosen_hook = h->media_chosen_hook;
  m->discs_chosen_hook = h->discs_chosen_hook;
  m->host_user = h->host_user;

  m->cover_picture_path = h->cover_picture_path;
  m->cover_address_template = h->cover_address_template;
  m->pak_checker = h->pak_checker;
  m->pak_port_count = clamp(h->pak_port_count, 0, LAUNCHER_PAK_PORTS);
  m->pak_describe_hook = h->pak_describe_hook;

  int discs = 0;
  if (h->disc_slots)
    while (discs < h->disc_count && discs < LAUNCHER_DISC_SLOTS && h->disc_slots[discs].default_path &&
           h->disc_slots[discs].default_path[0])
      ++discs;
  m->disc_slots = discs ? h->disc_slots : nullptr;
  m->disc_slot_count = discs;
}

// Generation texts and hooks matter only where the launcher may generate.
void copy_generation(LauncherModel* m, const LauncherHostConfig* h) {
  if (!h->codegen_enabled && !h->system_source) return;
  m->action_label = h->action_label;
  m->action_description = h->action_description;
  m->generate_step_enabled = flag(h->generate_step_enabled);
  m->generate_step_title = h->generate_step_title;
  m->generating_text = h->generating_text;
  m->generated_text = h->generated_text;
  m->building_text = h->building_text;
  m->built_text = h->built_text;
  m->generate_hook = h->generate_hook;
  m->build_hook = h->build_hook;
  m->prepare_plain_hook = h->prepare_plain_hook;
  m->prepared_image_hook = h->prepared_image_hook;
  m->build_after_generate = flag(h->build_after_generate);
  m->relaunch_after_build = flag(h->relaunch_after_build);
  m->fmv_optimise_hook = h->fmv_optimise_hook;
  m->fmv_optimise_text = h->fmv_optimise_text;
  m->fmv_timing_hook = h->fmv_timing_hook;
  m->fmv_timing_text = h->fmv_timing_text;
  m->bios_prepare_available_hook = h->bios_prepare_available_hook;
  m->bios_prepare_hook = h->bios_prepare_hook;
  m->bios_prepare_text = h->bios_prepare_text;
  m->bios_prepare_label = h->bios_prepare_label;
  m->wizard_manages_generation = flag(h->codegen_required);
  m->toolchain_managed = flag(h->toolchain_hooks_enabled);
  m->tools_available_hook = h->tools_available_hook;
  m->install_toolchain_hook = h->install_toolchain_hook;
  m->check_update_hook = h->check_update_hook;
  m->toolchain_explain_hook = h->toolchain_explain_hook;
}

}  // namespace

void init_copy_host(LauncherModel* m, const LauncherHostConfig* h, const char* starting_path) {
  if (!h) {
    m->title = "Unknown Game";
    m->subtitle = "";
    m->player_slots = 2;
    m->media_word = "ROM";
    m->combo_index = -1;
    m->presentation_target_count = presentation_targets(0);
    return;
  }
  m->title = h->title ? h->title : "Unknown Game";
  m->subtitle = h->subtitle ? h->subtitle : "";
  m->platform_name = h->platform_name;
  m->image_cfg_name = h->image_cfg_name;
  m->fixed_16_9_offered = flag(h->fixed_16_9_offered);
  m->msu1_mode = flag(h->msu1_mode);
  m->soundtrack_hook = h->soundtrack_hook;
  m->soundtracks = h->soundtracks;
  m->soundtrack_count = h->soundtrack_count < 0 ? 0 : h->soundtrack_count;
  m->external_soundtrack = flag(h->external_soundtrack);
  m->soundtrack_provider = h->soundtrack_provider;
  m->msu1_offer_text = h->msu1_offer_text;
  m->native_save_path = h->native_save_path;
  m->native_save_available = h->native_save_path && h->native_save_path[0];
  m->native_save_path_hook = h->native_save_path_hook;
  m->native_save_path_data = h->native_save_path_data;
  m->native_save_import_hook = h->native_save_import_hook;

  m->solar_sensor_offered = flag(h->solar_sensor_offered);
  m->ingame_mode = flag(h->ingame_mode);
  m->mouse_buttons_bindable = flag(h->mouse_buttons_bindable);
  m->open_launcher_shortcut_offered = flag(h->ingame_launcher_gate);
  m->screenshot_shortcut_offered = flag(h->opengl_output);
  m->hotkey_defaults = h->hotkey_defaults;
  m->integer_scaling_offered = flag(h->integer_scaling_offered);
  m->hd_textures_offered = flag(h->hd_textures_offered);
  m->password_save_path = h->password_save_path;
  m->password_save_alt_path = h->password_save_alt_path;
  m->password_save_offset = h->password_save_offset;
  m->zapper_offered = flag(h->zapper_offered);

  copy_media(m, h);
  copy_generation(m, h);
  copy_display(m, h);
  copy_assist(m, h);
  copy_identity(m, h);
  m->rom_patch_offered = flag(h->rom_patch_offered);
  m->rom_patch_hook = h->rom_patch_hook;
  m->rom_patch_label = h->rom_patch_label;
  m->rom_patch_description = h->rom_patch_description;
  m->rom_patch_cache_dir = h->rom_patch_cache_dir;
  m->rom_patch_expected_sha1 = h->rom_patch_expected_sha1;
  m->msu1_patch_path = h->msu1_patch_path;
  m->native_save_size = h->native_save_size;
  m->native_save_size_hook = h->native_save_size_hook;
  m->native_save_size_data = h->native_save_size_data;
  m->native_save_busy_hook = h->native_save_busy_hook;
  m->password_record_size = h->password_record_size;
  m->netplay_hooks = h->netplay_hooks;
  m->sharp_fractional_offered = flag(h->sharp_fractional_offered);
  m->input_changes_later = flag(h->input_changes_later);
  m->setup_at_start = flag(h->setup_required);
  m->netplay_at_start = flag(h->netplay_at_start);

  game_folder(m, starting_path);
  m->content_selected = -1;
  launcher_poll_content_import(m);
}

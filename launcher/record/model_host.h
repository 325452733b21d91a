/* The host's configuration record (LauncherHostConfig): what the host tells
 * the launcher and the hooks and providers through which the launcher reaches
 * it. */
#ifndef QUILLON_LAUNCHER_RECORD_HOST_H
#define QUILLON_LAUNCHER_RECORD_HOST_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "launcher/record/model_jobs.h"
#include "launcher/record/model_media.h"
#include "launcher/record/model_mods.h"
#include "launcher/record/model_netplay.h"
#include "launcher/record/model_settings.h"
#include "launcher/record/model_system.h"

#ifdef __cplusplus
extern "C" {
#endif

struct LauncherGameImageProvider;
struct LauncherSaveImportProvider;
struct LauncherSoundtrackProvider;
struct LauncherMemoryCardProvider;
struct LauncherPakChecker;
struct LauncherSystemSource;
struct PlayerTabNote;

/* What the host tells the launcher: the title, the console, which rows and
 * input features exist, the lists the pages offer and the hooks and
 * providers through which the launcher reaches the host. Words are u32
 * booleans (non-zero = yes); config.ini's schema finds some of them by
 * offset. Every word not written stays 0, every pointer null. */
typedef struct LauncherHostConfig {
  const char* title;
  const char* subtitle; /* "(region)" */
  uint32_t expected_crc32;
  uint32_t expected_crc32_applies;
  const uint8_t* expected_sha256; /* 32 bytes per digest */
  uint64_t expected_sha256_count;
  const char* const* expected_sha1;
  int32_t expected_sha1_count;
  uint32_t fixed_16_9_offered;
  int32_t player_limit;
  uint32_t msu1_mode;
  LauncherHostHook soundtrack_hook;
  const char* msu1_offer_text;
  const char* native_save_path;
  const char* platform_name;
  const char* platform_id;
  const char* config_path;
  const char* keybind_path;
  uint32_t pad_type_offered;
  uint32_t pad_types_from_profile;
  int32_t default_pad_type;
  uint32_t player_tabs_offered;
  uint32_t aspect_mask;
  uint32_t window_size_offered;
  uint32_t renderer_row_offered;
  uint32_t resolution_controls_offered;
  uint32_t antialiasing_offered;
  uint32_t texture_filtering_offered;
  uint32_t screen_model_offered;
  uint32_t frame_interpolation_offered;
  uint32_t skip_fmvs_offered;
  uint32_t dead_zone_offered;
  uint32_t further_word;
  uint32_t bios_required;
  uint32_t stepped_dead_zone_offered;
  const char* media_word;
  const char* const* languages;
  int32_t language_count;
  bool (*cover_lookup_hook)(const char* image_path, void* record);
  bool (*card_inspect_hook)(const char* path, void* record);
  const char* cover_picture_path;
  const char* const* aspect_list;
  int32_t aspect_count;
  uint32_t aspect_row_word;
  const int32_t* sample_rates;
  int32_t sample_rate_count;
  const char* const* renderer_names;
  int32_t renderer_count;
  const char* const* renderer_ids;
  const char* renderer_note;
  int32_t pak_port_count;
  bool (*pak_describe_hook)(const char* cartridge_path, const char* save_path, void* record);
  uint32_t binding_tables_hidden;
  uint32_t keyboard_mouse_offered;
  uint32_t integer_scaling_offered;
  uint32_t hd_textures_offered;
  const char* password_save_path;
  const char* password_save_alt_path;
  int32_t password_save_offset;
  uint32_t zapper_offered;
  uint32_t solar_sensor_offered;
  uint32_t adaptive_widescreen_offered;
  uint32_t netplay_requested;
  const struct NetplayService* netplay_service;
  uint32_t netplay_at_start;
  const char* netplay_join_text;
  uint32_t setup_required; /* the setup wizard opens at start */
  bool (*bios_inspect_hook)(const char* path, void* record);
  const void* generation_value;
  const char* action_label; /* the generate button */
  const char* action_description;
  const char* image_cfg_name;
  void (*media_chosen_hook)(void* user, const char* image_path, const char* bios_path, const char* bios_path2);
  void* host_user;
  const struct RecompLauncherCModProvider* mod_provider;
  const char* mods_note; /* why the host's mods are unavailable (null or empty: they are not) */
  uint32_t gyro_offered;
  uint32_t linear_filter_offered;
  uint32_t affine_smoothing_offered;
  const char* const* screen_layouts;
  int32_t screen_layout_count;
  uint32_t generate_step_enabled;
  const char* generate_step_title;
  const char* generating_text;
  const char* generated_text;
  LauncherJobHook generate_hook;
  LauncherJobHook build_hook;
  const char* building_text;
  const char* built_text;
  uint32_t build_after_generate;
  uint32_t relaunch_after_build;
  LauncherJobHook fmv_optimise_hook;
  const char* fmv_optimise_text;
  LauncherJobHook fmv_timing_hook;
  const char* fmv_timing_text;
  uint32_t codegen_required; /* the wizard manages generation */
  uint32_t toolchain_hooks_enabled;
  int32_t (*tools_available_hook)(void);
  int32_t (*install_toolchain_hook)(int32_t mode, const char* zip_path, char* error, size_t error_size,
                                    LauncherProgressFn progress, void* progress_user);
  uint32_t rewind_offered;
  uint32_t vsync_offered;
  uint32_t codegen_enabled; /* local generation offered */
  int32_t (*check_update_hook)(char* installed, size_t installed_size, char* latest, size_t latest_size);
  const char* (*toolchain_explain_hook)(void);
  const char* aspect_row_title;
  const char* aspect_row_description;
  const LauncherSettings* default_settings;
  uint32_t assist_heading_word;
  const char* assist_note;
  const char* frame_note;
  uint32_t binding_editor_offered;
  const char* const* assist_names;
  int32_t assist_count; /* 0..16 */
  uint32_t online_identity_offered;
  const char* console_default_name;
  uint32_t shader_offered;
  uint32_t fmv_filter_offered;
  const int32_t* assist_default_keys; /* assist_count entries */
  const int32_t* assist_default_pads;
  int32_t fast_forward_min;
  int32_t fast_forward_max;
  uint32_t rom_patch_offered;
  LauncherHostHook rom_patch_hook;
  const char* rom_patch_label;
  const char* rom_patch_description;
  const LauncherDiscRow* disc_slots;
  int32_t disc_count;
  void (*discs_chosen_hook)(void* user, const char* const* disc_paths, int32_t count, const char* bios_path);
  uint32_t virtual_stylus_offered;
  LauncherSbiFn sbi_hook; /* called with host_user */
  uint32_t frame_blend_offered;
  uint32_t run_ahead_offered;
  uint32_t display_aspect_saved;
  uint32_t ingame_mode;
  uint32_t ingame_launcher_gate;
  uint32_t scanlines_offered;
  const void* view_scales;
  int32_t view_scale_count;
  const void* file_filters;
  int32_t file_filter_count;
  const char* filter_text;
  const char* bios_text;
  const char* const* bios_files;
  int32_t bios_file_count;
  bool (*bios_user_hook)(void* user, const char* path, const char* image_path, void* record);
  void* bios_user_data;
  uint32_t cfg_writes_limited;
  const char* const* internal_resolution_names;
  const int32_t* internal_resolution_values;
  int32_t internal_resolution_count;
  const char* internal_resolution_note;
  uint32_t render_thread_offered;
  LauncherHostHook netplay_hook;
  LauncherHostHook bios_prepare_available_hook;
  LauncherHostHook bios_prepare_hook;
  const char* bios_prepare_text;
  const char* bios_prepare_label;
  int32_t combo_action; /* 1-based; 0 none */
  const char* const* texture_filter_names;
  const int32_t* texture_filter_values;
  int32_t texture_filter_count;
  const LauncherKnownDump* known_dumps;
  int32_t known_dump_count;
  const char* identity_note;
  bool (*rom_summary_hook)(void* user, const uint8_t* data, size_t size, char* buffer, size_t capacity);
  void* rom_summary_data;
  int32_t fast_forward_step;
  uint32_t image_fixed;
  const char* fixed_image_path;
  uint32_t image_flag;
  uint32_t linear_filter_row_hidden;
  const void* netplay_room_hook;
  uint32_t vrr_allowed;
  uint32_t smooth_motion_row_hidden;
  int32_t card_slot_limit;
  LauncherHostHook native_save_path_hook;
  void* native_save_path_data;
  int32_t (*read_image_hook)(void* user, const char* path, uint8_t** data, size_t* size, char* error,
                             size_t error_size);
  void* read_image_data;
  void (*free_image_hook)(void* user, uint8_t* data);
  void* free_image_data;
  /* The host's rule on an image's size, applied before the image is read. */
  LauncherImageSizeFn image_size_hook;
  void* image_size_data;
  uint32_t ps1_mouse_offered;
  uint32_t guncon_offered;
  uint32_t negcon_offered;
  uint32_t automatic_quality_offered;
  uint32_t replay_recording_offered;
  const char* replay_hint;
  const char* cover_address_template;
  uint32_t assist_all_locked;
  /* The host's game takes screenshots: the hotkeys page shows the
   * Screenshot row. */
  uint32_t opengl_output;
  /* The host's key text of each of the 21 hotkeys (input/hotkeys.h) for a
   * config.ini without its [KeyMap] line; a null list or entry keeps the
   * input layer's own. */
  const char* const* hotkey_defaults;
  LauncherHostHook host_hook;
  uint32_t mouse_buttons_bindable;
  int32_t display_refresh_rate; /* Hz */
  uint32_t spare_word;
  uint8_t player_tab_count;
  uint8_t reserved0[7];
  const char* const* player_tab_notes;
  uint32_t assist_lock_mask; /* bit i: assist control i keeps its key */
  const struct LauncherPakChecker* pak_checker;
  LauncherHostHook native_save_import_hook;
  const struct LauncherMemoryCardProvider* memory_card_provider;
  LauncherHostHook dlc_import_hook;
  void* dlc_user;
  const char* dlc_path;
  const char* dlc_message;
  const char* const* dlc_patterns;
  int32_t dlc_pattern_count;
  const char* dlc_label;
  const struct LauncherSystemSource* system_source;
  const void* peripherals;
  int32_t peripheral_count;
  LauncherHostHook peripheral_attach_hook;
  void* peripheral_user;
  const void* soundtracks;
  int32_t soundtrack_count;
  uint32_t external_soundtrack;
  const struct LauncherContentProvider* content_provider;
  const struct LauncherSoundtrackProvider* soundtrack_provider;
  int32_t local_player_limit;
  const char* const* extra_button_names;
  int32_t extra_button_count;
  const struct LauncherGameImageProvider* game_image_provider;
  const struct LauncherSaveImportProvider* save_import_provider;
  uint64_t native_save_size;        /* expected bytes; 0 = any */
  int32_t password_record_size;     /* the record file's size; 0 or less: 2048 */
  uint8_t reserved1[4];
  const char* rom_patch_cache_dir;  /* folder of the patched-ROM cache */
  const char* rom_patch_expected_sha1; /* 40 hex digits of the patched ROM, or empty */
  const char* msu1_patch_path;      /* the title's MSU-1 IPS patch */
  int32_t (*prepare_plain_hook)(const char* source, char* result, size_t result_size, char* error, size_t error_size);
  void (*prepared_image_hook)(const char* path); /* told a successful prepare's output */
  const struct LauncherNetplayHooks* netplay_hooks;
  uint32_t sharp_fractional_offered;
  uint32_t input_changes_later;
  /* Theme, window and entry. */
  const char* window_icon_path; /* the launcher window's icon picture, or null */
  /* Player tabs, memory cards and paks. */
  uint32_t player_port_mask; /* bit n: port n is shown as a tab; 0 = by player count */
  const struct PlayerTabNote* player_tab_note;
  uint32_t player_tabs_hidden;
  uint32_t tpak_files_required; /* Transfer Pak files must be readable */
  uint32_t multitap_analog_allowed;
  int32_t multitap_analog_mode; /* 0..2 */
  uint32_t second_local_player_offered;
  /* Discs and BIOS. */
  uint32_t bios_policy; /* non-zero: a chosen BIOS blocks play only when it must be built in */
  /* (image path, zeroed answer) -> non-zero when the host read the disc. */
  int32_t (*disc_identity_hook)(const char* image_path, LauncherDiscIdentity* identity);
  /* Native save. (user word, game image path) -> the save bytes that
   * image's cartridge keeps; 0 when unknown (then native_save_size holds). */
  uint64_t (*native_save_size_hook)(void* user, const char* image_path);
  void* native_save_size_data;
  /* (native_save_size_data, the save's path) -> non-zero while a running
   * copy of the game holds that save's folder and will write it. */
  int32_t (*native_save_busy_hook)(void* user, const char* save_path);
} LauncherHostConfig;

#ifdef __cplusplus
}
#endif

#endif

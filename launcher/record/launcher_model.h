/* The launcher's model of the current title: its system, the host's
 * capabilities, each player's device and binding texts, and the settings
 * record (with a second copy holding the defaults); the settings record and
 * the host's configuration record that the host bridge fills. */
#ifndef QUILLON_LAUNCHER_MODEL_H
#define QUILLON_LAUNCHER_MODEL_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "launcher/record/model_host.h"
#include "launcher/record/model_jobs.h"
#include "launcher/record/model_media.h"
#include "launcher/record/model_mods.h"
#include "launcher/record/model_netplay.h"
#include "launcher/record/model_players.h"
#include "launcher/record/model_settings.h"
#include "launcher/record/model_system.h"
#include "launcher/record/model_view.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The launcher's whole state: one flat record, copied whole by the choice
 * enumeration, so texts are fixed arrays, host lists are borrowed pointers
 * with their counts and flags are bytes. The groups follow one another in
 * a fixed order; each group's operations live with the module that owns
 * them. */
typedef struct LauncherModel {
  /* 1. Title and game hooks. */
  const char* title;
  const char* subtitle;
  const char* platform_name;
  const char* image_cfg_name; /* null or empty: "rom.cfg" */
  uint8_t fixed_16_9_offered;
  uint8_t msu1_mode;
  uint8_t external_soundtrack;
  uint8_t msu1_offer;
  uint8_t msu1_offer_handled;
  uint8_t native_save_available;
  uint8_t group1_pad[2];
  LauncherHostHook soundtrack_hook;
  const void* soundtracks;
  int32_t soundtrack_count;
  const struct LauncherSoundtrackProvider* soundtrack_provider;
  const char* msu1_offer_text;
  const char* native_save_path;
  LauncherHostHook native_save_path_hook;
  void* native_save_path_data;
  LauncherHostHook native_save_import_hook;

  /* 2. Launcher context and password save. */
  uint8_t solar_sensor_offered;
  uint8_t ingame_mode;
  uint8_t mouse_buttons_bindable;
  uint8_t open_launcher_shortcut_offered;
  uint8_t screenshot_shortcut_offered;
  uint8_t integer_scaling_offered;
  uint8_t hd_textures_offered;
  uint8_t zapper_offered;
  const char* const* hotkey_defaults; /* the host's, by hotkey; null: the input layer's */
  const char* password_save_path;
  const char* password_save_alt_path;
  int32_t password_save_offset;
  char password_text[128];
  uint16_t card_usage_mask[2];
  uint8_t card_usage_known[2];
  uint8_t card_usage_valid[2];

  /* 3. Host hooks. */
  bool (*cover_lookup_hook)(const char* image_path, void* record);
  LauncherSbiFn sbi_hook;
  void* sbi_user;
  const void* netplay_room_hook;
  const struct LauncherMemoryCardProvider* memory_card_provider;

  /* 4. Memory cards. */
  uint8_t card_block_info[2][64];
  char card_message[2][256];

  /* 5. DLC. */
  LauncherHostHook dlc_import_hook;
  void* dlc_user;
  const char* const* dlc_patterns;
  int32_t dlc_pattern_count;
  const char* dlc_label;
  char dlc_path[512];
  char dlc_message[256];

  /* 6. System media and peripherals. */
  const struct LauncherSystemSource* system_source;
  const void* peripherals;
  int32_t peripheral_count;
  LauncherHostHook peripheral_attach_hook;
  void* peripheral_user;
  uint8_t dlc_busy;
  uint8_t dlc_failed;
  uint8_t cfg_writes_forbidden;
  uint8_t group6_pad;
  bool (*card_inspect_hook)(const char* path, void* record);
  bool (*bios_inspect_hook)(const char* path, void* record);
  bool (*bios_user_hook)(void* user, const char* path, const char* image_path, void* record);
  void* bios_user_data;
  void (*media_chosen_hook)(void* user, const char* image_path, const char* bios_path, const char* bios_path2);
  void (*discs_chosen_hook)(void* user, const char* const* disc_paths, int32_t count, const char* bios_path);
  void* host_user;

  /* 7. Setup and rebuild. */
  const char* action_label;
  const char* action_description;
  const char* generate_step_title;
  const char* generating_text;
  const char* generated_text;
  const char* building_text;
  const char* built_text;
  LauncherJobHook generate_hook;
  LauncherJobHook build_hook;
  LauncherJobHook fmv_optimise_hook;
  const char* fmv_optimise_text;
  LauncherJobHook fmv_timing_hook;
  const char* fmv_timing_text;
  LauncherHostHook bios_prepare_available_hook;
  LauncherHostHook bios_prepare_hook;
  const char* bios_prepare_text;
  const char* bios_prepare_label;
  uint8_t generate_step_enabled;
  uint8_t build_after_generate;
  uint8_t relaunch_after_build;
  uint8_t wizard_manages_generation;
  uint8_t toolchain_managed;
  uint8_t group7_pad[3];
  int32_t (*tools_available_hook)(void);
  int32_t (*install_toolchain_hook)(int32_t mode, const char* zip_path, char* error, size_t error_size,
                                    LauncherProgressFn progress, void* progress_user);
  int32_t (*check_update_hook)(char* installed, size_t installed_size, char* latest, size_t latest_size);
  const char* (*toolchain_explain_hook)(void);

  /* 8. Folders and paks. */
  const char* cover_picture_path;
  char game_folder[512]; /* ends in a separator */
  const char* cover_address_template;
  const struct LauncherPakChecker* pak_checker;
  int32_t pak_port_count; /* 0..4 */
  bool (*pak_describe_hook)(const char* cartridge_path, const char* save_path, void* record);
  char pak_description[LAUNCHER_PAK_PORTS][192];
  uint8_t pak_description_valid[LAUNCHER_PAK_PORTS];

  /* 9. Display and input capabilities. */
  const int32_t* sample_rates;
  int32_t sample_rate_count;
  const char* const* renderer_names;
  const char* const* renderer_ids;
  int32_t renderer_count;
  const char* renderer_note;
  const char* const* internal_resolution_names;
  const int32_t* internal_resolution_values;
  int32_t internal_resolution_count;
  const char* internal_resolution_note;
  uint8_t render_thread_offered;
  uint8_t keyboard_mouse_offered;
  uint8_t ps1_mouse_offered;
  uint8_t guncon_offered;
  uint8_t negcon_offered;
  uint8_t gyro_offered;
  uint8_t linear_filter_offered;
  uint8_t affine_smoothing_offered;
  uint8_t frame_blend_offered;
  uint8_t run_ahead_offered;
  uint8_t start_options_offered;
  uint8_t replay_recording_offered;
  uint8_t shader_offered;
  uint8_t netplay_offered;
  uint8_t codegen_offered; /* local generation */
  uint8_t group9_pad;
  const char* replay_hint;
  LauncherHostHook netplay_hook;
  const void* view_scales;
  int32_t view_scale_count;
  const struct NetplayService* netplay_service;
  const struct RecompLauncherCModProvider* mod_provider;
  const char* mods_note;
  LauncherHostHook host_hook;
  const struct LauncherContentProvider* content_provider;

  /* 10. Content review and mods pages. */
  void* content_review_fields;  /* heap arrays of the review; a copy never frees them */
  void* content_review_answers;
  int32_t content_review_count;
  int32_t content_selected; /* -1 none */
  int32_t content_import_state; /* 0 idle, 1 running, 2 complete, 3 failed, 4 review */
  int32_t content_import_progress;
  char content_message[256];
  int32_t mods_page_selection;
  char mods_resource_text[256];

  /* 11. ROM patch. */
  uint8_t rom_patch_offered;
  uint8_t group11_pad[7];
  LauncherHostHook rom_patch_hook;
  const char* rom_patch_label;
  const char* rom_patch_description;
  char rom_patch_message[256];

  /* 12. Display lists and assist controls. */
  const char* const* aspect_list;
  int32_t aspect_count;
  uint8_t adaptive_offered;
  uint8_t adaptive_widescreen_offered;
  uint8_t assist_heading_word;
  uint8_t virtual_stylus_offered;
  const char* aspect_row_title;
  const char* aspect_row_description;
  const char* const* screen_layouts;
  int32_t screen_layout_count;
  uint8_t host_managed_binds; /* the binding editor is offered */
  uint8_t host_controller_flag; /* the host hides the binding tables */
  uint8_t assist_all_locked;
  uint8_t group12_pad;
  const char* const* extra_button_names;
  int32_t extra_button_count;
  const char* const* host_shortcut_names;
  int32_t host_shortcut_count; /* 0..16 */
  uint32_t assist_lock_mask;
  int32_t combo_index; /* -1 none */
  const char* assist_note;
  int32_t fast_forward_min;
  int32_t fast_forward_max;
  int32_t fast_forward_step;
  int32_t host_shortcut_default_keys[LAUNCHER_ASSIST_CONTROLS];
  int32_t host_shortcut_default_pads[LAUNCHER_ASSIST_CONTROLS];
  int32_t player_slots; /* the player limit, 1..8; 0 means the host gave none */
  int32_t player_tab_count;
  const char* const* player_tab_notes;
  int32_t card_slot_limit;
  const LauncherGameImageProvider* game_image_provider;
  int32_t save_import_source; /* index of the primary game image at start */
  const struct LauncherSaveImportProvider* save_import_provider;

  /* 13. Save-import review. */
  uint8_t save_import_pending;
  uint8_t group13_pad[3];
  char save_import_path[LAUNCHER_IMAGE_PATH];
  char save_message[256];

  /* 14. Identity and display switches. */
  uint32_t expected_crc32;
  int32_t has_expected_crc32;
  const uint8_t* expected_sha256; /* 32 bytes per digest */
  int64_t expected_sha256_count;
  const char* const* expected_sha1; /* 40-digit hex texts */
  int64_t expected_sha1_count;
  const LauncherKnownDump* known_dumps;
  int32_t known_dump_count;
  const char* identity_note;
  LauncherDescribeImageFn describe_unrecognised;
  void* describe_user;
  LauncherReadImageFn read_image;
  LauncherFreeImageFn free_image;
  void* read_image_user;
  void* free_image_user;
  LauncherImageSizeFn image_size_fits; /* null: any size up to LAUNCHER_IMAGE_READ_LIMIT */
  void* image_size_user;
  uint8_t pad_type_offered;
  uint8_t pad_types_from_profile;
  uint8_t default_pad_type; /* 0..2 */
  uint8_t player_tabs_offered;
  uint32_t aspect_mask;
  uint8_t window_size_offered;
  uint8_t renderer_row_offered;
  uint8_t resolution_controls_offered;
  uint8_t automatic_quality_offered;
  uint8_t antialiasing_offered;
  uint8_t texture_filtering_offered;
  uint8_t fmv_filter_offered;
  uint8_t screen_model_offered;
  const char* const* texture_filter_names;
  const int32_t* texture_filter_values;
  int32_t texture_filter_count;
  uint8_t scanlines_offered;
  uint8_t frame_interpolation_offered;
  uint8_t skip_fmvs_offered;
  uint8_t rewind_offered;
  const void* file_filters;
  int32_t file_filter_count;
  int32_t presentation_target_count; /* 1..7 */
  uint8_t vsync_offered;
  uint8_t vrr_allowed;
  uint8_t dead_zone_offered;
  uint8_t stepped_dead_zone_offered;
  uint8_t bios_required; /* needs_bios */
  uint8_t disc_identity_by_host; /* discs are measured, the host identifies them */
  uint8_t group14_pad[2];
  const char* bios_text;
  const char* const* bios_files;
  int32_t bios_file_count;
  const char* media_word; /* null or empty: "ROM" */
  const char* const* languages;
  int32_t language_count;
  const SystemDescriptor* system; /* never null after initialisation */

  /* 15. Game image and discs. */
  uint8_t game_image_chosen;
  uint8_t crc32_matches;
  uint8_t sha256_matches;
  uint8_t sha1_matches;
  int32_t game_image_verdict; /* LauncherImageVerdict */
  char game_image_path[LAUNCHER_IMAGE_PATH];
  char game_image_name[256]; /* a whole file name (255 bytes at most) */
  char game_image_size_text[48];
  char sha256_text[65];
  char crc32_text[9];
  char sha1_text[41];
  char identified_as[128];
  char verdict_message[1024];
  char patched_image_path[LAUNCHER_TEXT_PATH];
  char patched_image_sha256[65];
  LauncherImageAcceptedFn image_accepted_hook;
  void* image_accepted_user;
  const LauncherDiscRow* disc_slots;
  int32_t disc_slot_count; /* 0..8 */
  int32_t selected_disc; /* -1 none */
  char disc_slot_paths[LAUNCHER_DISC_SLOTS][LAUNCHER_IMAGE_PATH];
  char disc_slot_labels[LAUNCHER_DISC_SLOTS][32];
  int32_t disc_verdict;
  uint8_t disc_mismatch_latch;
  uint8_t image_locked;
  uint8_t image_flag;
  uint8_t group15_pad;
  const char* fixed_image_path;

  /* 16. Settings. */
  LauncherSettings settings;

  /* 17. Default settings. */
  LauncherSettings default_settings;
  uint8_t has_default_settings;
  uint8_t group17_pad[3];

  /* 18. Navigation. */
  int32_t current_view; /* LauncherView */
  int32_t action; /* LauncherAction */
  int32_t selected_player; /* 0..7 */
  int32_t selected_player_tab;
  int32_t selected_card_slot;

  /* 19. Start options. */
  StartOption start_options[LAUNCHER_START_OPTIONS];
  int32_t start_option_count;
  int32_t selected_start_option; /* -1 none */
  uint8_t start_option_tag[16];

  /* 20. Confirmations and setup wizard. */
  uint8_t skip_launcher_confirm_pending;
  /* PLAY while a running copy holds the save's folder: asked, and let go. */
  uint8_t play_unkept_confirm_pending;
  uint8_t play_unkept_confirmed;
  uint8_t setup_wizard_open;
  uint8_t setup_tools_done;
  uint8_t toolchain_ready;
  uint8_t toolchain_update_available;
  uint8_t toolchain_keep_current;
  uint8_t toolchain_options[2];
  char toolchain_installed_version[64];
  char toolchain_latest_version[64];
  char toolchain_zip_path[LAUNCHER_IMAGE_PATH];
  uint8_t bios_needs_build;
  uint8_t open_bios_available;
  uint8_t bios_usable;
  uint8_t bios_switch_requested;
  uint8_t bios_switch_pending;
  uint8_t bios_prompt_requested;
  uint8_t wizard_resume_pending;
  uint8_t setup_at_start; /* the host asks for the wizard at start */
  char bios_switch_path[LAUNCHER_TEXT_PATH];
  char bios_previous_path[LAUNCHER_TEXT_PATH];

  /* 21. Prepare job. */
  uint8_t job_running;
  uint8_t group21_pad[3];
  int32_t job_busy_phase;
  float job_progress; /* -1 indeterminate */
  char job_title[128];
  char job_status[256];
  char media_error[LAUNCHER_MEDIA_ERROR];
  char bios_message[256];
  char prepared_output_path[LAUNCHER_IMAGE_PATH]; /* a freshly built executable */

  /* 22. Netplay front end. */
  char player_name[64];
  char service_text[256];
  char lobby_name[96];
  char host_port[16];
  char public_address[64];
  char join_address[64];
  char join_port[16];
  char netplay_join_text[96];
  uint8_t netplay_join_pending;
  uint8_t netplay_started;
  uint8_t netplay_ready;
  uint8_t netplay_at_start;
  int32_t selected_lobby; /* -1 none */
  int32_t lobby_size_default;
  int32_t lobby_size_option;
  int32_t netplay_lobby_size;

  /* 23. Players. */
  int32_t player_device_id[LAUNCHER_MAX_PLAYERS];
  char player_device_name[LAUNCHER_MAX_PLAYERS][64];

  /* 24. Binding capture. */
  uint8_t capture_active;
  uint8_t capture_pad;
  uint8_t capture_shortcut;
  uint8_t capture_map_all;
  uint8_t capture_wait_release;
  uint8_t capture_hotkey;
  uint8_t zapper_mouse;
  uint8_t zapper_crosshair;
  int32_t capture_button;
  int32_t capture_column;
  int32_t capture_hotkey_index;

  /* 25. Binding labels, per player as the input layer fills them. */
  char key_labels[LAUNCHER_MAX_PLAYERS][LAUNCHER_MAX_BUTTONS][LAUNCHER_LABEL_SIZE];
  char alt_key_labels[LAUNCHER_MAX_PLAYERS][LAUNCHER_MAX_BUTTONS][LAUNCHER_LABEL_SIZE];
  char pad_labels[LAUNCHER_MAX_PLAYERS][LAUNCHER_MAX_BUTTONS][LAUNCHER_LABEL_SIZE];
  char alt_pad_labels[LAUNCHER_MAX_PLAYERS][LAUNCHER_MAX_BUTTONS][LAUNCHER_LABEL_SIZE];
  char camera_key_labels[LAUNCHER_CAMERA_KEYS][LAUNCHER_LABEL_SIZE];
  /* What the last key chosen on the controller page took from the hotkeys:
   * bit i for hotkey row i, and that key's name, for the page's line. */
  uint32_t key_taken_hotkeys;
  char key_taken_name[LAUNCHER_LABEL_SIZE];

  /* 26. Host shortcut rows. */
  char hotkey_labels[LAUNCHER_HOTKEYS][LAUNCHER_LABEL_SIZE];

  /* 27. Native save, password record, ROM patch and MSU-1 ROM. */
  int32_t password_record_size;
  uint64_t native_save_size; /* 0 = any */
  uint64_t (*native_save_size_hook)(void* user, const char* image_path);
  void* native_save_size_data;
  int32_t (*native_save_busy_hook)(void* user, const char* save_path);
  const char* rom_patch_cache_dir;
  const char* rom_patch_expected_sha1;
  const char* msu1_patch_path;
  char patched_sha1[41]; /* working copy of the prepared ROM's SHA-1 */
  uint8_t group27_pad2[7];
  /* The mods pages' status line, drawn wrapped: room for a refusal that
   * names a whole path (up to 4096 bytes) with its reason. */
  char status_line[4608];

  /* 28. Prepare job. */
  float job_pulse; /* 0..1 phase of the busy animation */
  int32_t shown_error_repeats;
  char shown_error[LAUNCHER_MEDIA_ERROR]; /* the error last handed to the toast */
  uint8_t media_prepared;
  uint8_t fmv_optimize_requested;
  uint8_t fmv_timing_requested;
  uint8_t toolchain_auto_download;
  uint8_t toolchain_use_system;
  uint8_t group28_pad[3];
  /* (source, result, 512, error, 640) -> non-zero on success */
  int32_t (*prepare_plain_hook)(const char* source, char* result, size_t result_size, char* error, size_t error_size);
  void (*prepared_image_hook)(const char* path);

  /* 29. Launch gate, views and switches. */
  const struct LauncherNetplayHooks* netplay_hooks;
  int32_t launch_state; /* 0 none, 1 requested, 2 waiting, 3 ready */
  uint8_t restore_defaults_requested;
  uint8_t netplay_service_running;
  uint8_t netplay_auto_opened;
  uint8_t sharp_fractional_offered;
  uint8_t input_changes_later; /* the host applies input changes after the launcher */
  int8_t zapper_mouse_change;  /* +1 on, -1 off, 0 unchanged */
  int8_t zapper_crosshair_change;
  uint8_t group29_pad[5];

  /* 30. Players, input sources and binding capture (with group 24). */
  int32_t capture_auto_map_step; /* 0..23 */
  int32_t capture_shortcut_index; /* host shortcut 0..20 */
  uint8_t capture_mouse_allowed; /* a mouse button may complete the capture */
  uint8_t capture_assist; /* the capture targets an assist control */
  uint8_t group30_pad[6];

  /* 31. Theme, window and entry. */
  uint8_t config_schema_platform; /* the platform's settings go through config.ini's schema */
  uint8_t mods_locked;            /* the disc identity closed the launcher: settings are not written */
  uint8_t group31_pad[6];

  /* 32. Netplay lobby state: the network settings file, the dialogs'
   * errors, the match settings and the joined lobby. */
  char lobby_server_address[256];
  char host_address_choice[64]; /* the advertised address picked in the Host Lobby dialog */
  char custom_host_address[64];
  char netplay_status[160];
  char player_name_error[128];
  char lobby_name_error[128];
  char lan_lobby_address[96]; /* host:port of a joined LAN lobby */
  char join_password[64];
  uint8_t player_name_open;
  uint8_t player_name_forced;
  uint8_t host_lobby_open;
  uint8_t join_password_prompt;
  uint8_t lan_lobby;
  uint8_t netplay_rollback;
  uint8_t manual_input_delay;
  uint8_t manual_input_prediction;
  int32_t input_delay;      /* frames */
  int32_t input_prediction; /* frames */
  int32_t lobby_player_limit;
  uint8_t group32_pad[4];

  /* 33. Netplay front end of the pages (the helper layer's accessors). */
  LauncherNetplayFront netplay_front;

  /* 34. Host offers the page table's visibility tests read. */
  uint8_t online_identity_offered;
  uint8_t group34_pad[7];

  /* 35. File pickers: the label of the host's game-file patterns
   * (file_filters, an array of texts), or null. */
  const char* file_filter_label;

  /* 36. Player tabs, memory cards and controller paks. */
  uint32_t player_port_mask;
  const struct PlayerTabNote* player_tab_note;
  uint8_t player_tabs_hidden;
  uint8_t tpak_files_required;
  uint8_t multitap_analog_allowed;
  uint8_t second_local_player_offered;
  int32_t multitap_analog_mode;
  uint8_t card_created[2];
  uint8_t card_info_ready[2];
  uint8_t pak_info_valid[LAUNCHER_PAK_PORTS];
  LauncherCardInfo card_info[2];
  LauncherTpakInfo pak_info[LAUNCHER_PAK_PORTS];
  char pak_message[LAUNCHER_PAK_PORTS][192];
  uint8_t pak_cartridge_readable[LAUNCHER_PAK_PORTS];
  uint8_t pak_save_readable[LAUNCHER_PAK_PORTS];
  int32_t pak_override_kinds[LAUNCHER_PAK_PORTS];
  int32_t pak_override_count; /* ports of the imposed assignment */
  uint8_t pak_override_installed;
  uint8_t group36_pad[7];

  /* 37. Disc identity and BIOS choice. */
  int32_t (*disc_identity_hook)(const char* image_path, LauncherDiscIdentity* identity);
  LauncherDiscIdentity disc_identity;
  int32_t selected_disc_number;
  int32_t serial_notice_repeats;
  char serial_notice[256]; /* the notice last handed out */
  uint32_t bios_policy;
  uint8_t bios_message_warning;
  uint8_t bios_is_open;
  uint8_t bios_choice_rejected;
  uint8_t group37_pad[5];

  /* 38. Save-import review and the custom-content import. */
  int32_t save_import_state; /* 0 none, 1 preview requested, 2 apply requested */
  int32_t save_import_file_id; /* 0 = none chosen yet */
  int32_t save_import_choices[8]; /* chosen file id per source */
  uint8_t save_import_awaiting_choice;
  uint8_t save_import_has_path;
  uint8_t content_review_ready;
  uint8_t group38_pad[5];
  char save_import_message[1024];
  LauncherContentImportStatus content_status;

  /* 39. Netplay dialogs: the open flags the play footer and the player
   * menu set, the automatch offer's latch, the host password and the
   * report dialog's fields. */
  uint8_t join_direct_open;
  uint8_t network_settings_open;
  uint8_t automatch_open;
  uint8_t automatch_match_latch; /* the "Match found" window was opened for this offer */
  uint8_t moderation_open;
  uint8_t report_open;
  uint8_t group39_pad[2];
  int32_t report_reason; /* 0..6 */
  char host_password[64];
  char report_message_id[40];
  char report_target[64];
  char report_note[512];
  char report_error[128];

  /* 40. Render-thread rows and the aspect row's badge: the present-thread
   * and smooth-motion words (0/1), the host's mark that smooth motion is
   * not offered and its mark that the aspect choice is experimental. */
  int32_t present_thread;
  int32_t smooth_motion;
  uint8_t smooth_motion_hidden;
  uint8_t aspect_experimental;
  uint8_t group40_pad[6];

  /* 41. The picked custom content waiting for its name: the naming dialog
   * stays open while the flag is set. */
  char content_pending_type[96];
  char content_pending_path[1024];
  char content_pending_name[128];
  uint8_t content_naming_open;
  uint8_t group41_pad[7];

  /* 42. Netplay views and the game panel's image sources: the netplay
   * error flag the mode cards clear, the selected game image (clamped
   * every frame) and the scroll request of the save-import block of the
   * image save_import_source names. */
  uint8_t netplay_error;
  uint8_t save_import_scroll;
  uint8_t group42_pad[2];
  int32_t selected_game_image;
  /* 43. Saves page, memory cards and Transfer Pak: the host's names for the
   * password (preferred, fallback; null or empty: none), its card-editing
   * service and cartridge library (null: none; this program's host offers
   * neither) and the Quick Mods offer beside the memory cards. */
  const char* password_name;
  const char* password_fallback_name;
  const struct CardManagerService* card_edit_service;
  const struct CartridgeProvider* cartridge_library;
  uint8_t quick_mods_offered;
  uint8_t group43_pad[7];
  /* 44. Controller pages: the fast-forward shortcut's mode (0 Hold,
   * 1 Toggle) beside the stored speed. */
  int32_t fast_forward_mode;
  uint8_t group44_pad[4];
  /* 45. Settings view and audio page: offers no host of this program fills
   * (the audio device list, the high-quality SPU switch, the MSU-1 help
   * note and the flag hiding the MSU-1 path rows) and the save notice. */
  const char* const* audio_devices;
  int32_t audio_device_count;
  uint8_t hq_spu_offered;
  uint8_t msu1_path_hidden;
  uint8_t save_notice;
  uint8_t group45_pad;
  const char* msu1_note;
  /* 46. Lobby browser, chats and room: the two chats' input lines with
   * their last-seen running numbers and refocus flags, the room's side tab,
   * the previous frame's newest lobby line, the public address latch and
   * the match relay text. */
  char server_chat_input[256];
  char lobby_chat_input[256];
  int32_t server_chat_seen;
  int32_t lobby_chat_seen;
  int32_t lobby_chat_prev_newest;
  int32_t lobby_side_tab; /* 0 Cartridges, 1 Chat */
  uint8_t server_chat_refocus;
  uint8_t lobby_chat_refocus;
  uint8_t public_address_asked;
  uint8_t group46_pad[5];
  char match_relay[200];
  /* 47. Mods view: the search text of the packages and features pages and
   * their selected rows (-1 none). The features/packages choice is
   * mods_page_selection; the Quick Mods offer is group 43's. */
  char mods_search[96];
  int32_t mods_selected_package;
  int32_t mods_selected_feature;
} LauncherModel;

/* The one bounded copy into the model's text arrays: cut at capacity - 1,
 * always terminated, null gives an empty text. */
void launcher_copy_text(char* destination, size_t capacity, const char* text);

/* Both non-null and equal ignoring ASCII letter case. */
bool launcher_iequal(const char* a, const char* b);
/* Both non-empty and their last components equal ignoring ASCII case. */
bool launcher_same_file_name(const char* a, const char* b);
/* Index of the value in the host's texture-filter values, -1 when absent. */
int launcher_texture_filter_index(const LauncherModel* model, int32_t value);
/* The profile's screen-model names, else "Raw", "CRT", "Composite", "Trinitron". */
const char* const* launcher_screen_models(const LauncherModel* model, int* count);
void launcher_resume_setup_wizard(LauncherModel* model, int done);
void launcher_refresh_msu1_offer(LauncherModel* model);
void launcher_refresh_card_usage(LauncherModel* model, int card);
/* The BIOS inspection record the host's hooks fill. */
#define LAUNCHER_BIOS_RECORD 176
/* 1 or 0 from the host's BIOS hook (the record zeroed first), -1 without one. */
int launcher_inspect_bios_file(const LauncherModel* model, const char* path, void* record);

/* Local players: the host's limit clamped to 1..8 (2 for a lone limit when
 * the host allows a second local player on a special source; a PlayStation
 * title shows more than 2 only with the multitap on). */
int launcher_player_count(const LauncherModel* model);
/* Bindable buttons of the player's pad (index 0..7), at most 24. */
int launcher_button_count(const LauncherModel* model, int player_index);
/* Player index is clamped to 0..7 and kind to 0..4. */
void launcher_set_player_source(LauncherModel* model, int player_index, int kind, int32_t device_id,
                                const char* device_name, const char* guid);
/* With host-managed binds and the defaults present: the player's 24 key and
 * pad binds back from the defaults copy. */
void launcher_reset_player_binds(LauncherModel* model, int player_index);

#ifdef __cplusplus
}
#endif

#endif
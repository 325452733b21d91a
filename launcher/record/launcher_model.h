/* The launcher's model of the current title: its system, the host's
 * capabilities, each player's device and binding texts, and the settings
 * record (with a second copy holding the defaults); the settings record and
 * the host's configuration record that the host bridge fills. */
#ifndef QUILLON_LAUNCHER_MODEL_H
#define QUILLON_LAUNCHER_MODEL_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LAUNCHER_MAX_PLAYERS 8
#define LAUNCHER_MAX_BUTTONS 24
#define LAUNCHER_LABEL_SIZE 32
#define LAUNCHER_HOTKEYS 21
#define LAUNCHER_CAMERA_KEYS 12

/* Input sources of a player. */
enum {
  LAUNCHER_SOURCE_NONE = 0,
  LAUNCHER_SOURCE_KEYBOARD = 1,
  LAUNCHER_SOURCE_GAMEPAD = 2,
  LAUNCHER_SOURCE_SPECIAL_A = 3, /* PlayStation titles only */
  LAUNCHER_SOURCE_SPECIAL_B = 4
};

typedef struct SystemButton {
  const char* name; /* shown on the controller page */
  int32_t index;    /* the button's index in the binding tables */
} SystemButton;

typedef struct PadTypeProfile {
  int32_t id; /* 1 Analog, 2 D-Pad, 3 NeGcon */
  const char* name;
  int32_t button_count;
} PadTypeProfile;

struct LauncherModel;

/* A console's constant, built-in profile. Texts are static; absent entries
 * are null or zero. */
typedef struct SystemDescriptor {
  const char* id;           /* "snes", "nes", "psx", ... */
  const char* display_name; /* upper case, matched against the host's platform name */
  const char* alternate_id;
  const char* media_word;
  const SystemButton* buttons; /* in binding order */
  int32_t button_count;        /* at most 24 */
  const char* pad_picture;
  const char* pad_picture_analog;
  const char* pad_picture_digital;
  int32_t max_players;
  int32_t second_player_word;
  int32_t binding_columns;
  const PadTypeProfile* pad_types;
  int32_t pad_type_count;
  uint32_t pad_option_flag;
  const int32_t* index_table;
  int32_t index_count_a;
  int32_t index_count_b;
  uint32_t pak_ports_offered;
  uint32_t memory_cards_offered;
  int32_t card_kind;
  int32_t card_slots;
  bool (*card_hook)(const struct LauncherModel* model, int card);
  uint32_t capability_words[6];
  uint32_t widescreen_columns_offered;
  uint32_t linear_filter_replaced;
  int32_t media_kind; /* 1: a disc identified by its serial */
  bool (*disc_identity_hook)(const struct LauncherModel* model, void* identity);
  uint32_t disc_verdict_word;
  uint32_t host_shortcut_mask; /* bit i: host shortcut i is listed */
  const char* const* dashboard_pages; /* null-terminated */
  const char* const* settings_pages;
  const char* const* controller_pages;
  const char* const* screen_models;
  int32_t screen_model_count;
  const char* const* file_patterns;
  int32_t file_pattern_count;
  const char* file_type_label;
  const char* const* renderer_names; /* two texts */
  uint32_t audio_word;
  const char* brand_picture;
  const char* wordmark_picture;
  uint32_t start_options_offered;
  /* Entries of index_table: the binding grid uses the table as its cell
   * order only when this equals index_count_a x index_count_b. */
  int32_t index_table_length;
} SystemDescriptor;

/* Texts and lists in both records are borrowed: they stay valid while the
 * launcher is open. Hooks are plain function pointers. Both records are
 * zero-filled before they are filled, copied and compared whole, so they
 * carry explicit padding and no hidden bytes. */
#define LAUNCHER_ASSIST_CONTROLS 16
#define LAUNCHER_TEXT_PATH 512

struct RecompLauncherCModProvider;
struct NetplayService;
struct LauncherContentProvider;
struct LauncherGameImageProvider;
struct LauncherSaveImportProvider;
struct LauncherSoundtrackProvider;
struct LauncherMemoryCardProvider;
struct LauncherPakChecker;
struct LauncherSystemSource;
struct LauncherNetplayHooks;
struct PlayerTabNote;

/* A memory card's description as the host reads it. */
typedef struct LauncherCardInfo {
  int32_t status;
  int32_t total_blocks;
  int32_t used_blocks;
  char text[160];
} LauncherCardInfo;

/* What a host's disc-identity hook reads from the chosen disc. */
typedef struct LauncherDiscIdentity {
  char serial[16];
  char region[8];
  int32_t serial_found;
  int32_t verdict; /* 0 not recognised, 1 verified, 2 with warnings, 3 failed */
  int32_t word;
  int32_t confirmed;
  char disc_hash[65];
  char note[160];
  uint8_t pad0[3];
  int32_t further_word;
  int32_t close_launcher; /* the host asks the launcher to quit */
  int32_t serial_state; /* 2 = serial mismatch */
  char expected_serial[96];
} LauncherDiscIdentity;

/* A custom-content import's progress as the content provider reports it. */
typedef struct LauncherContentImportStatus {
  int32_t state; /* 0 idle, 1 importing, 2 finished, 3 failed, 4 waiting for review */
  int32_t progress; /* -1 unknown, else 0..100 */
  char text[256];
  char detail[1024];
} LauncherContentImportStatus;

/* The Transfer Pak checker's answer for a port's cartridge and save. */
typedef struct LauncherTpakInfo {
  uint32_t cartridge_refused;
  uint32_t save_refused;
  uint32_t cartridge_problem;
  uint32_t save_problem;
  uint8_t detail[144];
  char message[192];
} LauncherTpakInfo;

/* One disc of the host's disc set; number 0 or less: the slot's position + 1. */
typedef struct LauncherDiscRow {
  int32_t number;
  const char* label;
  const char* default_path;
} LauncherDiscRow;

/* The match a netplay hand-off settled. Only these three fields are read;
 * the rest belongs to the netplay service. */
typedef struct NetplayMatchRecord {
  uint32_t active; /* non-zero when a match is set */
  int32_t local_seat;
  uint8_t service_data[132];
  uint32_t session;
  uint8_t service_tail[104];
} NetplayMatchRecord;

/* The settings the launcher edits; config.ini maps parts of it. Index 0 of
 * every per-player array is player 1. */
typedef struct LauncherSettings {
  int32_t output_method; /* 0 SDL renderer, 1 SDL software, 2 OpenGL */
  int32_t window_scale;  /* 1..8 */
  int32_t fullscreen_mode; /* 0 off, 1 borderless, 2 exclusive */
  int32_t ignore_aspect_ratio;
  int32_t linear_filtering;
  int32_t fixed_16_9;
  int32_t reserved0;
  int32_t audio_enabled;
  int32_t sample_rate; /* Hz */
  int32_t volume;      /* 0..100 */
  int32_t input_source[LAUNCHER_MAX_PLAYERS]; /* LAUNCHER_SOURCE_* */
  int32_t dead_zone[LAUNCHER_MAX_PLAYERS];    /* percent, 0..100 */
  int32_t skip_launcher;
  int32_t msu1_enabled;
  char msu1_folder[LAUNCHER_TEXT_PATH];
  int32_t pad_type[LAUNCHER_MAX_PLAYERS]; /* 0 unset, 1 Analog, 2 D-Pad, 3 NeGcon */
  int32_t aspect_index;
  int32_t window_width;
  int32_t renderer_index;
  int32_t supersampling;
  int32_t antialiasing;
  int32_t texture_filter;
  int32_t screen_model;
  int32_t frame_interpolation;
  int32_t presentation_target; /* frames per second, 0 = display refresh */
  int32_t high_quality_spu;
  int32_t skip_fmvs;
  int32_t spare_flag;
  int32_t language_index;
  char bios_path[LAUNCHER_TEXT_PATH];
  char memory_card_path[2][LAUNCHER_TEXT_PATH];
  int32_t host_card_enabled[2];
  int32_t audio_word;
  char pak_cartridge_path[4][LAUNCHER_TEXT_PATH];
  char pak_save_path[4][LAUNCHER_TEXT_PATH];
  int32_t keyboard_mouse;
  float mouse_sensitivity;
  int32_t mouse_invert_x;
  int32_t mouse_invert_y;
  int32_t mouse_buttons[3]; /* pad button per mouse button, -1 none */
  int32_t integer_scaling;
  int32_t hd_textures;
  uint8_t reserved1[8];
  int32_t widescreen_columns; /* 1..16, 0 = default 8 */
  int32_t adaptive_widescreen;
  char netplay_name[64];
  NetplayMatchRecord netplay_match;
  char gamepad_guid[LAUNCHER_MAX_PLAYERS][40];
  float gyro_sensitivity;
  int32_t scaling_filter;
  int32_t affine_smoothing;
  char solar_postal_code[16];
  char solar_country[8];
  int32_t solar_mode;     /* 0 live, 1 fixed */
  int32_t solar_level;    /* 0..8 */
  int32_t solar_full_sun; /* W/m², 300..1200; 0 or less reads as 900 */
  int32_t screen_layout;
  int32_t multitap;
  int32_t multitap_analog;
  int32_t assist_tools_enabled;
  int32_t key_bindings[LAUNCHER_MAX_PLAYERS][LAUNCHER_MAX_BUTTONS]; /* key codes 0..517 */
  int32_t pad_bindings[LAUNCHER_MAX_PLAYERS][LAUNCHER_MAX_BUTTONS]; /* pad codes */
  int32_t fast_forward_speed;
  int32_t assist_keys[LAUNCHER_ASSIST_CONTROLS];
  int32_t assist_pads[LAUNCHER_ASSIST_CONTROLS];
  int32_t rewind_depth;
  int32_t rewind_interval;
  char online_name[64];
  char shader_path[LAUNCHER_TEXT_PATH];
  int32_t fmv_filter;
  int32_t vsync_mode; /* 1 on, 2 off, 3 adaptive, 4 VRR */
  int32_t rom_patch_enabled;
  char rom_patch_path[LAUNCHER_TEXT_PATH];
  char patched_image_path[LAUNCHER_TEXT_PATH];
  uint8_t patch_run[2]; /* cleared at every model initialisation */
  uint8_t reserved2[2];
  int32_t rewind_enabled;
  int32_t disc_number; /* 1-based */
  int32_t virtual_stylus;
  int32_t frame_blend;
  int32_t run_ahead; /* 0..4 frames */
  char renderer_id[64];
  int32_t gamepad_device[LAUNCHER_MAX_PLAYERS]; /* device index + 1, 0 none; not saved */
  int32_t scanline_strength;
  int32_t netplay_view_scale;
  int32_t internal_resolution;
  int32_t zapper_mouse; /* on when 0 or more */
  int32_t zapper_crosshair;
  int32_t render_thread;
  int32_t scanlines; /* 0/1; the spare word before the controller word */
  int32_t reserved3;
  int32_t controller_word;
  int32_t automatic_quality;
  int32_t record_replay;
  char gamepad_identity[LAUNCHER_MAX_PLAYERS][65];
  char gamepad_name[LAUNCHER_MAX_PLAYERS][64];
  char soundtrack_name[64];
  char patched_sha1[41];     /* SHA-1 of the prepared patched ROM */
  char patched_crc32[9];     /* "%08x" of the prepared patched ROM */
  uint8_t reserved4[6];
  char patch_source[LAUNCHER_TEXT_PATH]; /* the ROM the patch was prepared for */
  char audio_device[128]; /* empty: the system default */
  char hd_pack_path[LAUNCHER_TEXT_PATH];
  int32_t pak_kind[4]; /* 1 Transfer Pak, -1 none, 0 not chosen (a cartridge then means Transfer Pak) */
} LauncherSettings;

/* One image dump the host knows for the title. */
typedef struct LauncherKnownDump {
  const char* name;
  const char* sha256; /* hex texts */
  const char* sha1;
  const char* crc32;
  uint32_t supported;
  uint8_t reserved[4];
  const char* note;
} LauncherKnownDump;

/* Hooks whose call form belongs to a host that fills them; this program's
 * host leaves them null. */
typedef void (*LauncherHostHook)(void);
typedef void (*LauncherProgressFn)(void* user, const char* text, float fraction);
/* Generate and build: (image path, output, size, error, size, progress,
 * progress user) -> non-zero on success. */
typedef int32_t (*LauncherJobHook)(const char* image_path, char* output, size_t output_size, char* error,
                                   size_t error_size, LauncherProgressFn progress, void* progress_user);

typedef int32_t (*LauncherDescribeImageFn)(void* user, const uint8_t* data, size_t size, char* out, size_t out_size);
typedef int32_t (*LauncherReadImageFn)(void* user, const char* path, uint8_t** data, size_t* size, char* error,
                                       size_t error_size);
typedef void (*LauncherFreeImageFn)(void* user, uint8_t* data);
/* (user, current image, SBI path, out image path, its size, error, its size)
 * -> non-zero when the out path is the image to set instead. */
typedef int32_t (*LauncherSbiFn)(void* user, const char* image_path, const char* sbi_path, char* out,
                                 size_t out_size, char* error, size_t error_size);
/* (user, verified path or null) -> 0 when the host could not take it. */
typedef int32_t (*LauncherImageAcceptedFn)(void* user, const char* path);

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
  uint32_t ps1_mouse_offered;
  uint32_t guncon_offered;
  uint32_t negcon_offered;
  uint32_t automatic_quality_offered;
  uint32_t replay_recording_offered;
  const char* replay_hint;
  const char* cover_address_template;
  uint32_t assist_all_locked;
  uint32_t opengl_output;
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
} LauncherHostConfig;

/* One image of a title that needs several, as the host's provider fills it. */
typedef struct GameImageEntry {
  char name[128];
  char path[1024];
  char message[256];
  char further_text[1024];
  uint32_t required;
  uint32_t primary;
  int32_t state; /* 1 usable, 2 failed; 3 and above: not a valid entry */
  /* The image's own chooser filter; none: the system's. */
  const char* const* patterns;
  int32_t pattern_count;
  const char* filter_label;
} GameImageEntry;

/* The host's list of game images (titles that need several). get and set
 * answer non-zero on success. */
typedef struct LauncherGameImageProvider {
  void* user;
  int32_t (*count)(void* user);
  int32_t (*get)(void* user, int32_t index, GameImageEntry* entry);
  int32_t (*set)(void* user, int32_t index, const char* path);
  const char* (*last_error)(void* user);
} LauncherGameImageProvider;

#define LAUNCHER_IMAGE_PATH 1024
#define LAUNCHER_MEDIA_ERROR 640
#define LAUNCHER_DISC_SLOTS 8

/* Verdicts of game image identification. */
typedef enum LauncherImageVerdict {
  LAUNCHER_IMAGE_NONE = 0,
  LAUNCHER_IMAGE_VERIFIED = 1,
  LAUNCHER_IMAGE_NOT_VERIFIED = 2,
  LAUNCHER_IMAGE_WRONG = 3,
  LAUNCHER_IMAGE_NOT_RECOGNIZED = 4,
  LAUNCHER_IMAGE_ARCHIVE = 5,
  LAUNCHER_IMAGE_UNREADABLE = 6
} LauncherImageVerdict;

#define LAUNCHER_START_OPTIONS 48
#define LAUNCHER_PAK_PORTS 4

/* One start option of a system with a start-option browser. */
typedef struct StartOption {
  int32_t kind; /* 1 save-state slot, 2 replay file */
  int32_t slot; /* 0..11; -1 for a replay */
  int32_t disc; /* disc number of a multi-disc state, else 0 */
  int32_t build_match; /* 0 unknown, 1 this build, 2 another build */
  int32_t power_on; /* a replay that begins at power-on */
  int32_t frame_count;
  int64_t modified; /* seconds since the epoch */
  char label[96];
  char path[LAUNCHER_TEXT_PATH];
  char thumbnail_path[LAUNCHER_TEXT_PATH];
  uint32_t thumbnail_offset; /* first pixel byte; 0 = no thumbnail */
  uint32_t thumbnail_width;
  uint32_t thumbnail_height;
  uint8_t reserved[4];
} StartOption;

/* What the netplay pages keep between frames beside the service. The
 * status line, the address choice and the Player Name dialog's open flag
 * are the lobby group's (netplay_status, host_address_choice,
 * player_name_open). */
#define LAUNCHER_LOCAL_ADDRESSES 8
typedef struct LauncherNetplayFront {
  uint8_t in_lobby;             /* for services without an in-lobby operation */
  uint8_t lobby_list_requested;
  uint8_t front_pad0;
  uint8_t name_editor_flag;     /* cleared when the editor opens */
  uint8_t host_lobby_type;      /* the host dialog's choice */
  uint8_t room_flags[2];
  uint8_t front_pad;
  int32_t network_mode;         /* 1 LAN / Direct IP, 2 online */
  int32_t host_max_players;
  int32_t room_word;
  int32_t local_address_count;  /* 0..8 */
  char local_addresses[LAUNCHER_LOCAL_ADDRESSES][128]; /* address 64, label 64 */
  char host_address[64];
  char name_editor_text[64];
} LauncherNetplayFront;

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
  char game_image_name[128];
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

  /* 26. Host shortcut rows. */
  char hotkey_labels[LAUNCHER_HOTKEYS][LAUNCHER_LABEL_SIZE];

  /* 27. Native save, password record, ROM patch and MSU-1 ROM. */
  int32_t password_record_size;
  uint64_t native_save_size; /* 0 = any */
  const char* rom_patch_cache_dir;
  const char* rom_patch_expected_sha1;
  const char* msu1_patch_path;
  char patched_sha1[41]; /* working copy of the prepared ROM's SHA-1 */
  uint8_t group27_pad2[7];
  char status_line[256]; /* the mods pages' status line */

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

/* The view the main frame draws. */
typedef enum LauncherView {
  LAUNCHER_VIEW_DASHBOARD = 0,
  LAUNCHER_VIEW_SETTINGS = 1,
  LAUNCHER_VIEW_CONTROLLER = 2,
  LAUNCHER_VIEW_NETPLAY = 3,
  LAUNCHER_VIEW_MODS = 4,
  LAUNCHER_VIEW_ASSIST_TOOLS = 5,
  LAUNCHER_VIEW_CREDITS = 6,
  LAUNCHER_VIEW_LOBBY = 7,
  LAUNCHER_VIEW_NETPLAY_MODE = 8,
  LAUNCHER_VIEW_SIGN_IN = 9,
  LAUNCHER_VIEW_CUSTOM_CONTENT = 10
} LauncherView;

/* The view's display name; "?" outside 0..10. */
const char* launcher_view_name(int view);

/* The one bounded copy into the model's text arrays: cut at capacity - 1,
 * always terminated, null gives an empty text. */
void launcher_copy_text(char* destination, size_t capacity, const char* text);

/* The built-in console profiles. */
#define LAUNCHER_SYSTEM_PROFILES 22
const SystemDescriptor* launcher_system_profiles(int* count);
/* The profile with this id, or null. */
const SystemDescriptor* launcher_system_profile(const char* id);
/* SNES button names by index 0..11, "?" beyond. */
const char* launcher_snes_button_name(int index);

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

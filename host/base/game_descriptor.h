/* The constant record through which a title describes itself to the desktop
 * host, and the small accessors the host reads it through. The host keeps a
 * pointer to the record for the whole run and never writes it. */
#ifndef QUILLON_HOST_GAME_DESCRIPTOR_H
#define QUILLON_HOST_GAME_DESCRIPTOR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Declared by the execution core. */
struct GameOps;
/* Declared by the console core. */
struct LineHistory;
/* Declared by the launcher. */
struct LauncherHostConfig;
struct LauncherSettings;
struct RecompLauncherCModProvider;
/* SDL's own types. */
struct SDL_Window;
union SDL_Event;
/* Argument records of the presentation hooks; the presentation code that calls
 * each hook defines its record. */
struct ComposeRequest;
struct ComposeHiresRequest;
struct InBetweenRequest;
struct ViewportRequest;
struct GameSurfaceRequest;
struct PlayerViewRequest;
struct HdSnapshotRequest;
struct PrePresentRequest;
struct HostTelemetryEvent;

/* One known dump of the game image; any text may be empty. */
typedef struct KnownRomEntry {
  const char* name;
  const char* sha256; /* 64 hex digits */
  const char* sha1;   /* 40 hex digits */
  const char* crc32;  /* 8 hex digits */
  const char* note;
} KnownRomEntry;

typedef struct FrameStats {
  uint32_t frame;
  double seconds_since_loop_start;
  double seconds_since_fields_start;
  int32_t audio_output_rate; /* 0 without audio */
} FrameStats;

typedef struct GameMenuOps {
  void (*open)(void);
  int (*is_open)(void);
  void (*close)(void);
  void (*key)(int32_t key_code, int repeat);
  void (*pad)(uint32_t pad_word, uint64_t sdl_ticks, uint32_t stick_bits);
  int (*get_overlay)(const uint32_t** pixels, int32_t* width, int32_t* height);
  uint32_t open_combo_mask; /* SNES serial bit order; 0 = no pad combination */
} GameMenuOps;

/* Slots in declaration order; every slot but display_name and game_info may be
 * empty (null pointer, zero number), which selects the host default. */
typedef struct GameDescriptor {
  const char* display_name;
  const char* window_title;
  const char* launcher_title;
  const char* region;
  const char* expected_file_name;
  const char* expected_sha256;
  const char* expected_crc32;
  const char* game_id;
  const char* version;
  const char* env_prefix;
  const char* battery_save_file;
  const char* default_config_text;
  const struct GameOps* game_info;
  int32_t player_count;
  uint32_t launcher_capabilities;
  const struct RecompLauncherCModProvider* (*extra_mod_provider)(void);
  uint32_t launcher_features;
  double field_rate_hz;
  int32_t picture_width;
  int32_t picture_height;
  uint32_t wide_picture;
  uint32_t function_key_layout;
  uint32_t offers_display_aspect;
  uint32_t offers_shader;
  void* (*audio_player_factory)(void);
  const struct RecompLauncherCModProvider* (*mod_provider)(void);
  const struct ReplayDescriptor* replay_descriptor;
  const struct LineHistory* (*hd_line_history)(void);
  void (*on_start)(void);
  void (*on_image_loaded)(const uint8_t* bytes, uint32_t size);
  void (*on_timeline_change)(void);
  void (*on_field_begin)(void);
  void (*on_frame_stats)(const FrameStats* stats);
  int (*keep_schedule)(void);
  void (*picture_size)(int32_t window_w, int32_t window_h, int32_t* width, int32_t* height);
  void (*before_render)(uint32_t frame);
  void (*after_render)(const uint32_t* picture, uint32_t frame);
  int (*compose_picture)(struct ComposeRequest* request);
  double (*presentation_rate)(double display_hz);
  int (*use_guest_worker)(void);
  int (*compose_in_between)(struct InBetweenRequest* request);
  void (*pin_thread)(int role);
  double (*field_rate_override)(void);
  int32_t (*window_unit_width)(int32_t picture_width);
  int32_t (*window_unit_height)(void);
  void (*adjust_viewport)(struct ViewportRequest* request);
  const char* const* aspect_choices;
  int32_t aspect_choice_count;
  const char* aspect_label;
  const char* aspect_help;
  const char* const* accepted_sha1;
  int32_t accepted_sha1_count;
  uint32_t has_rewind;
  uint32_t ingame_launcher;
  void (*on_launcher_config)(struct LauncherHostConfig* config);
  void (*before_battery_save)(void);
  const KnownRomEntry* known_images;
  int32_t known_image_count;
  const char* image_hint;
  void (*after_render_late)(const uint32_t* picture, uint32_t frame);
  uint32_t save_menu_pad;
  int (*compose_hires)(struct ComposeHiresRequest* request);
  const char* const* game_action_names;
  int32_t game_action_count;
  int (*coverage_bundle_wanted)(void);
  void (*on_window_created)(struct SDL_Window* window);
  int (*on_event)(const union SDL_Event* event);
  int (*on_idle_pass)(int paused, double time, double cpu_time);
  int (*present_game_surface)(struct GameSurfaceRequest* request);
  void (*after_init)(void);
  void (*player_view)(struct PlayerViewRequest* request);
  int (*transform_image)(uint8_t** bytes, uint64_t* size, const char* image_path, uint32_t original_size);
  const struct GameOps* (*game_ops_getter)(void);
  void (*on_launcher_settings)(struct LauncherHostConfig* config, struct LauncherSettings* settings);
  void (*after_launcher)(struct LauncherSettings* settings);
  void (*hd_snapshot_source)(struct HdSnapshotRequest* request);
  void (*pre_present)(struct PrePresentRequest* request);
  uint32_t no_run_ahead;
  uint32_t no_frame_blend;
  uint32_t hd_snapshot_from_surface;
  int (*telemetry_enabled)(void);
  void (*telemetry_sink)(const struct HostTelemetryEvent* event);
  const char* const* required_features; /* null-terminated */
  int (*load_battery)(void);
  int (*save_battery)(void);
  void (*before_image_resolve)(void);
  uint32_t quick_state_actions;
  int (*quick_state_allowed)(void);
  int (*prepare_content)(const char* image_path);
  const char* prepare_content_title;
  uint32_t prepare_content_start_hidden;
  const char* save_folder;
  const GameMenuOps* game_menu;
  int (*fields_per_picture)(void);
  /* How to build the program with expected_sha256 set, for a user who
   * finds mods unavailable without it (null: a general line). */
  const char* digest_hint;
} GameDescriptor;

#define HOST_DEFAULT_FIELD_RATE 60.098811862
#define HOST_DEFAULT_IMAGE_HINT                                                              \
  "Headered (.smc) and headerless (.sfc) copies of the right dump both work; renaming a " \
  "file does not change which dump it is."

/* What start-up derives from the descriptor once. */
typedef struct HostIdentity {
  char window_title[128];
  char launcher_title[160];
  double field_rate;
  int32_t picture_width;
  int32_t picture_height;
  int32_t wide_margin;
  int32_t wide;
  int32_t game_action_count;
  const char* version;
} HostIdentity;

/* 1 when the descriptor, its game_info and its display_name are present. */
int host_descriptor_valid(const GameDescriptor* desc);
/* Start-up's first check: 0 when valid, else prints its line and gives exit
 * status 2. */
int host_descriptor_check(const GameDescriptor* desc);
/* Keeps the pointer (null forgets it) and derives the identity from it. */
void host_descriptor_install(const GameDescriptor* desc);
const GameDescriptor* host_descriptor(void);
const HostIdentity* host_identity(void);
/* The title's field-rate override replaces the rate (values of 0 or less
 * are ignored). */
void host_field_rate_set(double rate);
/* The identity a descriptor gives, without installing it. */
void host_identity_derive(const GameDescriptor* desc, HostIdentity* out);

/* Accessors with the host defaults. */
int32_t host_player_count(void);           /* 2..8; 2 without a descriptor */
double host_presentation_rate(double display_hz); /* >= 0; 0 without the hook */
int32_t host_window_unit_width(int32_t picture_width);
int32_t host_window_unit_height(void);
int host_telemetry_active(void);
int32_t host_fields_per_picture(void);     /* 1..4 */

#ifdef __cplusplus
}
#endif

#endif

/* config.ini and config.local.ini: the settings record, the key table of the
 * shortcut keys, the per-player pad tables, the reader, the writer that keeps
 * the user's lines, the default text and the pad gestures. */
#ifndef QUILLON_HOST_CONFIG_H
#define QUILLON_HOST_CONFIG_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "host/base/host_keys.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HOST_MAX_PLAYERS 8

typedef struct HostSettings {
  /* [Graphics] */
  int32_t window_width, window_height; /* 0 x 0 = Auto */
  int32_t fullscreen;
  int32_t window_scale;
  bool new_renderer;
  bool mode7_enabled;
  int32_t mode7_supersample;
  int32_t mode7_scale;
  bool ignore_aspect_ratio;
  int32_t display_aspect; /* 0 4:3, 1 8:7, 2 1:1 */
  int32_t output_method;  /* 0 SDL, 1 SDL-Software, 2 OpenGL */
  bool linear_filtering;
  bool no_sprite_limits;
  bool widescreen;
  char shader[1024];
  bool frame_blend;
  int32_t vsync; /* 0, 1, 2 adaptive */
  char renderer[32];
  /* [Sound] */
  bool enable_audio;
  int32_t volume;
  int32_t audio_freq;
  int32_t audio_channels;
  int32_t audio_samples;
  /* [General] */
  int32_t autosave;
  bool disable_frame_delay;
  int32_t run_ahead;
  bool display_perf_in_title;
  bool enable_snes9x_oracle;
  bool skip_launcher;
  /* [GamepadMap] */
  bool enable_gamepad[HOST_MAX_PLAYERS];
  int32_t gamepad_deadzone;
  /* [Netplay] */
  char player_name[64];
  /* [Controller] */
  int32_t source[HOST_MAX_PLAYERS]; /* PLAYER_SOURCE_* (player_sources.h) */
  bool source_explicit[HOST_MAX_PLAYERS];
  char guid[HOST_MAX_PLAYERS][33];
  int32_t deadzone[HOST_MAX_PLAYERS]; /* -1 unset */
  int32_t action_key[3];
  int32_t action_pad[3];
  int32_t save_state_menu_pad;
  char rewind_gesture[64];
  char launcher_gesture[64];
  /* [Rewind] */
  bool rewind_enabled;
  int32_t rewind_depth;
  int32_t rewind_interval;
  bool rewind_present;
  /* [Diagnostics] */
  bool expose_coverage_mod;
  int32_t coverage_capture; /* -1 unset */
} HostSettings;

extern HostSettings g_host_settings;
/* Set when a command changed a setting during the run; shutdown rewrites. */
extern bool g_settings_changed;

/* Feature switches, set before reading. */
void enable_save_menu_pad(bool on);
void use_function_key_layout(bool on);
void enable_launcher_shortcut(bool on);
void enable_game_menu_shortcut(bool on);
void set_player_count(int32_t count);      /* clamped to 2..8 */
void set_game_action_count(int32_t count); /* outside 0..3 counts as 0 */
void enable_rewind_settings(bool on);
/* Default text of the descriptor; null uses the built-in text. */
void set_default_config_text(const char* text);

void config_defaults(HostSettings* s);
void config_load(const char* path);
bool config_read_file(const char* path, int include_depth);
enum {
  CONFIG_SECTION_KEYMAP = 0,
  CONFIG_SECTION_GRAPHICS,
  CONFIG_SECTION_SOUND,
  CONFIG_SECTION_GENERAL,
  CONFIG_SECTION_FEATURES,
  CONFIG_SECTION_GAMEPADMAP,
  CONFIG_SECTION_NETPLAY,
  CONFIG_SECTION_CONTROLLER,
  CONFIG_SECTION_CONTROLLER_SUB,
  CONFIG_SECTION_VIDEO,
  CONFIG_SECTION_REWIND,
  CONFIG_SECTION_DIAGNOSTICS,
};
bool config_apply_key(int section, const char* key, const char* value);
void config_overlay_section(const char* path, const char* header, int section, bool skip_switches);
void reload_keymap_section(const char* path);
void reload_gamepad_map_section(const char* path);
/* The settings file in use: the --config path when given, else "config.ini". */
void config_ini_path_set(const char* path);
const char* config_ini_path(void);

bool config_volume_keys_migrated(void);
bool config_deadzone_migrated(void);
int32_t player_deadzone(int slot);
/* The same in percent of the stick's travel, as DeadzoneP<n> holds it. */
int32_t player_deadzone_percent(int slot);
bool player_source_explicit(int slot);
bool set_player_guid(int slot, const char* text);

/* Key table: code = SDL key code & 0x1FF, | 0x200 for scancode-flagged keys,
 * | the modifier bits of host/base/host_keys.h (0x800 Shift, 0x1000 Ctrl,
 * 0x400 Alt). */
uint16_t host_key_code(uint32_t sdl_key, uint32_t sdl_mod);
/* The action of a key, or 0. The default keys of a Controls row (no row in
 * the files) answer 0 while keybinds.ini holds that player's section: the
 * player's buttons are then keybinds.ini's alone. */
int keymap_lookup(uint32_t sdl_key, uint32_t sdl_mod);
/* The keys a [KeyMap] row that the files do not name binds, as text: the
 * default text's row, else the built-in keys ("" for none). False for a
 * name that is no row. */
bool keymap_default_keys(const char* row, char* out, size_t size);
int keymap_lookup_code(uint16_t code);
/* One line on stderr for each hotkey whose key (no modifier) a keyboard
 * player's keybinds.ini key also is: the play key keeps it. */
void keymap_report_play_key_clashes(const char* keybinds_path);
int padmap_lookup(int button_slot, uint32_t held);
int padmap_lookup_player(int player, int button_slot, uint32_t held);

/* Writer. */
typedef struct ConfigRow {
  const char* section;
  const char* key;
  char value[1024];
  bool emitted;
} ConfigRow;
ConfigRow* WriteConfigFile(ConfigRow* rows, int count, const char* section, const char* key);
bool config_line_is_commented_key(const char* line, const char* key);
void host_config_save(const char* path);
/* Switches the output method and renderer for this run only: every later
 * rewrite of config.ini keeps the values the settings held before. */
void config_session_output_set(int32_t output_method, const char* renderer);
void config_session_output_clear(void);

const char* default_config_text_get(void);

/* Pad gestures. */
typedef struct PadGesture {
  bool enabled;
  uint32_t button_mask; /* SNES serial order */
  uint32_t stick_mask;  /* 0x80 L3, 0x100 R3 */
} PadGesture;
int parse_pad_gesture(const char* text, PadGesture* out, const char* tag, const char* key);
void load_pad_gesture(PadGesture* target, const char* setting, const char* default_text, const char* tag,
                      const char* key);

/* A title's extra settings (this program registers none). */
typedef struct ExtraConfigBinding {
  const char* section;
  const char* key;
  bool (*parse)(void* target, const char* value);
  void* target;
  int32_t type; /* 0 bool word, 1 u8, 2 u16, 3 i32, 4 f32, 5 f64, 6 text */
  size_t text_capacity;
  bool (*write)(const void* target, char* out, size_t size);
} ExtraConfigBinding;
void config_register_extra_bindings(const ExtraConfigBinding* bindings, int count);

/* Start-up's working-directory step: without a --config path, anchor to the
 * executable's directory (or find config.ini upward, then fall back to the
 * per-user data folder when the working folder is not this user's own) and
 * write the default config.ini there when there is none; with one, the
 * current folder when it is the user's own, else the settings file's
 * folder when that one is, else the per-user data folder, and no default
 * file. */
/* The working folder by the rule (the executable's folder, a config.ini
 * above, the current one, the settings file's, the per-user data folder),
 * entered; false, said, when none can be written. */
bool host_settle_working_folder(const char* config_option);
void host_prepare_settings_dir(const char* config_option, const char* argv0);

/* 0 when the title decouples presentation or DisableFrameDelay is set, 1 in
 * 60 Hz TV mode, else the VSync setting. */
int effective_vsync_mode(void);
void effective_vsync_tv_mode(bool tv_60hz);

/* QUILLON_KEYMAP_DUMP's lines: the shortcut keys found by probing. */
void config_keymap_dump(void);

/* Values as start-up uses them. */
int32_t settings_window_scale(const HostSettings* s); /* 0 -> 3, above 10 -> 10 */
int32_t settings_audio_freq(const HostSettings* s);   /* outside 11025..48000 -> 44100 */
int32_t settings_audio_channels(const HostSettings* s);
int32_t settings_audio_samples(const HostSettings* s); /* not a power of two in 16..32768 -> 512 */

#ifdef __cplusplus
}
#endif

#endif

/* The settings record the launcher edits (LauncherSettings). */
#ifndef QUILLON_LAUNCHER_RECORD_SETTINGS_H
#define QUILLON_LAUNCHER_RECORD_SETTINGS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "launcher/record/model_media.h"
#include "launcher/record/model_netplay.h"
#include "launcher/record/model_players.h"

#ifdef __cplusplus
extern "C" {
#endif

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

#ifdef __cplusplus
}
#endif

#endif

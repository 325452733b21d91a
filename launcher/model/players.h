/* The player operations of the controller and hotkeys pages: input sources,
 * devices and pad types, dead zones and mouse options, the binding capture
 * state machine, and a few small operations beside them (skip launcher,
 * labels, netplay refusal texts, peripherals, DLC import). Every operation
 * takes the model first and does nothing (or answers its fallback) for a
 * null model; player indexes are clamped to 0..7 unless stated otherwise.
 * Launcher main thread only. */
#ifndef QUILLON_LAUNCHER_MODEL_PLAYERS_H
#define QUILLON_LAUNCHER_MODEL_PLAYERS_H

#include <stdbool.h>
#include <stdint.h>

#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

struct GamepadInfo; /* input/gamepads.h: one connected gamepad */

/* Pad types. */
enum { LAUNCHER_PAD_ANALOG = 1, LAUNCHER_PAD_DPAD = 2, LAUNCHER_PAD_NEGCON = 3 };

/* The pad binding code of a chord: 1000 + the mask of held buttons. */
#define LAUNCHER_PAD_CHORD_BASE 1000
#define LAUNCHER_AUTO_MAP_STEPS 24

/* Sources, devices and pad types (the first three live beside the model
 * record, the player-source setter needs them). */
bool launcher_has_ps1_mouse(const LauncherModel* model);
bool launcher_has_guncon(const LauncherModel* model);
bool launcher_source_is_pointer(int source);
void launcher_sync_pad_type(LauncherModel* model, int player);
void launcher_cycle_player_source(LauncherModel* model, int player);
/* Player 0..7 only (not clamped). */
void launcher_assign_gamepad(LauncherModel* model, int player, const struct GamepadInfo* entry);
/* Null list or a count above 8: nothing changes. */
void launcher_match_gamepads(LauncherModel* model, const struct GamepadInfo* list, int count);
/* Static text or a text of the model. */
const char* launcher_player_source_label(const LauncherModel* model, int player);
void launcher_set_pad_type(LauncherModel* model, int player, int type);
const char* launcher_button_name(const LauncherModel* model, int index);
void launcher_swap_players_1_2(LauncherModel* model);
bool launcher_has_mouse_port_choice(const LauncherModel* model);
int launcher_mouse_port(const LauncherModel* model);
int launcher_mouse_layout_pad_player(const LauncherModel* model);
void launcher_set_mouse_port(LauncherModel* model, int port);
void launcher_set_single_player_source(LauncherModel* model, int source, int32_t device_id, const char* device_name,
                                       const char* guid);
void launcher_use_keyboard_mouse(LauncherModel* model, bool on);
void launcher_set_deadzone(LauncherModel* model, int player, int percent);
int launcher_adjust_deadzone(LauncherModel* model, int player, int delta);
void launcher_set_mouse_sensitivity(LauncherModel* model, float value);
void launcher_toggle_mouse_invert_x(LauncherModel* model);
void launcher_toggle_mouse_invert_y(LauncherModel* model);
void launcher_set_mouse_button(LauncherModel* model, int button, int pad_button);
void launcher_set_gyro_sensitivity(LauncherModel* model, float value);
/* The selected player uses a gamepad with a device label. */
bool launcher_player_has_chosen_pad(const LauncherModel* model);

/* Binding capture. */
void launcher_begin_capture(LauncherModel* model, int button, int column);
void launcher_capture_key(LauncherModel* model, int button);
void launcher_capture_pad(LauncherModel* model, int button);
void launcher_start_auto_map(LauncherModel* model);
void launcher_auto_map_step(LauncherModel* model);
/* The button index "Map All Bindings" captures at step 0..23, -1 beyond. */
int launcher_auto_map_button(int step);
void launcher_capture_assist_binding(LauncherModel* model, int index, bool pad);
void launcher_store_captured_key(LauncherModel* model, int32_t code);
void launcher_store_captured_pad(LauncherModel* model, int32_t code);
/* 0 (nothing to bind) when the button's code does not fit. */
int32_t launcher_encode_pad_input(const LauncherModel* model, int action, int button);
void launcher_reset_assist_controls(LauncherModel* model);
void launcher_cancel_capture(LauncherModel* model);
void launcher_capture_host_shortcut(LauncherModel* model, int index);
void launcher_end_host_shortcut_capture(LauncherModel* model);
/* The camera keys' capture (index 0..11). */
void launcher_capture_hotkey(LauncherModel* model, int index);
void launcher_end_hotkey_capture(LauncherModel* model);

/* Other operations. */
void launcher_toggle_skip_launcher(LauncherModel* model);
void launcher_confirm_skip_launcher(LauncherModel* model);
void launcher_cancel_skip_launcher(LauncherModel* model);
/* Static 16-byte buffers, valid until the next call. */
const char* launcher_window_scale_label(const LauncherModel* model);
const char* launcher_sample_rate_label(const LauncherModel* model);
/* "?" outside 0..20 and 0..11. */
const char* host_shortcut_name(int index);
const char* camera_key_name(int index);
/* Null for a null or empty code and for codes without a text of their own. */
const char* netplay_start_refusal_text(const char* code, bool no_guest_connection);
void launcher_import_dlc(LauncherModel* model, const char* path);

#ifdef __cplusplus
}
#endif

#endif

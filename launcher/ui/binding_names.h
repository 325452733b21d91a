/* Bindings as text (pad codes: 0 or below unbound, 1..99 button + 1,
 * 100..999 axis half 100 + 2 x axis (+ 1 positive), 1000 + mask a chord;
 * key codes: scancodes, 513..517 mouse buttons 1..5), the rules that make
 * a PlayStation pad shortcut need Select, and the gamepad the selected
 * player uses among the connected ones. Launcher main thread only. */
#ifndef QUILLON_LAUNCHER_UI_BINDING_NAMES_H
#define QUILLON_LAUNCHER_UI_BINDING_NAMES_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "input/gamepads.h"
#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The launcher-wide connected-gamepad list the run loop refreshes every
 * frame (refresh_gamepads into it). */
typedef struct LauncherConnectedGamepads {
  GamepadInfo entries[GAMEPAD_SLOTS];
  int32_t count;
} LauncherConnectedGamepads;
LauncherConnectedGamepads* launcher_connected_gamepads(void);

/* SDL's button text with the launcher's short names ("select", "l1", ...). */
const char* pad_button_short_name(int button);
void pad_input_code_name(int32_t code, char* out, size_t capacity);
bool launcher_shortcut_needs_select(const LauncherModel* model, int32_t code);
void pad_shortcut_code_text(const LauncherModel* model, int32_t code, char* out, size_t capacity);
const char* key_code_name(int32_t code);
bool launcher_pad_shortcuts_available(const LauncherModel* model);
/* SDL instance id + 1 of the selected player's gamepad, 0 when none. */
int32_t launcher_player_gamepad_slot(const LauncherModel* model);
/* Whether a connected gamepad drives the player, handed out as the host
 * does in player order: the pad of the player's device when it is plugged
 * in, else one with the player's GUID, else (no GUID) any pad the players
 * before it left. */
bool launcher_player_has_gamepad(const LauncherModel* model, int player);
bool equals_nocase(const char* a, const char* b);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
struct LauncherTheme;
/* One line in text_muted when any assist pad code needs Select. */
void qvx_select_chord_hint(const LauncherModel* model, const LauncherTheme* theme);
/* One line in text_muted saying why the controller shortcuts are hidden. */
void qvx_pad_shortcuts_hidden_note(const LauncherModel* model, const LauncherTheme* theme);
/* The texts the two helpers draw (null: nothing to draw). */
const char* launcher_select_chord_hint_text(const LauncherModel* model);
const char* launcher_pad_shortcuts_hidden_text(const LauncherModel* model);
#endif

#endif

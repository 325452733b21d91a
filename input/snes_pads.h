/* The SNES players' gamepad lists in config.ini (section GamepadMap: twelve
 * SDL gamepad input names per player), their labels, the per-controller
 * profiles ("Controller.<GUID>" sections) and the assignment of connected
 * pads to the gamepad players. Every operation reads config.ini again and
 * every change writes it at once. Launcher main thread only. */
#ifndef QUILLON_INPUT_SNES_PADS_H
#define QUILLON_INPUT_SNES_PADS_H

#include <stddef.h>

#include "input/gamepads.h"
#include "launcher/record/model_ref.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SNES_PAD_ENTRIES 12
#define SNES_PAD_ENTRY_SIZE 48

typedef char SnesControls[SNES_PAD_ENTRIES][SNES_PAD_ENTRY_SIZE];

/* Player index 0..7 (any other reads player 1's key). */
void snes_read_controls(int player_index, SnesControls out);
void snes_write_controls(int player_index, const SnesControls list);
void snes_reset_controls(int player_index);
/* Button in the launcher's SNES order (Up, Down, Left, Right, A, B, X, Y, L,
 * R, Start, Select); kind INPUT_PAD_*. 1 when the entry was set. */
int snes_set_pad_bind(LauncherModel* model, int player_index, int button, int kind, int code, int direction);
void snes_pad_label(const char* entry, char* out, size_t size);
int controller_profile_value(const char* guid, const char* key, char* out, size_t size);

/* Players 1..8. */
int snes_has_controller_profile(const LauncherModel* model, int player);
void snes_store_controller_profile(LauncherModel* model, int player);
void snes_rename_controller(LauncherModel* model, int player, const char* name);
void snes_forget_controller_profile(LauncherModel* model, int player);
void snes_apply_controller_profile(LauncherModel* model, int player);
void snes_assign_gamepads(LauncherModel* model, const GamepadInfo* list, int count);

/* List position of each button of the launcher's SNES order. */
extern const int kSnesButtonListPosition[SNES_PAD_ENTRIES];

#ifdef __cplusplus
}
#endif

#endif

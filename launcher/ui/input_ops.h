/* The input-binding layer as the binding capture, the binding texts and the
 * keyboard-profile cache reach it: one table of its operations, by default
 * input/'s own. Tests install a table of their own. Launcher main thread
 * only. */
#ifndef QUILLON_LAUNCHER_UI_INPUT_OPS_H
#define QUILLON_LAUNCHER_UI_INPUT_OPS_H

#include <stddef.h>
#include <stdint.h>

#include "input/keyboard_profiles.h"
#include "launcher/record/launcher_model.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LauncherInputOps {
  void (*set_key_bind)(LauncherModel* model, int player, int button, int code);
  void (*set_keyboard_key_bind)(LauncherModel* model, int player, int button, int column, int code);
  void (*set_n64_bind)(LauncherModel* model, int player, int input, int slot, int kind, int code);
  void (*set_pad_bind_slot)(LauncherModel* model, int player, int button, int slot, int kind, int code,
                            int direction);
  void (*set_hotkey)(LauncherModel* model, int index, uint32_t key, uint32_t mods);
  void (*set_psx_shortcut_key)(LauncherModel* model, int index, int32_t code);
  void (*set_nes_camera_key)(LauncherModel* model, int index, int32_t code);
  uint32_t (*gamepad_button_mask)(uint32_t id);
  int (*gamepad_is_idle)(uint32_t id);
  /* The device path of a connected gamepad, null when it has none. */
  const char* (*gamepad_path)(uint32_t id);
  int (*list_keyboard_profiles)(const LauncherModel* model, KeyboardProfileName* names, int capacity);
  int (*current_keyboard_profile_name)(const LauncherModel* model, int player, char* out, size_t size);
  uint32_t (*keyboard_binds_hash)(const LauncherModel* model, int player);
} LauncherInputOps;

const LauncherInputOps* launcher_input_ops(void);
/* Null restores input/'s table. The table must outlive its use. */
void launcher_set_input_ops(const LauncherInputOps* ops);
/* input/'s table. */
const LauncherInputOps* launcher_default_input_ops(void);

#ifdef __cplusplus
}
#endif

#endif

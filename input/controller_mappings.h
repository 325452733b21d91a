/* Controller mappings of the PlayStation, N64 and GBA titles over the pad
 * binds store: the thin per-layout adapters, remembering, renaming and
 * forgetting a player's controller, display names, and matching connected
 * pads to players. Launcher main thread only. */
#ifndef QUILLON_INPUT_CONTROLLER_MAPPINGS_H
#define QUILLON_INPUT_CONTROLLER_MAPPINGS_H

#include "input/gamepads.h"
#include "input/pad_binds.h"
#include "launcher/record/model_ref.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One adapter per store operation and layout ("psx", "snes", "n64"): the
 * layout passed, every other argument forwarded. */
#define CONTROLLER_MAPPING_ADAPTERS(sys)                                                                             \
  PadBindStore* sys##_pad_binds_reload(const char* path);                                                           \
  void sys##_pad_binds_remember_device(const char* path, const char* key, const char* name, int deadzone);         \
  void sys##_pad_binds_store_device(const char* path, const char* key, const char* name, int name_custom,           \
                                    int deadzone);                                                                  \
  void sys##_pad_binds_rename_device(const char* path, const char* key, const char* name);                         \
  void sys##_pad_binds_forget_device(const char* path, const char* key);                                           \
  void sys##_pad_binds_bind_text(const char* path, const char* key, int button, char* out, int size);              \
  void sys##_pad_binds_set_bind(const char* path, const char* key, int button, int kind, int code, int direction); \
  void sys##_pad_binds_reset_device(const char* path, const char* key);                                            \
  int sys##_pad_binds_device_count(const char* path);                                                               \
  int sys##_pad_binds_device_at(const char* path, int index, char* key_out, int key_size, char* name_out,          \
                                int name_size);                                                                     \
  void sys##_pad_binds_device_name(const char* path, const char* key, char* out, int size);                        \
  int sys##_pad_binds_device_name_is_custom(const char* path, const char* key);                                    \
  int sys##_pad_binds_device_deadzone(const char* path, const char* key);
CONTROLLER_MAPPING_ADAPTERS(psx)
CONTROLLER_MAPPING_ADAPTERS(snes)
CONTROLLER_MAPPING_ADAPTERS(n64)

/* PlayStation ("psx" and "ps2"; assign and commit "psx" only). Players
 * 1..8 unless an index is named. */
void psx_fill_controller_names(LauncherModel* model);
void psx_assign_gamepads(LauncherModel* model, const GamepadInfo* list, int count);
void psx_commit_controllers(LauncherModel* model, const GamepadInfo* list, int count);
void psx_apply_controller_mapping(LauncherModel* model, int player_index);
void psx_rename_controller(LauncherModel* model, int player, const char* name);
void psx_store_controller(LauncherModel* model, int player);
void psx_forget_controller(LauncherModel* model, int player);
int psx_pad_mapping_count(void);
int psx_pad_mapping_at(int index, char* guid, int guid_size, char* name, int name_size);
int psx_pad_mapping_is_custom(const char* guid);
void psx_rewrite_keybinds(LauncherModel* model, int player);

/* N64 ("n64"), players 1..8. */
void n64_store_controller(LauncherModel* model, int player);
void n64_rename_controller(LauncherModel* model, int player, const char* name);
void n64_forget_controller(LauncherModel* model, int player);

/* SNES controls-list entries as the store's source names (null when
 * unknown), and the list position of SNES button 0..11 (-1 otherwise). */
const char* snes_control_to_pad_name(const char* entry);
int snes_control_position(int button);

#ifdef __cplusplus
}
#endif

#endif

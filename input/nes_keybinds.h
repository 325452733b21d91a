/* The NES titles' keybinds.ini: 4 players x 8 keys, the light-gun (Zapper)
 * options and 12 camera keys; the file is created from its template when
 * missing and then changed key by key. Process-wide. Launcher main thread
 * only. */
#ifndef QUILLON_INPUT_NES_KEYBINDS_H
#define QUILLON_INPUT_NES_KEYBINDS_H

#include <stdint.h>

#include "launcher/record/model_ref.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NES_KEYBINDS_PLAYERS 4
#define NES_KEYBINDS_BUTTONS 8
#define NES_CAMERA_KEYS 12

void nes_keybinds_load(const char* path);
int32_t nes_keybinds_key(int player, int button);
int32_t nes_camera_key(int index);
void nes_keybinds_set_key(const char* path, int player, int button, int32_t code);
int32_t nes_keybinds_default_key(int player, int button);
void nes_keybinds_reset_player(const char* path, int player);
void nes_zapper_options(int* mouse, int* crosshair);
void nes_set_zapper_options(const char* path, int mouse, int crosshair);
void nes_set_camera_key(const char* path, int index, int32_t code);
void nes_reset_camera_keys(const char* path);
int32_t nes_key_code(const char* name);
const char* nes_button_name(int button);

/* Model level: only while nes_keybinds_active. */
void refresh_nes_camera_key_labels(LauncherModel* model);
void set_nes_camera_key(LauncherModel* model, int index, int32_t code);
void reset_nes_camera_keys(LauncherModel* model);
void set_nes_zapper_options(int mouse, int crosshair);

/* Tests: unloaded, defaults. */
void nes_keybinds_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif

/* The launcher's input model: which console family the title belongs to,
 * where its bindings live, and the binding operations of the controller
 * page, routed to the family's store. Players are 1..8 at this interface;
 * out-of-range calls are ignored. Launcher main thread only. */
#ifndef QUILLON_INPUT_MODEL_H
#define QUILLON_INPUT_MODEL_H

#include <stddef.h>
#include <stdint.h>

#include "launcher/record/model_ref.h"

#ifdef __cplusplus
extern "C" {
#endif

#define INPUT_KEY_MOUSE1 513
#define INPUT_KEY_MAX 517

/* Pad input kinds of set_pad_bind. */
enum { INPUT_PAD_NONE = 0, INPUT_PAD_BUTTON = 1, INPUT_PAD_AXIS = 2 };

int system_is_nes(const LauncherModel* model);
int system_is_psx_family(const LauncherModel* model);
int system_is_snes(const LauncherModel* model);
int system_is_vezirez(const LauncherModel* model);
int system_is_gameboy(const LauncherModel* model);
int system_is_n64(const LauncherModel* model);
int system_is_gba(const LauncherModel* model);
int host_mapped_wii_binds(const LauncherModel* model);
int nes_keybinds_active(const LauncherModel* model);

/* Button index -> host keybinds slot for the current system. */
const int* system_button_codes(const LauncherModel* model, int* out_count);

const char* player_guid(const LauncherModel* model, int player);
int gamepad_guid_taken(const LauncherModel* model, int player_index, const char* guid);
const char* key_display_name(int code);
void controller_fallback_label(const char* guid, char* out, size_t size);

/* The files of each family, from the paths load_bindings remembered. */
const char* bindings_config_path(void);
const char* keybinds_file_path(void);
const char* input_cfg_path(void);
const char* runtime_prefs_path(void);
const char* settings_ini_path(void);
const char* psx_input_ini_path(void);
const char* gba_input_ini_path(void);
const char* n64_input_ini_path(void);

void refresh_player_binding_texts(LauncherModel* model, int player);
void refresh_all_binding_texts(LauncherModel* model);
void set_key_bind(LauncherModel* model, int player, int button, int code);
void set_pad_bind(LauncherModel* model, int player, int button, int kind, int code, int direction);
void set_pad_bind_slot(LauncherModel* model, int player, int button, int slot, int kind, int code, int direction);
void reset_player_binds(LauncherModel* model, int player);
/* The key and alternate-key path of the families with a second key per
 * button (slot 1 the alternate). */
void set_keyboard_key_bind(LauncherModel* model, int player, int button, int slot, int code);
/* N64: input 0..17, slot 0..1, an input.cfg kind and code. */
void set_n64_bind(LauncherModel* model, int player, int input, int slot, int kind, int code);
/* Paths are the caller's and must outlive the launcher; null for none. */
void load_bindings(LauncherModel* model, const char* settings_path, const char* bind_file_path);

/* Tests: forget the remembered paths. */
void input_model_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif

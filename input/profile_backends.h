/* The keyboard-profile backends of every console family, the choice of the
 * current title's, and the profile operations of the controller page on the
 * model. Players are 1.. at this interface. Launcher main thread only. */
#ifndef QUILLON_INPUT_PROFILE_BACKENDS_H
#define QUILLON_INPUT_PROFILE_BACKENDS_H

#include <stdint.h>

#include "input/keyboard_profiles.h"
#include "launcher/record/model_ref.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The current title's backend and the bind file its operations receive. */
const KeyboardProfileBackend* keyboard_profile_backend(const LauncherModel* model, const char** bind_file);
int keyboard_profiles_available(const LauncherModel* model, int player);
const char* keyboard_profiles_dir(const LauncherModel* model);
int list_keyboard_profiles(const LauncherModel* model, KeyboardProfileName* names, int capacity);
int current_keyboard_profile_name(const LauncherModel* model, int player, char* out, size_t size);
uint32_t keyboard_binds_hash(const LauncherModel* model, int player);
int save_keyboard_profile(const LauncherModel* model, int player, const char* name, int replace);
int load_keyboard_profile(LauncherModel* model, int player, const char* name);
int rename_keyboard_profile(const LauncherModel* model, const char* old_name, const char* new_name);
int delete_keyboard_profile(const LauncherModel* model, const char* name);
int load_keyboard_profile_file(LauncherModel* model, int player, const char* path);

#ifdef __cplusplus
}
#endif

#endif

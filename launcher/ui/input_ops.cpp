/*
 * Keeps the single pointer through which callers reach the input-binding functions, starting at a
 * constant table of input/'s own. Installing a table swaps all the operations at once, and callers
 * get it on their next fetch.
 */
#include "launcher/ui/input_ops.h"

#include <SDL3/SDL_gamepad.h>

#include "input/gamepads.h"
#include "input/hotkeys.h"
#include "input/model.h"
#include "input/nes_keybinds.h"
#include "input/profile_backends.h"

namespace {

const char* sdl_gamepad_path(uint32_t id) { return SDL_GetGamepadPathForID((SDL_JoystickID)id); }

// Filled by position, so the order must follow the struct's fields. The two setters after
// set_hotkey share a signature and would swap unnoticed.
constexpr LauncherInputOps kInputLayer = {
    set_key_bind,         set_keyboard_key_bind, set_n64_bind,          set_pad_bind_slot,
    set_hotkey,           set_psx_shortcut_key,  set_nes_camera_key,    gamepad_button_mask,
    gamepad_is_idle,      sdl_gamepad_path,      list_keyboard_profiles, current_keyboard_profile_name,
    keyboard_binds_hash};

const LauncherInputOps* g_ops = &kInputLayer;

}  // namespace

extern "C" {

const LauncherInputOps* launcher_input_ops(void) { return g_ops; }
void launcher_set_input_ops(const LauncherInputOps* ops) { g_ops = ops ? ops : &kInputLayer; }
const LauncherInputOps* launcher_default_input_ops(void) { return &kInputLayer; }

}  // extern "C"

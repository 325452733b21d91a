#include "input/key_names.h"

#include <SDL3/SDL_keyboard.h>

#include "host/base/host_keys.h"

namespace {

uint32_t key_from_name(const char* name) { return (uint32_t)SDL_GetKeyFromName(name); }
int32_t scancode_from_name(const char* name) { return (int32_t)SDL_GetScancodeFromName(name); }
const char* scancode_name(int32_t code) { return SDL_GetScancodeName((SDL_Scancode)code); }
const char* key_name(uint32_t key) { return SDL_GetKeyName((SDL_Keycode)key); }

const HostKeyNames kSdlNames = {key_from_name, scancode_from_name, scancode_name, key_name};

}  // namespace

extern "C" void input_use_sdl_key_names(void) {
  host_key_names_set(&kSdlNames);
}

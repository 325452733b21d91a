#include "input/key_names.h"

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_stdinc.h>

#include "host/base/host_keys.h"

namespace {

uint32_t key_from_name(const char* name) {
  // A dead key (German or French "^") types no character of its own: SDL
  // gives it its place's key code and names it by the place ("`", "[", no
  // label of another key there). That name is this key, not the character
  // the US layout has at the place, which no key of this layout types.
  const SDL_Scancode place = SDL_GetScancodeFromName(name);
  const SDL_Keycode here = place != SDL_SCANCODE_UNKNOWN ? SDL_GetKeyFromScancode(place, SDL_KMOD_NONE, false) : 0;
  if (here & SDLK_SCANCODE_MASK) return (uint32_t)here;
  const SDL_Keycode key = SDL_GetKeyFromName(name);
  // SDL takes any one character as its own key code, keyboard or not
  // ("Ω", "Ö" on a US layout, German dead "´"): such a key never comes, so
  // a single character no key of the layout types, with Shift at most, is
  // no key (a key's code leaves AltGr out: German's AltGr+Q "@" is "q").
  // The character itself is looked up: SDL has already moved one typed with
  // Shift+AltGr onto its key's unshifted code.
  const char* rest = name;
  const Uint32 typed = SDL_StepUTF8(&rest, nullptr);
  if (key != SDLK_UNKNOWN && !(key & SDLK_SCANCODE_MASK) && typed && !*rest) {
    // SDL answers from the US keymap for a character this layout lacks
    // (German dead "^" as Shift+6): the key must give it here.
    SDL_Keymod mods = SDL_KMOD_NONE;
    const SDL_Scancode at = SDL_GetScancodeFromKey((SDL_Keycode)typed, &mods);
    if (at == SDL_SCANCODE_UNKNOWN || (mods & ~(SDL_KMOD_SHIFT | SDL_KMOD_CAPS)) ||
        SDL_GetKeyFromScancode(at, mods, false) != (SDL_Keycode)typed)
      return 0;
  }
  return (uint32_t)key;
}
int32_t scancode_from_name(const char* name) { return (int32_t)SDL_GetScancodeFromName(name); }
const char* scancode_name(int32_t code) { return SDL_GetScancodeName((SDL_Scancode)code); }
const char* key_name(uint32_t key) { return SDL_GetKeyName((SDL_Keycode)key); }

int32_t scancode_from_label(const char* name) {
  // SDL's comparison folds case beyond ASCII ("ö" is "Ö"); the character
  // the key types unshifted counts too, for letters whose capital folds
  // to another one (Turkish "ı", whose key SDL names "I").
  for (int sc = SDL_SCANCODE_A; sc < SDL_SCANCODE_COUNT; ++sc) {
    const char* label = input_key_label(sc);
    if (label[0] && SDL_strcasecmp(label, name) == 0) return sc;
    const SDL_Keycode key = SDL_GetKeyFromScancode((SDL_Scancode)sc, SDL_KMOD_NONE, false);
    char typed[8] = {};
    if (key >= 0x80 && !(key & SDLK_SCANCODE_MASK) && SDL_UCS4ToUTF8(key, typed) && SDL_strcmp(typed, name) == 0)
      return sc;
  }
  return 0;
}

const HostKeyNames kSdlNames = {key_from_name, scancode_from_name, scancode_name, key_name, scancode_from_label};

}  // namespace

extern "C" const char* input_key_label(int32_t scancode) {
  // The key at that place as the user's layout names it: SDL's key name of
  // the key it types, else the place's own name.
  const SDL_Keycode key = SDL_GetKeyFromScancode((SDL_Scancode)scancode, SDL_KMOD_NONE, false);
  const char* label = key != SDLK_UNKNOWN ? SDL_GetKeyName(key) : nullptr;
  if (label && label[0]) return label;
  const char* name = SDL_GetScancodeName((SDL_Scancode)scancode);
  return name ? name : "";
}

extern "C" void input_use_sdl_key_names(void) {
  host_key_names_set(&kSdlNames);
}

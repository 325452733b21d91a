#include "input/key_names.h"

#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_stdinc.h>

#include <string>

#include "host/base/host_keys.h"

namespace {

bool no_character(SDL_Keycode key) { return key == SDLK_UNKNOWN || (key & SDLK_SCANCODE_MASK); }

// The key that types c on the user's layout, unshifted or with Shift only
// (a key's code leaves AltGr out: German's AltGr+Q "@" is no key's own).
// SDL answers from the US keymap for a character the layout lacks (German
// dead "^" as Shift+6): the key must give it here.
SDL_Scancode typing_place(SDL_Keycode c, bool shifted) {
  if (no_character(c)) return SDL_SCANCODE_UNKNOWN;
  SDL_Keymod mods = SDL_KMOD_NONE;
  const SDL_Scancode at = SDL_GetScancodeFromKey(c, &mods);
  if (at == SDL_SCANCODE_UNKNOWN || (mods & ~(SDL_KMOD_SHIFT | SDL_KMOD_CAPS)) ||
      ((mods & (SDL_KMOD_SHIFT | SDL_KMOD_CAPS)) != 0) != shifted || SDL_GetKeyFromScancode(at, mods, false) != c)
    return SDL_SCANCODE_UNKNOWN;
  return at;
}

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

constexpr char kPlacePrefix[] = "Place ";

// The key a [KeyMap] name means on the user's layout: the key that types
// the character (unshifted first: "é" and "&" on French), the key whose
// label it is (German "Ö", a dead key by its place "`"), the key that types
// it with Shift (French "2"), else the US place of that name (Russian "R",
// "F1"). "Place X" is the US place X whatever the layout types there.
SDL_Scancode place_of(const char* name) {
  if (!name || !name[0]) return SDL_SCANCODE_UNKNOWN;
  if (SDL_strncasecmp(name, kPlacePrefix, sizeof kPlacePrefix - 1) == 0)
    return SDL_GetScancodeFromName(host_key_unalias(name + sizeof kPlacePrefix - 1));
  const char* rest = name;
  const Uint32 typed = SDL_StepUTF8(&rest, nullptr);
  const bool one_character = typed && !*rest;
  // A capital names its letter's key ("F" is 'f'); beyond ASCII the label
  // and Shift steps find it. (SDL's own lookup would move a character typed
  // with AltGr, German "Ω", onto its key's unshifted letter.)
  const SDL_Keycode key = one_character && typed >= 'A' && typed <= 'Z' ? (SDL_Keycode)(typed - 'A' + 'a') : SDLK_UNKNOWN;
  if (one_character) {
    for (const SDL_Keycode c : {(SDL_Keycode)typed, key})
      if (const SDL_Scancode at = typing_place(c, false)) return at;
  }
  if (const int32_t at = scancode_from_label(name)) return (SDL_Scancode)at;
  if (one_character) {
    for (const SDL_Keycode c : {(SDL_Keycode)typed, key})
      if (const SDL_Scancode at = typing_place(c, true)) return at;
  }
  return SDL_GetScancodeFromName(name);
}

uint32_t key_of_place(int32_t scancode) {
  if (scancode <= SDL_SCANCODE_UNKNOWN || scancode >= SDL_SCANCODE_COUNT) return 0;
  // What a key event carries at that place (US letters on a layout without
  // Latin ones, digits on the French number row), without modifiers: a
  // French Shift+2 comes as 'é'. A character past the key table's nine
  // bits would share its code with another key: the place stands for it.
  const SDL_Keycode key = SDL_GetKeyFromScancode((SDL_Scancode)scancode, SDL_KMOD_NONE, true);
  if (key == SDLK_UNKNOWN || (!(key & SDLK_SCANCODE_MASK) && key > 0x1FF))
    return (uint32_t)SDL_SCANCODE_TO_KEYCODE(scancode);
  return (uint32_t)key;
}

uint32_t key_from_name(const char* name) {
  const SDL_Scancode place = place_of(name);
  if (place != SDL_SCANCODE_UNKNOWN) return key_of_place(place);
  // A name SDL knows for a key no layout places (media keys): that key.
  // SDL takes any one character as its own key code, keyboard or not
  // ("Ω", "Ö" on a US layout, German dead "´"): such a key never comes.
  const SDL_Keycode key = SDL_GetKeyFromName(name);
  return (key & SDLK_SCANCODE_MASK) ? (uint32_t)key : 0;
}

int32_t scancode_from_name(const char* name) { return (int32_t)SDL_GetScancodeFromName(name); }
const char* scancode_name(int32_t code) { return SDL_GetScancodeName((SDL_Scancode)code); }
const char* key_name(uint32_t key) { return SDL_GetKeyName((SDL_Keycode)key); }

const HostKeyNames kSdlNames = {key_from_name, scancode_from_name, scancode_name, key_name, scancode_from_label,
                                key_of_place};

// The place of a key code a key event carried (the French Shift+2's 'é'
// included), 0 when no key of the layout gives it.
SDL_Scancode place_of_key(uint32_t key) {
  if (key & SDLK_SCANCODE_MASK) return (SDL_Scancode)(key & ~SDLK_SCANCODE_MASK);
  for (int sc = SDL_SCANCODE_A; sc < SDL_SCANCODE_COUNT; ++sc)
    if ((uint32_t)SDL_GetKeyFromScancode((SDL_Scancode)sc, SDL_KMOD_NONE, true) == key) return (SDL_Scancode)sc;
  SDL_Keymod mods = SDL_KMOD_NONE;
  return SDL_GetScancodeFromKey((SDL_Keycode)key, &mods);
}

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

std::string input_hotkey_key_text(uint32_t key) {
  input_use_sdl_key_names();
  const SDL_Scancode place = place_of_key(key);
  if (place == SDL_SCANCODE_UNKNOWN) {
    const char* name = SDL_GetKeyName((SDL_Keycode)key);
    return name ? host_key_alias(name) : "";
  }
  // SDL's name of the key, else its label, else its US place: the first
  // that [KeyMap]'s reader takes back as this key (a dead key named by
  // its place where another key types that character).
  const uint32_t bound = key_of_place(place);
  const char* scancode = SDL_GetScancodeName(place);
  const std::string names[] = {SDL_GetKeyName((SDL_Keycode)bound), input_key_label(place),
                               std::string(kPlacePrefix) + host_key_alias(scancode ? scancode : "")};
  for (const std::string& name : names) {
    const std::string text = host_key_alias(name.c_str());
    if (!name.empty() && key_from_name(host_key_unalias(text.c_str())) == bound) return text;
  }
  return "";
}

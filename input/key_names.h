/* SDL's key and scancode names (no window needed), and their use by the
 * shared keybinds text rule of the host. */
#ifndef QUILLON_INPUT_KEY_NAMES_H
#define QUILLON_INPUT_KEY_NAMES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The label of the key at scancode's place on the user's layout (SDL's key
 * name of the key it types: "Ö" on a German layout where the US one has
 * ";"), else the scancode's name; never null, "" unnamed. */
const char* input_key_label(int32_t scancode);
/* Installs SDL's lookups as the host's key names; cheap, so callers repeat it. */
void input_use_sdl_key_names(void);

#ifdef __cplusplus
}

#include <string>
/* The name config.ini's [KeyMap] holds for the key a key event carried
 * (SDL key code), one its reader takes back as that key on this layout:
 * SDL's name ("F" for the F place on a Russian layout, "2" on French),
 * else the key's label, else "Place " and its US place; "Comma" and
 * "Hash" for "," and "#". "" for a key no name reaches. */
std::string input_hotkey_key_text(uint32_t key);
#endif

#endif

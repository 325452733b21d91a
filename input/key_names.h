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
#endif

#endif

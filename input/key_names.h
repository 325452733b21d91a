/* SDL's key and scancode names (no window needed), and their use by the
 * shared keybinds text rule of the host. */
#ifndef QUILLON_INPUT_KEY_NAMES_H
#define QUILLON_INPUT_KEY_NAMES_H

#ifdef __cplusplus
extern "C" {
#endif

/* Installs SDL's lookups as the host's key names; cheap, so callers repeat it. */
void input_use_sdl_key_names(void);

#ifdef __cplusplus
}
#endif

#endif

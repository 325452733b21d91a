/* The host's hotkeys (config.ini [KeyMap] chords) and the PlayStation host
 * shortcuts, as the launcher shows and records them. */
#ifndef QUILLON_INPUT_HOTKEYS_H
#define QUILLON_INPUT_HOTKEYS_H

#include <stdint.h>

#include "launcher/record/model_ref.h"

#ifdef __cplusplus
extern "C" {
#endif

#define INPUT_HOTKEY_COUNT 21
#define INPUT_PSX_SHORTCUTS 4

const char* hotkey_config_key(int index);   /* null outside 0..20 */
const char* hotkey_default_text(int index); /* null outside 0..20 */
/* key: SDL key code; mods: SDL key modifier mask. */
void set_hotkey(LauncherModel* model, int index, uint32_t key, uint32_t mods);
void set_psx_shortcut_key(LauncherModel* model, int index, int32_t scancode);
/* A play key chosen at scancode's place leaves every hotkey that had the
 * key alone (no modifier): the entry is taken out of its [KeyMap] row (the
 * row's other keys stay; "None" when none is left), the hotkeys page shows
 * it, and one line on stderr names the hotkey; key_taken_hotkeys and
 * key_taken_name tell the controller page. The number of hotkeys moved. */
int hotkeys_free_play_key(LauncherModel* model, int32_t scancode);
/* The keyboard player (1-based) one of whose keys is also a key (no
 * modifier) of hotkey index, so that the key plays that player's button
 * (*button, the family's index) and the hotkey never fires on it; 0 for
 * none. */
int hotkey_play_key_owner(const LauncherModel* model, int index, int* button);
/* Labels back to their defaults, then what config.ini's [KeyMap] says. */
void hotkeys_load(LauncherModel* model);

#ifdef __cplusplus
}
#endif

#endif

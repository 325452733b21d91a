/* keybinds.ini: keyboard and mouse-button bindings of the twelve SNES buttons
 * for players 1 to 8. */
#ifndef QUILLON_HOST_KEYBINDS_H
#define QUILLON_HOST_KEYBINDS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "host/base/keybind_text.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KEYBINDS_KEYS 12
#define KEYBINDS_PLAYERS 8

/* Sets the path from APPIMAGE or the executable path, resets the defaults and
 * reads the file; writes the default file when there is none or it is
 * empty. Anything else that cannot be read (not a regular file, too large,
 * unreadable) is left as it is, said on stderr, and the defaults hold. */
void keybinds_load(const char* exe_path);
/* The same for the file at path (the host's is "keybinds.ini" in the working
 * folder, beside config.ini and the saves, where the launcher edits it). */
void keybinds_load_file(const char* path);
/* Publishes the file whole through the atomic writer; "[Keybinds] Wrote"
 * on stdout only once it is there, else the reason on stderr. */
void keybinds_write(const char* path);
void keybinds_save(void);
const char* keybinds_path(void);
/* keys: keyboard state indexed by scancode (at least 512 entries). */
uint16_t keybinds_player_word(const bool* keys, uint32_t mouse_buttons, int player);
uint16_t keybinds_player1_word_reversed(const bool* keys, uint32_t mouse_buttons);
const int32_t* keybinds_player(int player); /* 12 codes, null outside 1-8 */
int32_t keybinds_get(int player, int key_index);
void keybinds_set(int player, int key_index, int32_t code);
const char* keybinds_key_name(int key_index); /* "?" outside 0-11 */
int keybinds_key_count(void);
void keybinds_restore_defaults(int player);
/* Bit 0 = player 3: sections of players 3-8 seen in the file. */
uint32_t keybinds_present_mask(void);
/* The file read last held the player's section (1-8): that player's
 * buttons are the file's, whatever the section says. */
bool keybinds_player_given(int player);

#ifdef __cplusplus
}
#endif

#endif

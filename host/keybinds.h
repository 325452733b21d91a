/* keybinds.ini: keyboard and mouse-button bindings of the twelve SNES buttons
 * for players 1 to 8. */
#ifndef QUILLON_HOST_KEYBINDS_H
#define QUILLON_HOST_KEYBINDS_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KEYBINDS_KEYS 12
#define KEYBINDS_PLAYERS 8
#define KEYBINDS_MOUSE1 513
#define KEYBINDS_TEXT_MAX 8

/* The file's text <-> key code rule, shared by every writer and reader of
 * keybinds.ini: a scancode name, "Mouse1".."Mouse5" or one of the short
 * aliases (enter, tab, lshift, esc, ...); anything else, "None" included, is
 * 0. Empty or null is 0. */
int32_t keybinds_code_from_text(const char* text);
/* "None" for 0 and for codes without a name, "Mouse1".."Mouse5" (written into
 * buf, at least KEYBINDS_TEXT_MAX bytes) or the scancode's name. */
const char* keybinds_code_text(int32_t code, char* buf, size_t size);

/* Sets the path from APPIMAGE or the executable path, resets the defaults and
 * reads the file; writes the default file when there is none. */
void keybinds_load(const char* exe_path);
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

#ifdef __cplusplus
}
#endif

#endif

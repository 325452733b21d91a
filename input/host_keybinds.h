/* The launcher's copy of the host keybinds table: 8 players x 16 slots of
 * key codes, read from keybinds.ini and written to it by the host's one
 * writer (the first twelve slots; the file has no others). Process-wide. */
#ifndef QUILLON_INPUT_HOST_KEYBINDS_H
#define QUILLON_INPUT_HOST_KEYBINDS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HOST_KEYBINDS_SLOTS 16
#define HOST_KEYBINDS_PLAYERS 8
#define HOST_KEYBINDS_PATH_SIZE 4096

void host_keybinds_set_path(const char* path);
void host_keybinds_locate(const char* reference_path);
void host_keybinds_load(void);
void host_keybinds_save(const char* path);
void host_keybinds_save_if_enabled(void);
/* Players 2..8 address their own row; any other number player 1's. */
int32_t host_keybinds_slot(int player, int slot);
void host_keybinds_set_slot(int player, int slot, int32_t code);
int32_t host_keybinds_default_slot(int player, int slot);
void host_keybinds_reset_player(int player);
int host_keybinds_slot_count(void);
const char* host_keybinds_slot_name(int slot); /* "?" outside 0..15 */
const int32_t* host_keybinds_player1(void);
/* 12 bits in SNES serial order from a key-state array of state_count entries. */
uint16_t host_keybinds_pad_bits(const uint8_t* key_state, int state_count, int player);
bool host_keybinds_enabled(void);
const char* host_keybinds_path(void);
uint32_t host_keybinds_extra_mask(void);
/* Tests: back to the defaults, no path, disabled. */
void host_keybinds_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif

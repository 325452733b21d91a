/* The PlayStation titles' keybinds.ini: 5 players x 24 inputs, a primary and
 * an alternate key each, and single-player profile files in the same line
 * format. Process-wide. Launcher main thread only. */
#ifndef QUILLON_INPUT_PSX_KEYBINDS_H
#define QUILLON_INPUT_PSX_KEYBINDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PSX_KEYBINDS_PLAYERS 5
#define PSX_KEYBINDS_INPUTS 24

void psx_keybinds_load(const char* path);
void psx_keybinds_save(const char* path);
/* slot 1: the alternate key; any other slot the primary. */
int32_t psx_keybinds_key(int player, int input, int slot);
void psx_keybinds_set_key(const char* path, int player, int input, int slot, int32_t code);
int32_t psx_keybinds_default_key(int player, int input, int slot);
void psx_keybinds_reset_player(const char* path, int player);
void psx_keybinds_rewrite(const char* path);
int psx_keybinds_player_is_default(int player);
int psx_write_profile_file(int player, const char* destination);
int psx_load_profile_file(const char* path, int player, const char* profile_path);
int psx_profile_file_matches(int player, const char* profile_path);
void psx_keybinds_set_host_defaults(const int32_t (*table)[PSX_KEYBINDS_INPUTS], int count);
int psx_keybinds_file_matches_table(const char* path);
int32_t psx_key_code(const char* name);
const char* psx_keybinds_input_name(int input);

/* Tests: unloaded, built-in defaults, no host defaults. */
void psx_keybinds_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif

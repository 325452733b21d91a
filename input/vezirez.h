/* The Vezirez titles' input sections of settings.ini: for 6 players a key
 * code and a pad entry per input, one "[input.p%d]" section each; a change
 * rewrites only that player's section. Process-wide. Launcher main thread
 * only. */
#ifndef QUILLON_INPUT_VEZIREZ_H
#define QUILLON_INPUT_VEZIREZ_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VEZIREZ_PLAYERS 6
#define VEZIREZ_INPUTS 12

/* Pad kinds: 0 none, 1 SDL gamepad button, 2 SDL gamepad axis. */
void vezirez_settings_load(const char* path);
int32_t vezirez_key(int player, int input);
int vezirez_pad(int player, int input, int* kind, int* code, int* direction);
void vezirez_set_key(const char* path, int player, int input, int32_t code);
void vezirez_set_pad(const char* path, int player, int input, int kind, int code, int direction);
int32_t vezirez_default_key(int player, int input);
void vezirez_reset_player(const char* path, int player);
void vezirez_pad_label(int kind, int code, int direction, char* out, size_t size);

/* Tests: unloaded, defaults. */
void vezirez_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif

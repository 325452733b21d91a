/* The Game Boy titles' keyboard layout in runtime_prefs.ini: 8 buttons x 2
 * key slots as flat "keyboard.<button>.<slot>" keys; one key never drives
 * two buttons. Process-wide; a null path reads and writes nothing. Launcher
 * main thread only. */
#ifndef QUILLON_INPUT_GB_PREFS_H
#define QUILLON_INPUT_GB_PREFS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GB_BUTTONS 8

void gb_prefs_load(const char* path);
void gb_prefs_save(const char* path);
int32_t gb_key(int button, int slot);
/* code 0..511; the code is first removed from every other place. */
void gb_set_key(const char* path, int button, int slot, int32_t code);
int32_t gb_default_key(int button, int slot);
void gb_reset(const char* path);
const char* gb_button_name(int button);

/* Tests: unloaded, defaults. */
void gb_prefs_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif

/* The N64 titles' input.cfg: for each of 18 inputs two sources on a shared
 * keyboard device (0) and two on a shared pad device (1). Process-wide; a
 * null or empty path means "input.cfg". Launcher main thread only. */
#ifndef QUILLON_INPUT_N64_CFG_H
#define QUILLON_INPUT_N64_CFG_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define N64_CFG_INPUTS 18

/* Kinds: 0 none (code -1), 1 key, 2 button, 3 axis+, 4 axis-, 5 joybtn,
 * 6 joyaxis+, 7 joyaxis-. */
void n64_cfg_load(const char* path);
void n64_cfg_reload(const char* path);
void n64_cfg_ensure_loaded(const char* path);
void n64_cfg_save(const char* path);
void n64_cfg_entry(const char* path, int device, int input, int slot, int* kind, int* code);
void n64_cfg_set_entry(const char* path, int device, int input, int slot, int kind, int code);
void n64_cfg_default_entry(int device, int input, int slot, int* kind, int* code);
void n64_cfg_reset_device(const char* path, int device);
void n64_binding_text(int kind, int code, char* out, size_t size);
const char* n64_cfg_input_name(int input);

/* Tests: unloaded, the defaults in memory. */
void n64_cfg_reset_for_test(void);

#ifdef __cplusplus
}
#endif

#endif

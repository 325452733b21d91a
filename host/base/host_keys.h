/* Key and scancode names. The window host installs SDL's lookups; until then
 * (and in tests) a built-in table of SDL's names for the keys a keyboard has
 * is used. */
#ifndef QUILLON_HOST_KEYS_H
#define QUILLON_HOST_KEYS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* SDL's key code flag for keys without a character. */
#define HOST_KEY_SCANCODE_MASK 0x40000000u

typedef struct HostKeyNames {
  uint32_t (*key_from_name)(const char* name);   /* SDL key code, 0 unknown */
  int32_t (*scancode_from_name)(const char* name); /* 0 unknown */
  const char* (*scancode_name)(int32_t scancode); /* "" or null when unnamed */
  const char* (*key_name)(uint32_t key);          /* "" or null when unnamed */
} HostKeyNames;

/* Null restores the built-in table. */
void host_key_names_set(const HostKeyNames* names);
uint32_t host_key_from_name(const char* name);
int32_t host_scancode_from_name(const char* name);
const char* host_scancode_name(int32_t scancode); /* never null; "" unnamed */
const char* host_key_name(uint32_t key);          /* never null; "" unnamed */

#ifdef __cplusplus
}
#endif

#endif

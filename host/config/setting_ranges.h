/* The numbers of config.ini that the game and the launcher both read: each
 * key's range and what a value outside it reads as. Both readers take it
 * from here, so the launcher shows the value the game will use. */
#ifndef QUILLON_HOST_SETTING_RANGES_H
#define QUILLON_HOST_SETTING_RANGES_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum SettingOutside {
  SETTING_CLAMP = 0,    /* the nearest end of the range */
  SETTING_FALLBACK = 1, /* the row's fallback value */
  SETTING_KEEP = 2,     /* refused: the value held before stays */
} SettingOutside;

typedef struct SettingRange {
  const char* section; /* "Graphics", as the file's header names it */
  const char* key;     /* numbered keys as "DeadzoneP%d" (players 1 to 8) */
  int32_t lo, hi;
  int32_t outside; /* SettingOutside */
  int32_t fallback;
} SettingRange;

/* The row of a section and key (case-insensitive), or null. */
const SettingRange* setting_range_find(const char* section, const char* key);

/* A number of the row's key: true when it lies in the range (*used = n).
 * Otherwise false, why says "out of range: LO to HI" and *used becomes what
 * the value reads as (left alone for SETTING_KEEP). */
bool setting_range_take(const SettingRange* row, long long n, int32_t* used, char* why, size_t why_size);

#ifdef __cplusplus
}
#endif

#endif

/* Optional colour transform that imitates a period television: a table
 * from every BGR555 colour to 8-bit sRGB through the screen's primaries,
 * gamma, gain and black level. */
#ifndef QUILLON_CONSOLE_PPU_SCREEN_PROFILE_H
#define QUILLON_CONSOLE_PPU_SCREEN_PROFILE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* 0 raw, 1 crt, 2 composite, 3 trinitron. */
bool screen_profile_parse(const char* text, int* out);
const char* screen_profile_name(int profile);
/* 0 raw (off), -1 unknown number or no memory, 1 built. */
int screen_build_lut(int profile);
int screen_profile_from_env(void);
bool screen_profile_active(void);
/* 0x00RRGGBB entry of a BGR555 colour, or 0 when no table is built. */
uint32_t screen_profile_entry(uint16_t bgr555);
void screen_apply(const uint32_t* src, uint32_t* dst, size_t count);

#ifdef __cplusplus
}
#endif

#endif

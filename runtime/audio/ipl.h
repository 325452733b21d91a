/* The 64-byte boot program mapped at $FFC0-$FFFF while $F1 bit 7 is set. */
#ifndef QUILLON_AUDIO_IPL_H
#define QUILLON_AUDIO_IPL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define IPL_ROM_BASE 0xFFC0
#define IPL_ROM_SIZE 64

extern const uint8_t ipl_rom[IPL_ROM_SIZE];

#ifdef __cplusplus
}
#endif

#endif

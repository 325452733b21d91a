/* A per-channel HDMA table walker for the slice frame driver: walks one
 * channel's table through host pointers, one line per step, writing the PPU
 * registers directly. */
#ifndef QUILLON_CONSOLE_HDMA_WALKER_H
#define QUILLON_CONSOLE_HDMA_WALKER_H

#include <stdint.h>

#include "runtime/console/dma/dma.h"
#include "runtime/link/port/picture.h" /* hdma_walker_init, hdma_walker_step */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HdmaWalker {
  const uint8_t* table;    /* null: finished */
  const uint8_t* indirect; /* current indirect data */
  uint8_t lineCounter;     /* bit 7 = repeat */
  uint8_t modeByte;        /* indirect << 6 | transfer mode */
  uint8_t bbusReg;
  uint8_t indirectBank;
} HdmaWalker;

#ifdef __cplusplus
}
#endif

#endif

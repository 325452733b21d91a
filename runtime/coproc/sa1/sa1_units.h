/* The SA-1's auxiliary units: the DMA, the character conversion (type 1
 * for the S-CPU's DMA out of BW-RAM, type 2 from the bitmap register
 * file), the multiplier, divider and accumulator, and the bit-stream
 * reader. They work on the register block and run inside the register
 * write or read that triggers them. Private to runtime/coproc/sa1. */
#ifndef QUILLON_COPROC_SA1_UNITS_H
#define QUILLON_COPROC_SA1_UNITS_H

#include <stdint.h>

#include "runtime/coproc/sa1/sa1.h"

/* The one handler of $2230-$225B. The S-CPU's side passes $2231-$2237
 * only; unlisted addresses are ignored. */
void sa1_units_write(Sa1* s, uint16_t a, uint8_t v);
/* $230C and $230D: the bit-stream reader. */
uint8_t sa1_bits_register_read(Sa1* s, uint16_t a);
/* An S-CPU read of BW-RAM offset `offset` while a type-1 conversion is
 * active: the planar byte of the character being read. */
uint8_t sa1_type1_read(Sa1* s, uint32_t offset);

/* The pieces the handler starts. */
void sa1_dma_run(Sa1* s);
void sa1_type2_row(Sa1* s);
void sa1_math_run(Sa1* s);
void sa1_bits_advance(Sa1* s);

/* Depth code d (0, 1, 2 for 8, 4, 2 bits per pixel) and width exponent as
 * the conversions use them, whatever a loaded state holds. */
static inline unsigned sa1_depth(const Sa1* s) { return s->reg[SA1_R_CC_DEPTH] > 2 ? 2u : s->reg[SA1_R_CC_DEPTH]; }
static inline unsigned sa1_width(const Sa1* s) { return s->reg[SA1_R_CC_WIDTH] > 5 ? 5u : s->reg[SA1_R_CC_WIDTH]; }

#endif

/* What the SA-1's auxiliary units share with the two processors' buses: the
 * memory controller's ROM mapping, BW-RAM with its wrap and write
 * protection, the S-CPU's BW-RAM window and the register block's
 * little-endian fields. Private to runtime/coproc/sa1. */
#ifndef QUILLON_COPROC_SA1_BUS_H
#define QUILLON_COPROC_SA1_BUS_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/coproc/sa1/sa1.h"

/* An offset into ROM or BW-RAM at the buffer's size: a mask for a power of
 * two, a modulo otherwise (size 0 leaves it as it is). */
uint32_t sa1_wrap(uint32_t offset, uint32_t size);

/* The ROM offset of a LoROM- or HiROM-area address through the block
 * registers; false outside those areas or without ROM. */
bool sa1_rom_offset(const Sa1* s, uint8_t bank, uint16_t a, uint32_t* out);
/* The ROM read of both processors: the S-CPU vector override, else the
 * mapped byte, else `open_bus`. */
uint8_t sa1_rom_read(const Sa1* s, uint8_t bank, uint16_t a, uint8_t open_bus);

/* BW-RAM at an offset (wrapped); without BW-RAM a read is the last data
 * byte and a write does nothing. Writes honour the write protection. */
uint8_t sa1_bw_read(const Sa1* s, uint32_t offset);
void sa1_bw_write(Sa1* s, uint32_t offset, uint8_t v);

/* From wrapped offset `at` on, the number of bytes that share its write
 * protection (`writable`); UINT32_MAX when protection does not change. */
uint32_t sa1_bw_span(const Sa1* s, uint32_t at, bool* writable);

/* The BW-RAM offset of $6000-$7FFF through the S-CPU's window bank. */
uint32_t sa1_cpu_window(const Sa1* s, uint16_t a);

/* The register block's little-endian fields of n bytes. */
static inline uint64_t sa1_field(const Sa1* s, unsigned at, unsigned n) {
  uint64_t v = 0;
  for (unsigned i = n; i-- > 0;) v = v << 8 | s->reg[at + i];
  return v;
}
static inline void sa1_set_field(Sa1* s, unsigned at, unsigned n, uint64_t v) {
  for (unsigned i = 0; i < n; i++, v >>= 8) s->reg[at + i] = (uint8_t)v;
}

#endif

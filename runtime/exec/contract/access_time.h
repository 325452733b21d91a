/* The memory access time of one bus cycle, in master clocks, by address:
 * the one table the bus and the generated code both read. Inline and pure,
 * so generated code with a constant address folds it to a number. */
#ifndef QUILLON_EXEC_CONTRACT_ACCESS_TIME_H
#define QUILLON_EXEC_CONTRACT_ACCESS_TIME_H

#include <stdint.h>

/* fastrom: MEMSEL bit 0 (banks $80-$FF ROM at 6 clocks). */
static inline uint32_t memory_access_clocks(uint32_t a24, uint8_t fastrom) {
  uint8_t bank = (uint8_t)(a24 >> 16);
  uint16_t addr = (uint16_t)a24;
  if (bank >= 0x40 && bank <= 0x7F) return 8;
  if (bank >= 0xC0) return fastrom ? 6 : 8;
  if (addr >= 0x8000) return (bank & 0x80) && fastrom ? 6 : 8;
  if (addr < 0x2000) return 8;
  if (addr < 0x4000) return 6;
  if (addr < 0x4200) return 12;
  if (addr < 0x6000) return 6;
  return 8;
}

#endif

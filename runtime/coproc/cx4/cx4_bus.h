/* The Cx4's own 24-bit bus and what the instruction set needs of the
 * device: waits, ticks, bus transfers, the cache and halting. */
#ifndef QUILLON_COPROC_CX4_BUS_H
#define QUILLON_COPROC_CX4_BUS_H

#include "runtime/coproc/cx4/cx4.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { CX4_BUS_NONE, CX4_BUS_ROM, CX4_BUS_BRAM, CX4_BUS_DRAM, CX4_BUS_REG };

int cx4_bus_kind(const Cx4* cx4, uint32_t address);
uint8_t cx4_bus_read(Cx4* cx4, uint32_t address);
void cx4_bus_write(Cx4* cx4, uint32_t address, uint8_t value);
/* Cycles of one access: ROM wait + 1, RAM wait + 1, else 1. */
unsigned cx4_bus_wait(const Cx4* cx4, uint32_t address);
/* Spends n cycles; a bus transfer whose wait runs out completes. */
void cx4_tick(Cx4* cx4, unsigned n);
/* Starts a bus transfer at MAR through register 0x2E (ROM wait) or 0x2F
 * (RAM wait). */
void cx4_bus_start(Cx4* cx4, int write, int reg);
/* Makes the processor's page current in the cache; 0 when both pages are
 * locked and neither holds it. */
int cx4_cache_fetch(Cx4* cx4);
/* Stops the processor, raising the interrupt unless it is disabled. */
void cx4_halt(Cx4* cx4);
/* The whole DMA transfer, or up to the fault. */
void cx4_dma_run(Cx4* cx4);
/* Byte `byte` (0-2) of a 24-bit field. */
void cx4_set_byte(uint32_t* field, unsigned byte, uint8_t value);
/* Register window offsets $340-$3FF (below: 0 and ignored). */
uint8_t cx4_reg_read(Cx4* cx4, uint16_t offset);
void cx4_reg_write(Cx4* cx4, uint16_t offset, uint8_t value);

/* One instruction of the processor (the instruction set). */
void cx4_execute(Cx4* cx4);

#ifdef __cplusplus
}
#endif

#endif

/* The HG51B's instruction set inside the chip: the register operands, the
 * data-RAM and data-ROM accesses and the ALU, shared by the files of
 * cx4_ops*.c. */
#ifndef QUILLON_COPROC_CX4_OPS_H
#define QUILLON_COPROC_CX4_OPS_H

#include "runtime/coproc/cx4/cx4_bus.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CX4_WORD 0xFFFFFFu

/* Register operands (7-bit numbers): a read of 0x2E/0x2F starts a bus read
 * and gives 0, a write of them starts a bus write. */
uint32_t cx4_reg_get(Cx4* cx4, unsigned number);
void cx4_reg_set(Cx4* cx4, unsigned number, uint32_t value);

/* Data-RAM byte address of the loads and stores: 12 bits, with
 * $C00-$FFF folded onto $800-$BFF. */
uint16_t cx4_dram_address(uint32_t address);
/* RDROM: the statistics, the once-only warning, then ROM data. */
void cx4_rdrom(Cx4* cx4, uint32_t index);

/* A' of the arithmetic and logic: A shifted by 0, 1, 8 or 16 (bits 8-9),
 * bits beyond 23 lost. */
uint32_t cx4_preshift(const Cx4* cx4, uint16_t word);
/* The ALU ops 0x12-0x16 and 0x20-0x37 on A with operand b. */
void cx4_alu(Cx4* cx4, unsigned op, uint16_t word, uint32_t b);

#ifdef __cplusplus
}
#endif

#endif

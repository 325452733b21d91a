/* The interpreter's 65816: registers, flags, interrupt and halt state, and
 * the four bus callbacks every memory access goes through. The interpreter
 * bridge builds one per run on the S-CPU bus; the SA-1 creates its own with
 * interp_create. interp_step runs one instruction or interrupt entry. */
#ifndef QUILLON_INTERP_H
#define QUILLON_INTERP_H

#include <stdbool.h>
#include <stdint.h>

#include "runtime/state/state_stream.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Addresses are 24-bit: bank << 16 | offset. */
typedef uint8_t (*InterpRead8Fn)(void* handle, uint32_t address);
typedef void (*InterpWrite8Fn)(void* handle, uint32_t address, uint8_t value);
/* Optional word accessors: return true when they handled the access. */
typedef bool (*InterpRead16Fn)(void* handle, uint32_t low, uint32_t high, uint16_t* out);
typedef bool (*InterpWrite16Fn)(void* handle, uint32_t low, uint32_t high, uint16_t value,
                                bool high_first);
/* Operand override: (instruction address, value in/out, bank << 16). */
typedef bool (*InterpOperandOverrideFn)(uint32_t insn_address, uint16_t* value, uint32_t bank);

typedef struct InterpCpu {
  void* handle;
  InterpRead8Fn read8;
  InterpWrite8Fn write8;
  InterpRead16Fn read16;   /* may be null */
  InterpWrite16Fn write16; /* may be null */
  uint16_t a, x, y, s, pc, d;
  uint8_t pb, db;
  /* Flags, 0 or 1. The high bytes of x and y stay 0 while xflag is 1. */
  uint8_t c, z, v, n, i, dflag, xflag, mflag, e;
  uint8_t irq_pending; /* level: taken before the next instruction while i = 0 */
  uint8_t nmi_pending; /* edge: taken before the next instruction */
  uint8_t waiting;     /* WAI */
  uint8_t stopped;     /* STP; only interp_reset clears it */
  uint8_t brk_report;  /* print the "[brk]" line on BRK */
  uint8_t cycles;      /* CPU cycles of the instruction being executed */
} InterpCpu;

/* Size of the save-state block written by interp_state. */
#define INTERP_STATE_SIZE 28

/* Null when memory is exhausted. */
InterpCpu* interp_create(void* handle, InterpRead8Fn read8, InterpWrite8Fn write8);
void interp_free(InterpCpu* cpu);
void interp_reset(InterpCpu* cpu);
void interp_set_brk_report(InterpCpu* cpu, bool on);
void interp_state(InterpCpu* cpu, StateStream* stream);
void interp_set_operand_override(InterpOperandOverrideFn fn);

/* 24-bit address of the instruction being executed. */
extern uint32_t interp_insn_pc;

/* Bus routines (the operand override applies to the reads). */
uint8_t interp_read8(InterpCpu* cpu, uint32_t address);
void interp_write8(InterpCpu* cpu, uint32_t address, uint8_t value);
uint16_t interp_read16(InterpCpu* cpu, uint32_t low, uint32_t high);
void interp_write16(InterpCpu* cpu, uint32_t low, uint32_t high, uint16_t value, bool high_first);

/* One step: 1 while stopped or waiting without a request, 8 for an
 * interrupt entry, else the instruction's cycles. */
int interp_step(InterpCpu* cpu);
/* interp_step for a caller that has read the opcode at PB:PC itself, with
 * the read's bus effects; only while no interrupt, WAI or STP is pending
 * (stopped, nmi_pending, waiting and irq_pending all 0). */
int interp_step_op(InterpCpu* cpu, uint8_t opcode);

uint8_t interp_pack_p(const InterpCpu* cpu);
void interp_unpack_p(InterpCpu* cpu, uint8_t p);

/* Process-wide statistics. */
uint64_t interp_executed_count(void);
uint64_t interp_executed_cycles(void);
uint64_t interp_page_cycles(uint32_t page);
uint64_t interp_page_count(uint32_t page);
uint32_t interp_page_total(void);
uint64_t monotonic_ns(void);
void interp_phase_report(void);
void interp_opcode_report(void);

#ifdef __cplusplus
}
#endif

#endif

/* What every instance of the interpreter's instruction bodies
 * (interp_exec.h) shares: the operand override, the statistics and the
 * diagnostics' switches, kept by interp.c. */
#ifndef QUILLON_INTERP_SHARED_H
#define QUILLON_INTERP_SHARED_H

#include <stdint.h>

#include "runtime/exec/cpu/interp.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct InterpOverride {
  InterpOperandOverrideFn fn;
  InterpCpu* owner;
  uint32_t low;
  int32_t high; /* -1 for an 8-bit operand */
  uint16_t value;
} InterpOverride;
extern InterpOverride g_interp_override;

extern uint64_t g_interp_executed;
extern uint64_t g_interp_executed_cycles;
extern uint64_t g_interp_page_count[65536];
extern uint64_t g_interp_page_cycles[65536];

/* Phase sampler or opcode histogram on, or the environment not read yet. */
extern int g_interp_diag_on;
extern int g_interp_hist_on;
extern uint32_t g_interp_hist_calls;
extern uint32_t g_interp_hist_ns[256];
extern uint32_t g_interp_hist_count[256];

/* The step's diagnostics (reads the environment on first use). */
void interp_step_diag(InterpCpu* cpu);
/* The "[brk]" line of a BRK (at most 8 per process). */
void interp_report_brk(InterpCpu* cpu);

#ifdef __cplusplus
}
#endif

#endif

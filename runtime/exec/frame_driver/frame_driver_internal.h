/* What the frame driver shares between its files and its tests. */
#ifndef QUILLON_EXEC_FRAME_DRIVER_INTERNAL_H
#define QUILLON_EXEC_FRAME_DRIVER_INTERNAL_H

#include <stdint.h>

#include "runtime/exec/contract/cpu_state.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Pushes the return state of an interrupt (PB, PCH, PCL, P) at S with the
 * untimed bus, then sets I and clears D. */
void frame_driver_push_interrupt(CpuState* cpu, uint32_t resume);

/* The overclock's per-field accounting, called at every field start. */
void frame_overclock_frame(void);

#ifdef __cplusplus
}
#endif

#endif

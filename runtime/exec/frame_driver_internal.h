/* What the frame driver shares between its files and its tests. */
#ifndef QUILLON_EXEC_FRAME_DRIVER_INTERNAL_H
#define QUILLON_EXEC_FRAME_DRIVER_INTERNAL_H

#include <stdint.h>

#include "runtime/exec/cpu_state.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Pushes the return state of an interrupt (PB, PCH, PCL, P) at S with the
 * untimed bus, then sets I and clears D. */
void frame_driver_push_interrupt(CpuState* cpu, uint32_t resume);

/* The overclock's per-field accounting, called at every field start. */
void frame_overclock_frame(void);

/* The overclock's own entries. The definitions in frame_driver_overclock.c
 * are weak stand-ins (no overclock: 100 %, nothing removed) that the real
 * overclock replaces. */
void overclock_set_percent(uint32_t percent);
uint32_t overclock_percent(void);
void overclock_frame_end(void);
void overclock_stats(uint64_t* frames, uint64_t* frames_removed, uint64_t* clocks_removed);

#ifdef __cplusplus
}
#endif

#endif

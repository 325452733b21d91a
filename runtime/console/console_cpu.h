/* The machine's view of the live CPU: its master clock, open-bus byte and
 * registers (for the access probe), and the FastROM flag that the bus timing
 * reads. */
#ifndef QUILLON_CONSOLE_CPU_H
#define QUILLON_CONSOLE_CPU_H

#include <stdint.h>

#include "runtime/exec/bus.h"
#include "runtime/exec/cpu_state.h"

#ifdef __cplusplus
extern "C" {
#endif

static inline CpuState* console_cpu(void) { return &g_cpu; }
static inline void console_set_fastrom(uint8_t memsel) { bus_set_fastrom(memsel); }
static inline uint8_t console_fastrom(void) { return g_fastrom; }

#ifdef __cplusplus
}
#endif

#endif

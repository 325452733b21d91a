/* The console's one port to the execution core: the live CPU record (its
 * master clock, open-bus byte and registers, read inline on the access
 * paths), the title's table of game operations, and the exec headers that
 * declare the few calls the machine makes of the bus (FastROM, the access
 * counters, the DRAM refresh bookkeeping), the interpreter and its bridge
 * (the instruction address, access offsets, the running flag, idle, recovery
 * and the save block), the shadow stack (depth and the interpreter floor),
 * the start of a field, the watchdog's escapes, the native start of the
 * machine's kept registers, and the coverage capture's per-field tick. No
 * other console file includes a header of runtime/exec. */
#ifndef QUILLON_CONSOLE_CPU_H
#define QUILLON_CONSOLE_CPU_H

#include <stdint.h>

#include "runtime/exec/bridge/bridge.h"
#include "runtime/exec/contract/bus.h"
#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/game_hooks.h" /* the title's work-RAM hooks */
#include "runtime/exec/contract/game_ops.h"
#include "runtime/exec/contract/recomp_stack.h"
#include "runtime/exec/coverage/coverage.h"
#include "runtime/exec/init.h"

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

/* The console's one port to the execution core: the live CPU record (its
 * master clock, open-bus byte and registers, read inline on the access
 * paths), the title's table of game operations, and by name the few calls
 * the machine makes of the bus, the interpreter bridge, the watchdog, the
 * shadow stack and the coverage capture. No other console file includes a
 * header of runtime/exec; tests/runtime/exec/port_declarations.c checks that the
 * declarations here still match exec's own. */
#ifndef QUILLON_CONSOLE_CPU_H
#define QUILLON_CONSOLE_CPU_H

#include <setjmp.h>
#include <stdbool.h>
#include <stdint.h>

#include "runtime/exec/contract/cpu_state.h"
#include "runtime/exec/contract/game_hooks.h" /* the title's work-RAM hooks */
#include "runtime/exec/contract/game_ops.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The bus: FastROM (MEMSEL bit 0), the access counters the runtime record
 * keeps, and the DRAM refresh bookkeeping. */
extern uint8_t g_fastrom;
void bus_set_fastrom(uint8_t memsel);
extern uint64_t g_io_access_count;
extern uint64_t g_apu_port_access_count;
void dram_refresh_state_get(uint64_t* accumulated, uint64_t* last_seen);
void dram_refresh_state_set(uint64_t accumulated, uint64_t last_seen);

/* The interpreter: the address of the instruction being interpreted, the
 * clocks into it of an access, and whether interpreted code is running. */
extern uint32_t interp_insn_pc;
uint32_t interp_access_offset(uint32_t address, uint32_t dflt);
int interp_in_bridge_run(void);

/* The interpreter bridge: idle between runs, the recovery after the
 * watchdog has escaped from a field, and its save block. */
int interp_bridge_idle(void);
void interp_bridge_recover(void);
typedef struct InterpBridgeState InterpBridgeState;
void interp_bridge_state_save(InterpBridgeState* block);
int interp_bridge_state_valid(const InterpBridgeState* block, uint32_t size);
void interp_bridge_state_load(const InterpBridgeState* block);

/* The shadow stack: depth and the interpreter floor. */
int32_t recomp_stack_depth(void);
int interp_floor_active(void);

/* Start of a field, the watchdog's escapes, and the native start of the
 * machine's kept registers. */
void recomp_frame_begin(void);
void watchdog_set_jump(jmp_buf* jump);
void watchdog_speculative_arm(jmp_buf* jump, uint64_t budget);
void watchdog_speculative_disarm(void);
void snes_cpu_regs_set_native(void);

/* The coverage capture's per-field tick. */
void coverage_tick(void);

static inline CpuState* console_cpu(void) { return &g_cpu; }
static inline void console_set_fastrom(uint8_t memsel) { bus_set_fastrom(memsel); }
static inline uint8_t console_fastrom(void) { return g_fastrom; }

#ifdef __cplusplus
}
#endif

#endif

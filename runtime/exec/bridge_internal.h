/* Bridge internals shared by its source files. */
#ifndef QUILLON_EXEC_BRIDGE_INTERNAL_H
#define QUILLON_EXEC_BRIDGE_INTERNAL_H

#include <stdint.h>

#include "runtime/exec/bridge.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Per-instruction accounting of the memory callbacks. */
typedef struct BridgeInsn {
  int32_t mark;
  uint32_t transfers;
  uint64_t clocks;
  uint16_t last_address;
  uint32_t offset[2];
} BridgeInsn;
extern BridgeInsn g_bridge_insn;

/* Read memo. */
typedef struct BridgeMemoSlot {
  uint32_t address;
  uint8_t value;
  uint8_t valid;
} BridgeMemoSlot;
extern BridgeMemoSlot g_bridge_memo[64];

/* Set while the current instruction is a declared idle poll. */
extern int32_t g_idle_poll_mark;
extern uint32_t g_idle_polls[8];
extern int32_t g_idle_poll_count;

/* Hooks: bitmap bit of the low 16 bits, and the redirect state. */
extern uint8_t g_hook_bitmap[8192];
extern int32_t g_hook_count;
extern int32_t g_redirect_set;
extern uint32_t g_redirect_target;
extern int32_t g_redirect_return;

/* IRQ-time function and the insn mark. */
extern BridgeIrqTimeFn g_irq_time_fn;
extern int g_insn_mark_set;
extern uint64_t g_insn_mark_master;

/* Resume stack count (the resume feature is inactive in this program). */
extern int32_t g_resume_stack_count;

int bridge_is_volatile(uint32_t address);
int bridge_forced_target(uint32_t pc24);
int bridge_idle_poll_at(uint32_t pc24);
/* Step ring append. */
void step_record(uint32_t pc, uint16_t s, uint8_t opcode);
/* Environment helpers, read once by their callers. */
int env_on_unless_zero(const char* name);   /* on unless it begins with "0" */
int env_set_not_zero(const char* name);     /* set to anything but "" or "0" */

#ifdef __cplusplus
}
#endif

#endif
